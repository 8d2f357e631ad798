// The screenshot PNG encoder: checksums against known values, and images that read back
// exactly, including ones big enough to need several stored blocks.
#include "frontend/sdl/png_writer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frontend/png_reader.hpp"
#include "support/cases.hpp"

namespace crowdhop::sdl {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

// Checks the encoder from the bottom up. The two checksums are compared with published values and
// a plain reference loop, then images of chosen sizes go through encodePng() and back through the
// test decoder, and last a real file is written and read. The decoder calls the same checksum
// functions as the encoder, so a mistake in them could cancel out in a round trip; the first test
// pins them down separately.
TEST(PngChecksums, MatchKnownValues) {
  const std::string digits = "123456789";
  const auto* d = reinterpret_cast<const std::uint8_t*>(digits.data());
  EXPECT_EQ(crc32(d, digits.size()), 0xCBF43926u);
  EXPECT_EQ(crc32(d, 0), 0u);
  const std::string word = "Wikipedia";
  EXPECT_EQ(adler32(reinterpret_cast<const std::uint8_t*>(word.data()), word.size()), 0x11E60398u);
  EXPECT_EQ(adler32(nullptr, 0), 1u);
  // Long runs of 0xFF overflow the sums unless they are reduced in time.
  const std::vector<std::uint8_t> ones(100000, 0xFF);
  // The reference reduces after every byte, so neither sum ever comes near 32 bits.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : ones) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(adler32(ones.data(), ones.size()), (b << 16) | a);
}

struct PngCase {
  const char* name;
  int width, height, channels;
};

class PngRoundTrip : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngRoundTrip, ReadsBackTheSamePixels) {
  const PngCase c = GetParam();
  std::vector<std::uint8_t> px(static_cast<size_t>(c.width * c.height * c.channels));
  // Neighbouring bytes differ, so shifted or swapped data shows up: indices 0, 1 and 2 give 0, 221
  // and 187.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 7919u) >> 3);
  const testing::DecodedPng d =
      testing::decodePng(encodePng(px.data(), c.width, c.height, c.channels));
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.width, c.width);
  EXPECT_EQ(d.height, c.height);
  EXPECT_EQ(d.channels, c.channels);
  EXPECT_EQ(d.pixels, px);
}

// Sizes are chosen by the bytes to store, filter bytes included, against the 65535 a block can
// hold: 21845 * 3 + 1 = 65536 needs a second block, and 200 * 901 = 180200 needs at least three.
INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(PngCase{"OnePixel", 1, 1, 3},
                                           PngCase{"SmallWithAlpha", 3, 2, 4},
                                           // one byte more than a full stored block
                                           PngCase{"JustOverOneBlock", 21845, 1, 3},
                                           // several blocks, the last one partial
                                           PngCase{"SeveralBlocks", 300, 200, 3},
                                           PngCase{"SeveralBlocksWithAlpha", 257, 129, 4}),
                         CaseName());

TEST(PngFile, WritesAFileAndReportsAnUnwritablePath) {
  // Two rows of two RGB pixels: red and green, then blue and white.
  const std::uint8_t px[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  const auto path = (std::filesystem::temp_directory_path() / "crowdhop_png_test.png").string();
  std::string error;
  ASSERT_TRUE(writePng(path, px, 2, 2, 3, error)) << error;
  const testing::DecodedPng d = testing::readPng(path);
  ASSERT_TRUE(d.ok) << d.error;
  // Pixel (1, 0) is the green one; with x and y swapped this would read blue, whose green channel
  // is 0.
  EXPECT_EQ(d.at(1, 0)[1], 255);
  std::filesystem::remove(path);

  EXPECT_FALSE(writePng("/nonexistent-dir/x.png", px, 2, 2, 3, error));
  // The message must name the path that could not be written.
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace crowdhop::sdl
