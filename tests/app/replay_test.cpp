// Replays: a recorded run plays back byte for byte, a stored human-style run keeps its log lines
// and trace, and a replay from another build, other designer data or a damaged file is refused.
#include "app/replay.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/options.hpp"
#include "engine/engine.hpp"
#include "support/quiet_engine.hpp"
#include "support/run_binary.hpp"

namespace crowdhop {
namespace {

using testing::freshTempDir;
using testing::readFile;
using testing::runCrowdhop;

const std::filesystem::path kFixtures =
    std::filesystem::path(CROWDHOP_SOURCE_DIR) / "tests/data/replays";

using testing::writeFile;

// Records a replay at `recorded` (seed 3, one attempt that reaches its limit) and returns its
// header, for tests that write frames of their own after it.
std::string recordedHeader(const std::filesystem::path& recorded) {
  const int exitCode = runCrowdhop({"--headless", "--seed", "3", "--attempt-limit", "1", "--record",
                                    recorded.string()})
                           .exitCode;
  EXPECT_EQ(exitCode, 1);
  const std::string text = readFile(recorded);
  return text.substr(0, text.find("f "));
}

// Drags, a release and a re-press, a fall to a lost level, Retry and a second try, as a person
// would play them. A change here is a change of how the game plays: if it is meant, regenerate
// the files with scripts/make-human-replay.
TEST(Replay, AStoredHumanRunKeepsItsLogLinesAndTrace) {
  const auto dir = freshTempDir("human");
  const auto r = runCrowdhop({"--headless", "--replay", (kFixtures / "human-run.replay").string(),
                              "--trace", (dir / "trace").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, readFile(kFixtures / "human-run.log"));
  EXPECT_TRUE(readFile(dir / "trace") == readFile(kFixtures / "human-run.trace"))
      << "the trace differs from tests/data/replays/human-run.trace";
  EXPECT_TRUE(r.err.empty()) << r.err;
  std::filesystem::remove_all(dir);
}

TEST(Replay, ARecordedRunPlaysBackByteForByteWithoutTouchingProgress) {
  const auto dir = freshTempDir("record");
  const std::string data = (dir / "data").string();
  const auto rec = runCrowdhop({"--headless", "--autoplay", "--attempts", "3", "--seed", "21",
                                "--data-dir", data, "--trace", (dir / "t1").string(), "--record",
                                (dir / "run.replay").string()});
  ASSERT_EQ(rec.exitCode, 0) << rec.err;
  // A second recording starts from the level the first one stored.
  const auto rec2 = runCrowdhop({"--headless", "--autoplay", "--seed", "22", "--data-dir", data,
                                 "--record", (dir / "run2.replay").string()});
  ASSERT_EQ(rec2.exitCode, 0) << rec2.err;
  const std::string stored = readFile(dir / "data" / "settings.txt");

  const auto home = dir / "home";
  const std::string env = "XDG_DATA_HOME=" + testing::shellQuote(home.string());
  const auto play = runCrowdhop(
      {"--headless", "--replay", (dir / "run.replay").string(), "--trace", (dir / "t2").string()},
      env);
  ASSERT_EQ(play.exitCode, 0) << play.err;
  EXPECT_EQ(play.out, rec.out);
  EXPECT_TRUE(readFile(dir / "t1") == readFile(dir / "t2")) << "traces differ";
  const auto play2 = runCrowdhop({"--headless", "--replay", (dir / "run2.replay").string()}, env);
  ASSERT_EQ(play2.exitCode, 0) << play2.err;
  EXPECT_EQ(play2.out, rec2.out);
  EXPECT_NE(rec2.out.rfind("Start Level Log 1\n", 0), 0u) << "the second run began at level 1";
  EXPECT_FALSE(std::filesystem::exists(home));
  EXPECT_EQ(readFile(dir / "data" / "settings.txt"), stored);
  std::filesystem::remove_all(dir);
}

// A stored level is played as it stands, 0 and below too, and so is a replay's recorded level:
// no warning, nothing moved aside.
TEST(Replay, ALevelBelowOnePlaysAsItStandsRecordedAndReplayed) {
  const auto dir = freshTempDir("lowlevel");
  const auto data = dir / "data";
  std::filesystem::create_directories(data);
  writeFile(data / "settings.txt", "crowdhop-settings 1\nlevel -5\nend\n");
  const auto rec = runCrowdhop({"--headless", "--autoplay", "--seed", "5", "--data-dir",
                                data.string(), "--record", (dir / "low.replay").string()});
  ASSERT_EQ(rec.exitCode, 0) << rec.err;
  EXPECT_EQ(rec.out.rfind("Start Level Log -5\n", 0), 0u) << rec.out.substr(0, 80);
  EXPECT_TRUE(rec.err.empty()) << rec.err;
  EXPECT_FALSE(std::filesystem::exists(data / "settings.txt.damaged"));
  EXPECT_NE(readFile(dir / "low.replay").find("\nlevel -5\n"), std::string::npos);

  const auto play = runCrowdhop({"--headless", "--replay", (dir / "low.replay").string()});
  ASSERT_EQ(play.exitCode, 0) << play.err;
  EXPECT_EQ(play.out, rec.out);
  EXPECT_TRUE(play.err.empty()) << play.err;
  std::filesystem::remove_all(dir);
}

TEST(Replay, ForeignOrDamagedReplaysAreOneLineAndExitTwo) {
  const auto dir = freshTempDir("refuse");
  const auto good = dir / "good.replay";
  const auto rec = runCrowdhop({"--headless", "--seed", "3", "--attempt-limit", "1", "--data-dir",
                                (dir / "d").string(), "--record", good.string()});
  ASSERT_EQ(rec.exitCode, 1) << rec.err;  // nobody pressed: the limit ended it
  const std::string text = readFile(good);
  const auto header = text.substr(0, text.find("level "));

  const auto otherData = dir / "other.toml";
  writeFile(otherData, "[music]\naudioVolume = 0.25\n");
  auto variant = [&](const char* name, const std::string& contents) {
    const auto p = dir / name;
    writeFile(p, contents);
    return p.string();
  };
  std::string otherVersion = text;
  otherVersion.replace(otherVersion.find("version ") + 8, 1, "9");
  const auto fifo = dir / "fifo.replay";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"--replay", variant("version.replay", otherVersion)}, "was recorded by crowdhop 9"},
      {{"--replay", good.string(), "--scene-data", otherData.string()}, "other designer data"},
      {{"--replay", variant("empty.replay", "")}, "ends inside its header"},
      {{"--replay", variant("text.replay", "hello\n")}, "not a crowdhop replay"},
      {{"--replay", variant("frame.replay", header + "level none\nf 0.1 540 960 0 1\n")},
       "line 6: not a frame"},
      {{"--replay", variant("touches.replay", header + "level none\nf 0.1 540 960 0 99999999 0\n")},
       "line 6: not a frame"},
      {{"--replay", variant("nan.replay", header + "level none\nf nan 540 960 0 0 0\n")},
       "line 6: not a frame"},
      {{"--replay", variant("repeat.replay", header + "level none\nx 5\n")}, "line 6: a repeat"},
      {{"--replay",
        variant("huge.replay", header + "level none\nf 0 1 1 0 0 0\nx 99999999999999999\n")},
       "line 7: a repeat"},
      {{"--replay", variant("level.replay", header + "level high\n")}, "line 5: expected"},
      {{"--replay", (dir / "missing.replay").string()}, "cannot read"},
      {{"--replay", fifo.string()}, "not a regular file"},
      {{"--replay", dir.string()}, "is a folder"},
      // Frame times outside what a frontend runs: a frame of days, a negative one.
      {{"--replay", variant("long.replay", header + "level none\nf 0.3 540 960 0 0 0\n")},
       "line 6: frame time 0.3 is outside 0 to 0.25 s"},
      {{"--replay", variant("ages.replay", header + "level none\nf 1e300 540 960 0 0 0\n")},
       "line 6: frame time 1e+300 is outside"},
      {{"--replay", variant("back.replay", header + "level none\nf -0.01 540 960 0 0 0\n")},
       "line 6: frame time -0.01 is outside"},
      // Two repeats of one frame would read as one run too long to write back.
      {{"--replay",
        variant("twice.replay", header + "level none\nf 0 1 1 0 0 0\nx 1099511627776\n" +
                                    "x 1099511627776\nend\n")},
       "line 8: a second repeat"},
      {{"--replay", variant("wide.replay", header + "level none\nf 0.1 540 960 0 0 " +
                                               std::string(20000, '0') + "\n")},
       "line 6: longer than 16384 bytes"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = runCrowdhop(args);
    EXPECT_EQ(r.exitCode, 2) << c.args[1];
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  std::filesystem::remove_all(dir);
}

// Frames of no time, however many, end at the attempt limit's count of frames, and a denormal
// frame time is no way around it.
TEST(Replay, FramesThatAddNoTimeEndAtTheAttemptLimit) {
  const auto dir = freshTempDir("notime");
  const std::string header = recordedHeader(dir / "good.replay");
  for (const char* seconds : {"0", "4.9406564584124654e-324"}) {
    SCOPED_TRACE(seconds);
    const auto p = dir / "still.replay";
    writeFile(p, header + "f " + seconds + " 540 960 0 1 0 0 270 288 0\nf " + seconds +
                     " 540 960 0 0 0\nx 1099511627776\nend\n");
    const auto r = runCrowdhop({"--headless", "--replay", p.string(), "--attempt-limit", "5"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("reached no result within 5 s, or 5000 frames"), std::string::npos)
        << r.err;
  }
  std::filesystem::remove_all(dir);
}

// In the window too: the app hands the window a replay that ends at the attempt limit. The window
// here is a stand-in that runs frames as the real one does, as fast as it can.
TEST(Replay, InTheWindowFramesThatAddNoTimeEndAtTheAttemptLimit) {
  const auto dir = freshTempDir("notimewindow");
  writeFile(dir / "still.replay",
            recordedHeader(dir / "good.replay") + "f 0 540 960 0 0 0\nx 1099511627776\nend\n");
  auto parsed =
      app::parseOptions({"--replay", (dir / "still.replay").string(), "--attempt-limit", "2",
                         "--scene-data", std::string(CROWDHOP_SOURCE_DIR) + "/assets/scene.toml"});
  ASSERT_TRUE(std::holds_alternative<app::Options>(parsed));
  long long frames = 0;
  app::WindowFrontend window;
  window.displayAvailable = [](std::string&) { return true; };
  window.run = [&](engine::Engine& e, const app::Options&, frontend::InputSource* input,
                   std::function<bool()>, std::string&) {
    e.log().setLineSink(nullptr);
    while (input && !input->exhausted() && frames < 10000000) {
      const engine::InputFrame in = input->next(e, 540, 960);
      e.runFrame(in, input->frameSeconds().value_or(1.0 / 60.0));
      ++frames;
    }
    return 0;
  };
  std::ostringstream out, err;
  EXPECT_EQ(app::runApp(std::get<app::Options>(parsed), &window, out, err), 1);
  EXPECT_NE(err.str().find("reached no result within 2 s, or 2000 frames"), std::string::npos)
      << err.str();
  EXPECT_LT(frames, 2100);
  std::filesystem::remove_all(dir);
}

// Line ends and the mark an editor adds change nothing.
TEST(Replay, AByteOrderMarkAndCrLfLineEndsPlayTheSame) {
  const auto dir = freshTempDir("bom");
  const auto plain = dir / "plain.replay";
  const auto rec =
      runCrowdhop({"--headless", "--autoplay", "--seed", "5", "--record", plain.string()});
  ASSERT_EQ(rec.exitCode, 0) << rec.err;
  std::string edited = "\xEF\xBB\xBF";
  for (char c : readFile(plain)) edited += c == '\n' ? std::string("\r\n") : std::string(1, c);
  writeFile(dir / "edited.replay", edited);
  const auto play = runCrowdhop({"--headless", "--replay", (dir / "edited.replay").string()});
  ASSERT_EQ(play.exitCode, 0) << play.err;
  EXPECT_EQ(play.out, rec.out);
  std::filesystem::remove_all(dir);
}

// However large the file, playing it holds a line or two of it: the old reader held every run,
// some 150 bytes for each 37-byte line.
TEST(Replay, ALargeReplayPlaysInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer holds freed memory back, so the resident size tells nothing";
#endif
  const auto dir = freshTempDir("large");
  const auto small = dir / "small.replay";
  const std::string header = recordedHeader(small);
  const std::string line = "f 0.016666666666666666 540 960 0 0 0\n";
  {
    std::ofstream out(dir / "large.replay", std::ios::binary);
    out << header;
    const std::string block = [&] {
      std::string b;
      for (int i = 0; i < 4096; ++i) b += line;
      return b;
    }();
    for (size_t written = 0; written < 80u * 1024 * 1024; written += block.size()) out << block;
    out << "end\n";
  }
  auto peak = [] {
    struct rusage u {};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<long long>(u.ru_maxrss) * 1024;  // kilobytes
  };
  ASSERT_EQ(runCrowdhop({"--headless", "--replay", small.string()}).exitCode, 0);
  const long long before = peak();
  const auto r = runCrowdhop({"--headless", "--replay", (dir / "large.replay").string()});
  EXPECT_EQ(r.exitCode, 1) << r.err;  // nobody presses: the attempt limit ends it
  EXPECT_LT(peak() - before, 64ll * 1024 * 1024);
  std::filesystem::remove_all(dir);
}

// The reader and the writers agree: what is read writes back to text that reads the same, and
// the recorder writes only frame times a replay may hold.
TEST(Replay, TheRecorderWritesOnlyWhatTheReaderReads) {
  const auto dir = freshTempDir("recorder");
  const auto file = dir / "r.replay";
  {
    engine::EngineConfig cfg;
    cfg.quietLog = true;
    engine::Engine e(std::move(cfg));
    app::ReplayRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(file.string(), app::ReplayHeader{"0.1.0", 4, "0123abcd", {}}, error))
        << error;
    recorder.attach(e);
    e.runFrame({}, 0.3);  // longer than any frontend runs
    e.runFrame({}, 0.1);
    e.runFrame({}, 0.1);
    EXPECT_TRUE(recorder.finish(e));
  }
  auto parsed = app::parseReplay(readFile(file));
  ASSERT_TRUE(std::holds_alternative<app::Replay>(parsed)) << std::get<std::string>(parsed);
  const app::Replay& r = std::get<app::Replay>(parsed);
  ASSERT_EQ(r.runs.size(), 2u);
  EXPECT_EQ(r.runs[0].frame.seconds, app::kReplayMaxFrameSeconds);
  EXPECT_EQ(r.runs[1].frame.seconds, 0.1);
  EXPECT_EQ(r.runs[1].count, 2u);
  std::filesystem::remove_all(dir);
}

TEST(Replay, FramesReadBackExactlyAndACutFilePlaysItsWholeFrames) {
  app::ReplayFrame f;
  f.seconds = 0.1 + 0.05;  // not a short decimal
  f.input.screenWidth = 1080;
  f.input.screenHeight = 2400;
  f.input.mouseButtonPressed = true;
  f.input.touches = {{3, engine::TouchPhase::Moved, {12.3456789f, 1e-7f}},
                     {-1, engine::TouchPhase::Canceled, {-0.0f, 2400.0f}}};
  f.input.clicks = {{540.5f, 3.25f}};
  app::ReplayHeader h{"0.1.0", 18446744073709551615ull, "0123abcd", -7};
  const std::string text = app::replayHeaderText(h) + app::replayFrameText(f) + "x 2\n" +
                           app::replayFrameText(app::ReplayFrame{}) + "f 0.5 5";
  auto parsed = app::parseReplay(text);
  ASSERT_TRUE(std::holds_alternative<app::Replay>(parsed)) << std::get<std::string>(parsed);
  const app::Replay& r = std::get<app::Replay>(parsed);
  EXPECT_EQ(r.header.seed, h.seed);
  EXPECT_EQ(r.header.startLevel, -7);
  EXPECT_EQ(r.header.dataDigest, "0123abcd");
  ASSERT_EQ(r.runs.size(), 2u);  // the cut last line is dropped
  EXPECT_EQ(r.frameCount(), 4u);
  EXPECT_EQ(app::replayFrameText(r.runs[0].frame), app::replayFrameText(f));
  EXPECT_EQ(r.runs[0].frame.seconds, f.seconds);
  EXPECT_EQ(r.runs[0].frame.input.touches[0].position.y, 1e-7f);

  app::ReplayInput input(r.runs);
  engine::Engine e(testing::quietConfig());
  std::vector<double> seconds;
  while (!input.exhausted()) {
    input.next(e, 0, 0);
    seconds.push_back(input.frameSeconds().value_or(-1));
  }
  EXPECT_EQ(seconds, (std::vector<double>{f.seconds, f.seconds, f.seconds, 0.0}));
}

}  // namespace
}  // namespace crowdhop
