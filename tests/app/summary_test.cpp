// One line per attempt (--summary) from the real programs: its lines agree with the game's own
// log lines of the same run, the trace's attempt and gate events (--trace-events) say the same and
// leave the per-frame lines as they are, and every way of running writes it alike.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/cases.hpp"
#include "support/run_binary.hpp"

namespace crowdhop {
namespace {

using nlohmann::json;
using testing::freshTempDir;
using testing::readFile;
using testing::runCrowdhop;

// Splits on '\n' alone: a final newline adds no empty line, a blank line in the middle stays as an
// empty string, and a last line without a newline is still kept. "a\n\nb" gives "a", "" and "b";
// empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Each line has to be one whole JSON value. json::parse throws on anything else, a blank line
// included, and gtest reports the escaped exception as a failed test.
std::vector<json> jsonLines(const std::string& text) {
  std::vector<json> out;
  for (const std::string& l : linesOf(text)) out.push_back(json::parse(l));
  return out;
}

// The log lines of each attempt: from one "Start Level Log" to the next.
struct LoggedAttempt {
  int level = 0;
  std::optional<bool> finish;  // "log finish True" / "False"; none when there is no such line
  // Stays 0 when the attempt logs no line that is a bare whole number.
  int lastScore = 0;
};

// Walks the log once, giving each line to the newest attempt in the list. A later score line
// overwrites an earlier one, so the lines "3", "12" and "7" leave lastScore at 7.
std::vector<LoggedAttempt> loggedAttempts(const std::string& log) {
  std::vector<LoggedAttempt> out;
  const std::regex score("-?\\d+");
  for (const std::string& l : linesOf(log)) {
    if (l.rfind("Start Level Log ", 0) == 0) {
      // "Start Level Log " is 16 characters long, so the level is what follows; a minus sign is
      // read as part of it.
      out.push_back({std::stoi(l.substr(16)), std::nullopt, 0});
    } else if (out.empty()) {
      // Lines before the first start belong to no attempt. This branch has to come before the ones
      // below, which call out.back() and need an element there.
      continue;
    } else if (l == "log finish True" || l == "log finish False") {
      out.back().finish = l == "log finish True";
    } else if (std::regex_match(l, score)) {
      out.back().lastScore = std::stoi(l);
    }
  }
  return out;
}

struct Run {
  const char* name;
  std::vector<std::string> args;
};
using testing::PrintTo;

class SummaryOfARun : public ::testing::TestWithParam<Run> {};

TEST_P(SummaryOfARun, AgreesWithTheLogLinesOfTheSameRun) {
  const auto dir = freshTempDir("summary");
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--summary", (dir / "summary.jsonl").string()});
  const auto r = runCrowdhop(args, "", CROWDHOP_HEADLESS_BINARY);
  // 1 is let through as well as 0: the run in which nobody presses is ended by its attempt limit,
  // which is no error here.
  ASSERT_LE(r.exitCode, 1) << r.err;
  const std::vector<json> summary = jsonLines(readFile(dir / "summary.jsonl"));
  const std::vector<LoggedAttempt> logged = loggedAttempts(r.out);
  // The loop below indexes both lists with one counter, so a difference in length must stop the
  // test here.
  ASSERT_EQ(summary.size(), logged.size()) << r.out;
  ASSERT_FALSE(summary.empty());
  for (size_t i = 0; i < summary.size(); ++i) {
    SCOPED_TRACE("attempt " + std::to_string(i + 1));
    const json& s = summary[i];
    // Attempts are numbered from 1, so the first line, at index 0, must say 1.
    EXPECT_EQ(s["attempt"], i + 1);
    EXPECT_EQ(s["level"], logged[i].level);
    EXPECT_EQ(s["score"], logged[i].lastScore);
    const std::string result = s["result"];
    // A finish line in the log means the attempt was decided: "True" must go with "won", and
    // "False" with any other result. Without such a line the attempt was cut off, and only "limit"
    // or "unfinished" will do.
    if (logged[i].finish)
      EXPECT_EQ(result == "won", *logged[i].finish) << result;
    else
      EXPECT_TRUE(result == "limit" || result == "unfinished") << result;
    if (result == "won") {
      // The crowd a win saves is the count left after the last gate in the attempt's list.
      EXPECT_EQ(s["saved"], s["gates"].back()["after"]);
      EXPECT_GT(s["countSeconds"].get<double>(), 0.0);
    }
  }
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SummaryOfARun,
    ::testing::Values(
        Run{"ThreeWinsFromLevel1", {"--headless", "--autoplay", "--attempts", "3", "--seed", "1"}},
        Run{"TheCrowdGoneAtLevel2",
            {"--headless", "--autoplay", "--level", "2", "--seed", "39", "--attempts", "2"}},
        Run{"ACasualPlayerFalls",
            {"--headless", "--autoplay", "--level", "2", "--seed", "11", "--bot-skill", "casual"}},
        Run{"NobodyPressesUntilTheLimit", {"--headless", "--seed", "3", "--attempt-limit", "2"}}),
    testing::CaseName());

// Plays one run twice, the second time with events and a summary, then sorts the second trace's
// lines into frames and events. The frames must equal the plain trace, and the events must match
// the summary.
TEST(Summary, TraceEventsSayTheSameAndLeaveTheFrameLinesAlone) {
  const auto dir = freshTempDir("events");
  const std::vector<std::string> run = {"--headless", "--autoplay", "--attempts",  "2",
                                        "--seed",     "12",         "--bot-skill", "casual"};
  auto with = [&run](std::vector<std::string> more) {
    std::vector<std::string> a = run;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  const auto plain =
      runCrowdhop(with({"--trace", (dir / "plain.jsonl").string()}), "", CROWDHOP_HEADLESS_BINARY);
  const auto events =
      runCrowdhop(with({"--trace", (dir / "events.jsonl").string(), "--trace-events", "--summary",
                        (dir / "summary.jsonl").string()}),
                  "", CROWDHOP_HEADLESS_BINARY);
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  ASSERT_EQ(events.exitCode, 0) << events.err;
  EXPECT_EQ(plain.out, events.out);

  std::string frames;
  std::vector<json> attempts, gates, starts;
  for (const std::string& l : linesOf(readFile(dir / "events.jsonl"))) {
    // An event line is known by its first key, so "event" has to stay at the front of the written
    // object; anywhere else, the line would be counted as a frame.
    if (l.rfind("{\"event\":", 0) != 0) {
      frames += l + "\n";
      continue;
    }
    json e = json::parse(l);
    const std::string kind = e["event"];
    // Without this key an attempt event is the same object as its summary line, so the two lists
    // can be compared directly further down.
    e.erase("event");
    (kind == "attempt" ? attempts : kind == "gate" ? gates : starts).push_back(e);
  }
  EXPECT_TRUE(frames == readFile(dir / "plain.jsonl")) << "the frame lines changed";
  const std::vector<json> summary = jsonLines(readFile(dir / "summary.jsonl"));
  EXPECT_EQ(attempts, summary);
  // Every kind other than "attempt" and "gate" was put in starts, so a new kind of event would
  // break this count.
  EXPECT_EQ(starts.size(), summary.size());
  size_t landed = 0;
  for (const json& s : summary) landed += s["gates"].size();
  EXPECT_EQ(gates.size(), landed);
  for (const json& g : gates) EXPECT_TRUE(g.contains("frame") && g.contains("after")) << g;
  std::filesystem::remove_all(dir);
}

// Takes the headless program's summary as the reference, then compares it with the main program's,
// with a replay's, and with the one written to standard output.
TEST(Summary, EveryWayOfRunningWritesItAlike) {
  const auto dir = freshTempDir("ways");
  const std::vector<std::string> run = {"--headless", "--autoplay", "--attempts",  "2",
                                        "--seed",     "8",          "--bot-skill", "expert"};
  auto summaryOf = [&](const std::string& binary, std::vector<std::string> more) {
    std::vector<std::string> a = more;
    // Every call uses this same path, so the text is read back before the next run starts.
    const auto path = dir / "s.jsonl";
    a.insert(a.end(), {"--summary", path.string()});
    const auto r = runCrowdhop(a, "", binary);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return readFile(path);
  };
  std::vector<std::string> recorded = run;
  recorded.insert(recorded.end(), {"--record", (dir / "run.replay").string()});
  // This run has to come first: it also writes run.replay, which the replay below plays.
  const std::string headless = summaryOf(CROWDHOP_HEADLESS_BINARY, recorded);
  EXPECT_EQ(summaryOf(CROWDHOP_BINARY, run), headless);
  // A replay plays the same attempts; nobody but the file's input plays them.
  std::vector<json> replayed = jsonLines(summaryOf(
      CROWDHOP_HEADLESS_BINARY, {"--headless", "--replay", (dir / "run.replay").string()}));
  std::vector<json> played = jsonLines(headless);
  ASSERT_EQ(played.size(), 2u);
  // The replay may hold more attempts than were played; only the first two are compared.
  ASSERT_GE(replayed.size(), played.size());
  for (size_t i = 0; i < played.size(); ++i) {
    EXPECT_TRUE(replayed[i]["bot"].is_null());
    EXPECT_EQ(played[i]["bot"]["skill"], "expert");
    // Who played is the one difference allowed, so it is checked above and then taken out of both
    // sides before the rest is compared.
    replayed[i].erase("bot");
    played[i].erase("bot");
    EXPECT_EQ(replayed[i], played[i]) << i;
  }

  // To standard output, the summary has it to itself: the log goes to standard error.
  std::vector<std::string> toStdout = run;
  toStdout.insert(toStdout.end(), {"--summary", "-"});
  const auto r = runCrowdhop(toStdout, "", CROWDHOP_HEADLESS_BINARY);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, headless);
  EXPECT_NE(r.err.find("Start Level Log 1\n"), std::string::npos) << r.err;
  std::filesystem::remove_all(dir);
}

TEST(Summary, APersonLikeBotPlaysTheSameRunForTheSameSeed) {
  auto play = [](const char* skill, const char* seed) {
    const auto dir = freshTempDir("skill");
    const auto r =
        runCrowdhop({"--headless", "--autoplay", "--attempts", "3", "--seed", seed, "--bot-skill",
                     skill, "--summary", (dir / "s").string(), "--trace", (dir / "t").string()},
                    "", CROWDHOP_HEADLESS_BINARY);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Joined into one string, the two files are compared together: equal runs need both to match,
    // while a difference in either one is enough to tell two runs apart.
    const std::string both = readFile(dir / "s") + readFile(dir / "t");
    std::filesystem::remove_all(dir);
    return both;
  };
  const std::string casual = play("casual", "30");
  EXPECT_TRUE(casual == play("casual", "30"));
  EXPECT_FALSE(casual == play("casual", "31"));
  EXPECT_FALSE(casual == play("novice", "30"));
}

}  // namespace
}  // namespace crowdhop
