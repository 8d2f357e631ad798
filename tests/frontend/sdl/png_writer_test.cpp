// The screenshot PNG encoder: images that read back exactly through another decoder, compressed,
// and the failures it reports.
#include "frontend/sdl/png_writer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/cases.hpp"
#include "support/png_reader.hpp"

namespace crowdhop::sdl {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

struct PngCase {
  const char* name;
  int width, height, channels;
};

class PngRoundTrip : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngRoundTrip, ReadsBackTheSamePixels) {
  const PngCase c = GetParam();
  std::vector<std::uint8_t> px(static_cast<size_t>(c.width * c.height * c.channels));
  // Neighbouring bytes differ (0, 221, 187, ...) and the pattern repeats only after 2048 bytes, so
  // a shifted, swapped or lost byte shows up in the comparison.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 7919u) >> 3);
  const testing::DecodedPng d =
      testing::decodePng(encodePng(px.data(), c.width, c.height, c.channels));
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.width, c.width);
  EXPECT_EQ(d.height, c.height);
  EXPECT_EQ(d.channels, c.channels);
  EXPECT_EQ(d.pixels, px);
}

// Each PNG row carries one filter byte before its pixels, so 21845 x 3 + 1 = 65536 bytes, where a
// stored deflate block holds at most 65535. The 300 x 200 image makes 901 x 200 = 180200 bytes:
// two full blocks and 49130 bytes over.
INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(PngCase{"OnePixel", 1, 1, 3},
                                           PngCase{"SmallWithAlpha", 3, 2, 4},
                                           // one byte more than a full stored block
                                           PngCase{"JustOverOneBlock", 21845, 1, 3},
                                           // several blocks, the last one partial
                                           PngCase{"SeveralBlocks", 300, 200, 3},
                                           PngCase{"SeveralBlocksWithAlpha", 257, 129, 4}),
                         CaseName());

// A screenshot is mostly sky and track: it must come out far smaller than its raw pixels.
TEST(PngRoundTrip, FlatAreasAreCompressed) {
  std::vector<std::uint8_t> px(static_cast<size_t>(400 * 300 * 3), 0);
  for (size_t i = 0; i < px.size(); i += 3) px[i + 2] = 200;
  const std::vector<std::uint8_t> png = encodePng(px.data(), 400, 300, 3);
  ASSERT_FALSE(png.empty());
  // The raw pixels take 360000 bytes, so the file must stay under 18000; storing them uncompressed
  // could not pass.
  EXPECT_LT(png.size(), px.size() / 20);
  const testing::DecodedPng d = testing::decodePng(png);
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.pixels, px);
}

TEST(PngFile, WritesAFileAndReportsAnUnwritablePath) {
  const std::uint8_t px[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  const auto path = (std::filesystem::temp_directory_path() / "crowdhop_png_test.png").string();
  std::string error;
  ASSERT_TRUE(writePng(path, px, 2, 2, 3, error)) << error;
  const testing::DecodedPng d = testing::readPng(path);
  ASSERT_TRUE(d.ok) << d.error;
  // The second pixel of the first row is green (0, 255, 0); its red neighbour would give 0 here.
  EXPECT_EQ(d.at(1, 0)[1], 255);
  // The file has to go before the refusals below, because the last check takes its absence as
  // proof that they wrote nothing.
  std::filesystem::remove(path);

  EXPECT_FALSE(writePng("/nonexistent-dir/x.png", px, 2, 2, 3, error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
  // The path was writable a moment ago, so these two refusals come from the arguments: a width of
  // zero, then two channels.
  EXPECT_FALSE(writePng(path, px, 0, 2, 3, error));
  EXPECT_FALSE(writePng(path, px, 2, 2, 2, error));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace crowdhop::sdl
