// An animated GIF of RGB frames, for short clips the game records of itself: a fixed palette of
// 252 colours (6 reds x 7 greens x 6 blues), one frame after another at a fixed delay, looping.
// No GL or SDL here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crowdhop::frontend {

class GifWriter {
 public:
  // Frames of width x height, each shown for `delayCentiseconds`.
  GifWriter(int width, int height, int delayCentiseconds);

  // Adds a frame of width * height RGB triples, rows top to bottom.
  void addFrame(const std::uint8_t* rgb);
  int frames() const { return frames_; }
  // The whole file so far, with its trailer.
  std::vector<std::uint8_t> bytes() const;
  bool write(const std::string& path, std::string& error) const;

  // The palette index of a colour, and the colour of an index.
  static std::uint8_t indexOf(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  static void colourOf(std::uint8_t index, std::uint8_t rgb[3]);

 private:
  int width_, height_, delay_;
  int frames_ = 0;
  std::vector<std::uint8_t> body_;  // everything after the header and before the trailer
};

// Halves an RGB picture on each axis (each pixel the mean of a 2 x 2 block; an odd last row or
// column is dropped); `w` and `h` become the new size.
std::vector<std::uint8_t> halveRgb(const std::vector<std::uint8_t>& rgb, int& w, int& h);

}  // namespace crowdhop::frontend
