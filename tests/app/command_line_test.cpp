// The real program, run as a user or a tool would run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <sys/stat.h>

#include "engine/log.hpp"
#include "engine/settings.hpp"
#include "support/quiet_engine.hpp"
#include "support/run_binary.hpp"

namespace crowdhop {
namespace {

using testing::freshTempDir;
using testing::readFile;
using testing::runCrowdhop;

size_t countLines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CommandLine, BadArgumentsAreOneLineAndExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--attempts", "zero"},
      {"--attempts", "0"},
      {"--seed", "-3"},
      {"--seed"},
      {"--dump-track", "-", "--level", "x", "--seed", "1"},
      {"--dump-track", "-", "--seed", "1"},
      {"--dump-track", "-", "--level", "2"},
      {"--dump-track", "/nonexistent-folder/track.json", "--level", "2", "--seed", "1"},
      {"--attempt-limit", "-1"},
      {"--attempt-limit", "1e-300"},
      {"--attempt-limit", "0.5"},
      {"--attempt-limit", "inf"},
      // Every number is read as --seed reads it: plain decimal digits.
      {"--attempt-limit", " 5"},
      {"--attempt-limit", "0x10"},
      {"--attempt-limit", "+5"},
      {"--attempt-limit", "1e3"},
      {"--attempt-limit", "5."},
      {"--attempts", " 2"},
      {"--frames", "+3"},
      {"--dump-track", "-", "--level", "-5", "--seed", "1"},
      {"--dump-track", "-", "--level", "0", "--seed", "1"},
      {"--" + std::string(100000, 'x')},
      {"--bad\noption"},
      {"--replay"},
      {"--record", ""},
      {"--replay", "r", "--seed", "1"},
      {"--replay", "r", "--autoplay"},
      {"--replay", "r", "--attempts", "2"},
      {"--replay", "r", "--data-dir", "d"},
      {"--replay", "r", "--record", "s"},
      {"--record", "r", "--dump-track", "-", "--level", "1", "--seed", "1"},
      {"--frames", "10"},
      {"--headless", "--autoplay", "--frames", "10"},
      {"--screenshot", "s.png", "--attempts", "2"},
  };
  for (const auto& args : cases) {
    const auto r = runCrowdhop(args);
    EXPECT_EQ(r.exitCode, 2) << args[0];
    EXPECT_EQ(countLines(r.err), 1u) << r.err.substr(0, 300);
    EXPECT_LT(r.err.size(), 400u) << r.err.substr(0, 300);
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

// Designer files made to crash or hang the start: each is one line and exit code 2.
TEST(CommandLine, HostileSceneDataIsOneLineAndExitTwo) {
  const auto dir = freshTempDir("hostile");
  const auto header = dir / "header.toml";
  {
    std::ofstream out(header);
    out << "[a";
    for (int i = 1; i < 40000; ++i) out << ".a";
    out << "]\n";
  }
  const auto fifo = dir / "fifo.toml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& file : {header.string(), fifo.string(), std::string("/dev/zero")}) {
    const auto r = runCrowdhop(
        {"--headless", "--seed", "1", "--scene-data", file, "--data-dir", (dir / "d").string()});
    EXPECT_EQ(r.exitCode, 2) << file;
    EXPECT_EQ(countLines(r.err), 1u) << r.err.substr(0, 300);
    EXPECT_EQ(r.err.rfind("crowdhop: " + file + ":", 0), 0u) << r.err.substr(0, 300);
  }
  std::filesystem::remove_all(dir);
}

// Another copy of the game holds the data folder: this one says so once at start, plays, and
// leaves the store as the other copy wrote it.
TEST(CommandLine, ASecondCopyOnTheDataFolderPlaysWithoutStoring) {
  const auto dir = freshTempDir("twocopies");
  engine::Log log = testing::quietLog();
  engine::Settings other((dir / "settings.txt").string(), log);
  other.setInt("level", 3);
  const std::string stored = readFile(dir / "settings.txt");
  const auto r = runCrowdhop(
      {"--headless", "--autoplay", "--attempts", "2", "--seed", "4", "--data-dir", dir.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Start Level Log 3\n"), std::string::npos) << r.out;
  EXPECT_EQ(countLines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("another copy of the game is using " + dir.string()), std::string::npos)
      << r.err;
  EXPECT_EQ(readFile(dir / "settings.txt"), stored);
  // Nothing else was written there either: no analytics, no temporary file.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"settings.txt"});
  // It is said at start, not at the first write: a run that never stores says it too.
  const auto idle = runCrowdhop(
      {"--headless", "--attempt-limit", "1", "--seed", "4", "--data-dir", dir.string()});
  EXPECT_EQ(idle.exitCode, 1) << idle.err;
  EXPECT_EQ(idle.err.rfind("settings: another copy of the game is using " + dir.string(), 0), 0u)
      << idle.err;
  std::filesystem::remove_all(dir);
}

// A pipe or a folder in the place of the progress file: one warning and level 1, no hang.
TEST(CommandLine, AProgressFileThatIsNoFileIsOneWarning) {
  for (const bool fifo : {true, false}) {
    const auto dir = freshTempDir("progress");
    const auto file = dir / "settings.txt";
    if (fifo) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
      std::filesystem::create_directories(file);
    }
    const auto r =
        runCrowdhop({"--headless", "--autoplay", "--seed", "2", "--data-dir", dir.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.outLines().front(), "Start Level Log 1");
    EXPECT_NE(r.err.find(fifo ? "not a regular file" : "is a folder"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
  }
}

TEST(CommandLine, BadSceneDataStopsTheStartNamingFileLineAndKey) {
  const auto dir = freshTempDir("scenedata");
  const auto file = dir / "scene.toml";
  {
    std::ofstream out(file);
    out << "[music]\n\naudioVolume = 3.0\n";
  }
  const auto r = runCrowdhop(
      {"--headless", "--scene-data", file.string(), "--data-dir", (dir / "d").string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(countLines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find(file.string() + ":3: music.audioVolume"), std::string::npos) << r.err;
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, DumpTrackIsStableAndLeavesProgressAlone) {
  const auto home = freshTempDir("home");
  const std::string env = "XDG_DATA_HOME=" + testing::shellQuote(home.string());
  const auto a = runCrowdhop({"--dump-track", "-", "--level", "5", "--seed", "42"}, env);
  const auto b = runCrowdhop({"--dump-track", "-", "--level", "5", "--seed", "42"}, env);
  const auto c = runCrowdhop({"--dump-track", "-", "--level", "5", "--seed", "43"}, env);
  ASSERT_EQ(a.exitCode, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out);
  EXPECT_NE(a.out.find("\"level\": 5"), std::string::npos) << a.out.substr(0, 200);
  EXPECT_NE(a.out.find("\"Finish\""), std::string::npos);
  // Nothing was stored: no data folder was made.
  EXPECT_FALSE(std::filesystem::exists(home / "crowdhop" / "settings.txt"));
  std::filesystem::remove_all(home);
}

TEST(CommandLine, HeadlessAutoplayLogsAttemptsAndKeepsProgress) {
  const auto dir = freshTempDir("play");
  const auto r = runCrowdhop(
      {"--headless", "--autoplay", "--attempts", "3", "--seed", "7", "--data-dir", dir.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = r.outLines();
  // Every line on standard output is one of the game's own log lines.
  const std::regex allowed(
      R"(Start Level Log -?\d+|log finish (True|False)|-?\d+|single substract|\(-?\d+\.\d\d, -?\d+\.\d\d, -?\d+\.\d\d\))");
  for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, allowed)) << "unexpected: " << l;
  const auto starts = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("Start Level Log ", 0) == 0;
  });
  const auto finishes = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("log finish ", 0) == 0;
  });
  EXPECT_EQ(starts, 3);
  EXPECT_EQ(finishes, 3);
  EXPECT_EQ(lines.front(), "Start Level Log 1");

  const std::string events = readFile(dir / "analytics.jsonl");
  EXPECT_EQ(countLines(events), 6u) << events;
  EXPECT_EQ(events.rfind("{\"event\":\"gameStarted\",\"level\":\"1\"}", 0), 0u) << events;

  // The level reached is stored by Next Level, which the bot presses after every win but the
  // last: the run stops on its last result before anything is pressed, so that win is not kept.
  std::vector<std::string> results;
  for (const auto& l : lines)
    if (l.rfind("log finish ", 0) == 0) results.push_back(l);
  ASSERT_EQ(results.size(), 3u);
  const auto wins = std::count(results.begin(), results.end() - 1, std::string("log finish True"));
  const auto second = runCrowdhop(
      {"--headless", "--autoplay", "--attempts", "1", "--seed", "8", "--data-dir", dir.string()});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.outLines().front(), "Start Level Log " + std::to_string(1 + wins));
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, AnAttemptWithNoResultEndsTheRun) {
  const auto dir = freshTempDir("limit");
  // Nobody presses, so the level waits forever: the limit ends it.
  const auto r = runCrowdhop(
      {"--headless", "--attempt-limit", "5", "--seed", "3", "--data-dir", dir.string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("level 1, seed 3, crowd 1"), std::string::npos) << r.err;
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, WithoutADisplayTheBotPlaysInstead) {
  const auto dir = freshTempDir("nodisplay");
  const auto r = runCrowdhop({"--seed", "5", "--data-dir", dir.string()}, "SDL_VIDEODRIVER=");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("headless demo"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("log finish "), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, HelpAndVersionAreTheProgramsOutput) {
  for (const char* flag : {"--help", "-h", "--version"}) {
    const auto r = runCrowdhop({flag});
    EXPECT_EQ(r.exitCode, 0) << flag;
    EXPECT_TRUE(r.err.empty()) << flag << ": " << r.err;
    EXPECT_NE(r.out.find("crowdhop"), std::string::npos) << flag;
  }
  EXPECT_NE(runCrowdhop({"--help"}).out.find("--data-dir"), std::string::npos);
}

// Each program's help names it and lists only what it takes: the program without the window
// offers no screenshot.
TEST(CommandLine, EachProgramsHelpNamesItself) {
  const auto headless = runCrowdhop({"--help"}, "", CROWDHOP_HEADLESS_BINARY);
  ASSERT_EQ(headless.exitCode, 0);
  EXPECT_EQ(headless.out.rfind("usage: crowdhop-headless ", 0), 0u) << headless.out;
  EXPECT_EQ(headless.out.find("--screenshot"), std::string::npos) << headless.out;
  EXPECT_NE(headless.out.find("--autoplay"), std::string::npos);
  const auto full = runCrowdhop({"--help"});
  EXPECT_EQ(full.out.rfind("usage: crowdhop ", 0), 0u) << full.out;
#ifdef CROWDHOP_WITH_SDL
  EXPECT_NE(full.out.find("--screenshot"), std::string::npos);
#else
  EXPECT_EQ(full.out.find("--screenshot"), std::string::npos);
#endif
}

TEST(CommandLine, TheBotStoresNoProgressUnlessADataFolderIsNamed) {
  const auto home = freshTempDir("botdata");
  const std::string env = "XDG_DATA_HOME=" + testing::shellQuote(home.string());
  // Two victories in a row: in memory the level rises, but nothing is written.
  const auto a = runCrowdhop({"--headless", "--autoplay", "--attempts", "2", "--seed", "7"}, env);
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_NE(a.out.find("Start Level Log 2"), std::string::npos) << a.out;
  const auto demo = runCrowdhop({"--seed", "5"}, env + " SDL_VIDEODRIVER=");  // no display
  ASSERT_EQ(demo.exitCode, 0) << demo.err;
  EXPECT_FALSE(std::filesystem::exists(home / "crowdhop")) << "the bot wrote the player's data";
  const auto b = runCrowdhop({"--headless", "--autoplay", "--seed", "7"}, env);
  EXPECT_EQ(b.outLines().front(), "Start Level Log 1");
  std::filesystem::remove_all(home);
}

TEST(CommandLine, ATraceIsWrittenOrRefusedNeverIgnored) {
  const auto dir = freshTempDir("trace");
  const auto trace = dir / "trace.jsonl";
  const auto r =
      runCrowdhop({"--headless", "--autoplay", "--seed", "3", "--trace", trace.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string lines = readFile(trace);
  EXPECT_GT(countLines(lines), 100u);
  EXPECT_EQ(lines.rfind("{\"frame\":0,", 0), 0u) << lines.substr(0, 100);
  // A trace that cannot be written stops the start with one line.
  const auto bad = runCrowdhop({"--headless", "--autoplay", "--seed", "3", "--trace",
                                (dir / "no-such-folder" / "t.jsonl").string()});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(countLines(bad.err), 1u) << bad.err;
  std::filesystem::remove_all(dir);
}

// An output path where a FIFO, a device or a folder stands: one line naming it and exit code 2,
// never a wait for a reader that does not come.
TEST(CommandLine, OutputsThatAreNoRegularFileAreOneLine) {
  const auto dir = freshTempDir("outputs");
  const auto fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "folder");
  struct Case {
    std::vector<std::string> args;
    std::string path;
    const char* says;
  };
  const std::string f = fifo.string(), folder = (dir / "folder").string();
  std::vector<Case> cases = {
      {{"--headless", "--autoplay", "--seed", "3", "--trace", f}, f, "not a regular file"},
      {{"--headless", "--autoplay", "--seed", "3", "--trace", folder}, folder, "is a folder"},
      {{"--headless", "--autoplay", "--seed", "3", "--trace", "/dev/null"},
       "/dev/null",
       "not a regular file"},
      {{"--headless", "--autoplay", "--seed", "3", "--record", f}, f, "not a regular file"},
      {{"--dump-track", f, "--level", "1", "--seed", "3"}, f, "not a regular file"},
      {{"--dump-track", folder, "--level", "1", "--seed", "3"}, folder, "is a folder"},
  };
#ifdef CROWDHOP_WITH_SDL
  cases.push_back({{"--screenshot", f, "--frames", "2", "--seed", "3"}, f, "not a regular file"});
  cases.push_back({{"--screenshot", folder, "--seed", "3"}, folder, "is a folder"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 1]);
    const auto r = runCrowdhop(c.args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(countLines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(c.path + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  std::filesystem::remove_all(dir);
}

// A FIFO left where the analytics events go: one warning, and the game plays on without them.
TEST(CommandLine, AnAnalyticsFileThatIsNoFileIsOneWarning) {
  const auto dir = freshTempDir("analytics");
  ASSERT_EQ(::mkfifo((dir / "analytics.jsonl").c_str(), 0600), 0);
  const auto r = runCrowdhop(
      {"--headless", "--autoplay", "--attempts", "2", "--seed", "3", "--data-dir", dir.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(countLines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("analytics: cannot write " + (dir / "analytics.jsonl").string()),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
  const auto lines = r.outLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("log finish ", 0) == 0; }),
            2);
  std::filesystem::remove_all(dir);
}

// A path with a line break, an escape byte or five thousand characters makes one readable line:
// escaped, and cut in the middle.
TEST(CommandLine, PathsInMessagesAreEscapedAndCut) {
  const auto dir = freshTempDir("paths");
  const std::string missing = (dir / "no-such-folder").string();
  const std::string broken = missing + "/a\nb\x1b[31mred";
  const std::string longPath = missing + "/" + std::string(5000, 'p') + ".end";
  { std::ofstream(dir / "file") << "not a folder"; }
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    size_t lines;
  };
  const std::vector<Case> cases = {
      {{"--headless", "--replay", broken}, 2, 1},
      {{"--headless", "--replay", longPath}, 2, 1},
      {{"--headless", "--seed", "1", "--record", broken}, 2, 1},
      {{"--headless", "--seed", "1", "--trace", longPath}, 2, 1},
      {{"--dump-track", broken, "--level", "1", "--seed", "1"}, 2, 1},
      {{"--headless", "--scene-data", longPath}, 2, 1},
      {{"--headless", "--scene-data", broken}, 2, 1},
      // A data folder that cannot be made: its warning and the analytics one name it, escaped.
      {{"--headless", "--seed", "1", "--attempt-limit", "1", "--data-dir",
        (dir / "file" / "x\x1b[2J").string()},
       1,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back().substr(0, 80));
    const auto r = runCrowdhop(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.substr(0, 600);
    EXPECT_EQ(countLines(r.err), c.lines) << r.err.substr(0, 600);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err.substr(0, 600);
    std::istringstream in(r.err);
    for (std::string l; std::getline(in, l);) EXPECT_LT(l.size(), 400u) << l.substr(0, 600);
  }
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, ADisplayThatAnswersNotIsNamed) {
#ifndef CROWDHOP_WITH_SDL
  GTEST_SKIP() << "a build without the window frontend never looks for a display";
#endif
  const auto dir = freshTempDir("baddisplay");
  const auto r = runCrowdhop({"--seed", "5", "--data-dir", dir.string()}, "DISPLAY=:97");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("DISPLAY=:97"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("headless demo"), std::string::npos) << r.err;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace crowdhop
