// The command line of the designer's tools: --summary, --trace-events, --level for a run, the
// bot's skill and --track-picture. Every misuse is one line and exit code 2; --level plays from
// that level and stores nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/cases.hpp"
#include "support/run_binary.hpp"

namespace crowdhop {
namespace {

using testing::freshTempDir;
using testing::runCrowdhop;

// One wrong command line. args is passed to the program as it stands, and says is a fragment that
// has to appear somewhere in the error text, so the words around it can change without breaking
// the case. The name becomes part of the test's name, where GoogleTest accepts only letters,
// digits and underscores and no duplicates.
struct Misuse {
  const char* name;
  std::vector<std::string> args;
  const char* says;
};
using testing::PrintTo;

class LabOptions : public ::testing::TestWithParam<Misuse> {};

// Each case runs against both programs, so a check present in only one of them fails here. The
// binary's path is attached to the exit code check, as the failure would not otherwise tell which
// program it was.
TEST_P(LabOptions, AMisuseIsOneLineAndExitTwo) {
  const Misuse& m = GetParam();
  for (const std::string binary : {CROWDHOP_BINARY, CROWDHOP_HEADLESS_BINARY}) {
    const auto r = runCrowdhop(m.args, "", binary);
    EXPECT_EQ(r.exitCode, 2) << binary;
    // Counting newlines pins the shape of the message: a line without its ending newline counts 0,
    // and a message followed by a usage text counts 2 or more.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(m.says), std::string::npos) << r.err;
    // Standard output has to stay empty, so a caller that pipes it never takes an error for data.
    // It also shows that a refused command, such as the track dump to "-", printed nothing before
    // it stopped.
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

// A complete picture command, so that a case built on it can be refused only for what it adds. It
// stands above the instantiation that uses it through picture().
const std::vector<std::string> kPicture = {"--track-picture", "t.svg", "--level", "1",
                                           "--seed",          "1"};
// Appends to a copy and leaves kPicture as it is for the next case: picture({"--autoplay"}) gives
// the six shared words and then --autoplay.
std::vector<std::string> picture(std::vector<std::string> more) {
  std::vector<std::string> a = kPicture;
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// The numeric cases sit outside the accepted ranges: -1 and 2500 for 0 to 2000, 11 for 0 to 10.
// "nan" needs its own case because it compares false with both bounds, so a test for "below 0 or
// above 10" alone would let it through. The last case is a well-formed command that fails only
// when the file is to be written, and it must end in the same way as a parsing error.
INSTANTIATE_TEST_SUITE_P(
    Misuses, LabOptions,
    ::testing::Values(Misuse{"SummaryWithoutAFile", {"--summary"}, "--summary takes a file"},
                      Misuse{"SummaryOfATrackDump",
                             {"--summary", "s", "--dump-track", "-", "--level", "1", "--seed", "1"},
                             "--summary goes with a run"},
                      Misuse{"TraceEventsWithoutATrace",
                             {"--headless", "--trace-events"},
                             "--trace-events goes with --trace"},
                      Misuse{"AnUnknownSkill",
                             {"--headless", "--autoplay", "--bot-skill", "pro"},
                             "one of: perfect, expert, casual, novice"},
                      Misuse{"ASkillWithNoBot",
                             {"--headless", "--bot-skill", "casual"},
                             "go with a run the bot plays"},
                      Misuse{"ANegativeReaction",
                             {"--headless", "--autoplay", "--bot-reaction", "-1"},
                             "--bot-reaction takes milliseconds from 0 to 2000"},
                      Misuse{"AReactionTooSlow",
                             {"--headless", "--autoplay", "--bot-reaction", "2500"},
                             "--bot-reaction takes milliseconds from 0 to 2000"},
                      Misuse{"AnAimErrorOffTheTrack",
                             {"--headless", "--autoplay", "--bot-aim-error", "11"},
                             "--bot-aim-error takes world units from 0 to 10"},
                      Misuse{"AnAimErrorThatIsNoNumber",
                             {"--headless", "--autoplay", "--bot-aim-error", "nan"},
                             "--bot-aim-error takes world units"},
                      Misuse{"ALevelWithADataFolder",
                             {"--headless", "--level", "2", "--data-dir", "d"},
                             "it does not go with --data-dir"},
                      Misuse{"AReplayAtAnotherLevel",
                             {"--replay", "r", "--level", "2"},
                             "--replay takes its seed, input and level from the file"},
                      Misuse{"AReplayWithASkill",
                             {"--replay", "r", "--bot-skill", "casual"},
                             "--replay takes its seed, input and level from the file"},
                      Misuse{"APictureOfNoKnownKind",
                             {"--track-picture", "t.jpg", "--level", "1", "--seed", "1"},
                             "ending in .svg or .png"},
                      Misuse{"APictureWithNoSeed",
                             {"--track-picture", "t.svg", "--level", "1"},
                             "--track-picture needs --level L and --seed S"},
                      Misuse{"APictureThatPlays", picture({"--autoplay"}),
                             "--track-picture goes with --level, --seed, --scene-data"},
                      Misuse{"APictureOfTwoRuns", picture({"--trace", "a", "--summary", "b"}),
                             "give its --trace or its --summary"},
                      Misuse{"APictureWhereNoFileCanBe",
                             {"--track-picture", "/nonexistent-folder/t.svg", "--level", "1",
                              "--seed", "1"},
                             "cannot write /nonexistent-folder/t.svg"}),
    testing::CaseName());

// A run started at a level plays that level and keeps nothing, not even a person's run, which
// would otherwise use the user's data folder (here nobody presses, so the limit ends it).
TEST(LabOptions, ALevelRunPlaysThatLevelAndStoresNothing) {
  const auto home = freshTempDir("level");
  // Points the user's data folder at an empty temporary one, so the test neither reads nor changes
  // the real one. The path is quoted because the assignment becomes part of a shell command.
  const std::string env = "XDG_DATA_HOME=" + testing::shellQuote(home.string());
  const auto r = runCrowdhop({"--headless", "--level", "7", "--seed", "4", "--attempt-limit", "1"},
                             env, CROWDHOP_HEADLESS_BINARY);
  // With no bot and no input the attempt limit ends the run, which gives exit code 1 and not 0.
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // The newline belongs to the search: without it "Log 7" would also match level 70, and "Log 1"
  // below would match 10 to 19.
  EXPECT_NE(r.out.find("Start Level Log 7\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Start Level Log 1\n"), std::string::npos) << r.out;
  // This has to come before the next run, which writes into the same folder.
  EXPECT_TRUE(std::filesystem::is_empty(home));
  // The control: the same command and folder without --level. It must leave something behind, or
  // the empty folder above would prove only that such runs never store anything there.
  const auto without = runCrowdhop({"--headless", "--seed", "4", "--attempt-limit", "1"}, env,
                                   CROWDHOP_HEADLESS_BINARY);
  EXPECT_FALSE(std::filesystem::is_empty(home)) << "the test would show nothing";
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace crowdhop
