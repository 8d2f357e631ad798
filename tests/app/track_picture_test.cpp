// The track picture (--track-picture) from the real program: the SVG of a fixed level and seed,
// alone and with a run drawn over it, is the stored one, a PNG is a PNG, and a bad run file is one
// clear line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/cases.hpp"
#include "support/run_binary.hpp"

namespace crowdhop {
namespace {

using testing::freshTempDir;
using testing::readFile;
using testing::runCrowdhop;

// Built from the source folder, so the stored pictures are found whatever folder the test runs in.
const std::filesystem::path kStored =
    std::filesystem::path(CROWDHOP_SOURCE_DIR) / "tests/data/pictures";

// If a picture changes on purpose (the layout, the colours, the track), the failure names the
// command that writes the new one.
void expectStored(const std::filesystem::path& made, const std::string& name,
                  const std::string& command) {
  // Compares the files byte for byte. The == inside EXPECT_TRUE keeps two whole pictures out of
  // the failure message, which gives the name and the command instead.
  EXPECT_TRUE(readFile(made) == readFile(kStored / name))
      << name
      << " differs from the stored picture; if that is meant, store the new one with: " << command
      << " (in tests/data/pictures)";
}

// Checks the bare track first, then the same track with a run drawn over it. Level and seed are
// the same in all three commands, because a run can only be drawn on the track it was played on.
TEST(TrackPicture, TheSvgOfLevel2Seed5IsTheStoredOne) {
  const auto dir = freshTempDir("picture");
  const auto svg = dir / "track.svg";
  const auto r = runCrowdhop({"--track-picture", svg.string(), "--level", "2", "--seed", "5"}, "",
                             CROWDHOP_HEADLESS_BINARY);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  expectStored(svg, "level-2-seed-5.svg",
               "crowdhop-headless --track-picture level-2-seed-5.svg --level 2 --seed 5");

  // The casual bot's attempt at the same track, from its summary.
  const auto summary = dir / "casual.jsonl";
  // Here --summary names a file to write. In the next command, beside --track-picture, the same
  // option names the file to read, so this run has to finish first.
  ASSERT_EQ(runCrowdhop({"--headless", "--autoplay", "--level", "2", "--seed", "5", "--bot-skill",
                         "casual", "--summary", summary.string()},
                        "", CROWDHOP_HEADLESS_BINARY)
                .exitCode,
            0);
  const auto run = dir / "run.svg";
  ASSERT_EQ(runCrowdhop({"--track-picture", run.string(), "--level", "2", "--seed", "5",
                         "--summary", summary.string()},
                        "", CROWDHOP_HEADLESS_BINARY)
                .exitCode,
            0);
  expectStored(run, "level-2-seed-5-casual.svg",
               "crowdhop-headless --headless --autoplay --level 2 --seed 5 --bot-skill casual "
               "--summary casual.jsonl; crowdhop-headless --track-picture "
               "level-2-seed-5-casual.svg --level 2 --seed 5 --summary casual.jsonl");
  std::filesystem::remove_all(dir);
}

// Covers what the stored pictures leave out: a run taken from a trace instead of a summary, and
// the PNG output. The SVG is only searched for a few marks, so changes elsewhere in it do not fail
// this test.
TEST(TrackPicture, DrawsATraceAndWritesAPng) {
  const auto dir = freshTempDir("picture");
  const auto trace = dir / "trace.jsonl";
  // The first of the two attempts is at level 1 with seed 9, the track asked for below.
  ASSERT_EQ(runCrowdhop({"--headless", "--autoplay", "--attempts", "2", "--seed", "9", "--trace",
                         trace.string(), "--trace-events"},
                        "", CROWDHOP_HEADLESS_BINARY)
                .exitCode,
            0);
  // Kept for comparison, since --trace names an output file in the run above but an input file
  // beside --track-picture.
  const std::string before = readFile(trace);
  const auto svg = dir / "run.svg";
  const auto r = runCrowdhop(
      {"--track-picture", svg.string(), "--level", "1", "--seed", "9", "--trace", trace.string()},
      "", CROWDHOP_HEADLESS_BINARY);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(trace), before);  // the trace is read, never written
  const std::string text = readFile(svg);
  EXPECT_NE(text.find("THE LEADER'S PATH"), std::string::npos);
  EXPECT_NE(text.find(">WON,  PEAK CROWD "), std::string::npos);
  EXPECT_NE(text.find("<polyline"), std::string::npos);

  const auto png = dir / "run.png";
  ASSERT_EQ(runCrowdhop({"--track-picture", png.string(), "--level", "1", "--seed", "9"}, "",
                        CROWDHOP_HEADLESS_BINARY)
                .exitCode,
            0);
  // These eight bytes are the signature that opens every PNG file. The option is the same as for
  // the SVG; only the ending of the file name differs.
  EXPECT_EQ(readFile(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::filesystem::remove_all(dir);
}

struct BadRun {
  const char* name;
  const char* contents;  // of the run file; null: no file at all
  // Decides how the file is read, as a summary or as a trace, and so which complaint is expected.
  const char* option;
  // A part of the error line, not the whole of it.
  const char* says;
};
using testing::PrintTo;

class TrackPictureOfABadRun : public ::testing::TestWithParam<BadRun> {};

// Asks for level 1 and seed 9 in every case, so that only the run file can be at fault. The
// program must refuse with one line on standard error and leave no picture behind.
TEST_P(TrackPictureOfABadRun, IsOneLineAndExitTwo) {
  const BadRun& bad = GetParam();
  const auto dir = freshTempDir("picture");
  const auto file = dir / "run.jsonl";
  // With null contents the file is never created, and the program gets a path to nothing. The
  // stream closes at the end of this block, so the text is on disk before the program starts.
  if (bad.contents) {
    std::ofstream out(file);
    out << bad.contents;
  }
  const auto r = runCrowdhop({"--track-picture", (dir / "p.svg").string(), "--level", "1", "--seed",
                              "9", bad.option, file.string()},
                             "", CROWDHOP_HEADLESS_BINARY);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find(bad.says), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "p.svg"));
  std::filesystem::remove_all(dir);
}

// The cases go from a missing file, through lines that cannot be read as the kind asked for, to
// well-formed summaries that do not belong. "AnotherSeed" has seed 10 where 9 is asked for, so no
// line matches; "AnotherTrack" matches level and seed, but its gate at row 40 is not one this
// track has.
INSTANTIATE_TEST_SUITE_P(
    Runs, TrackPictureOfABadRun,
    ::testing::Values(
        BadRun{"NoSuchFile", nullptr, "--summary", "run.jsonl"},
        BadRun{"NotJson", "hello\n", "--trace", "line 1 is not a line of JSON"},
        BadRun{"NotATrace", "{\"frame\":0}\n", "--trace", "line 1 is not a line of a trace"},
        BadRun{"NotASummary", "{\"level\":1}\n", "--summary", "line 1 is not a line of a summary"},
        BadRun{"AnotherSeed",
               "{\"level\":1,\"seed\":10,\"attempt\":1,\"result\":\"won\",\"gates\":[]}\n",
               "--summary", "has no line of level 1, seed 9"},
        BadRun{
            "AnotherTrack",
            "{\"level\":1,\"seed\":9,\"attempt\":1,\"result\":\"won\",\"gates\":[{\"row\":40}]}\n",
            "--summary", "do not fit this track"}),
    testing::CaseName());

}  // namespace
}  // namespace crowdhop
