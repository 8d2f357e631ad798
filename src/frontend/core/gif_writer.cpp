// GIF89a with LZW-compressed frames.
#include "frontend/core/gif_writer.hpp"

#include <string_view>
#include <unordered_map>

#include "engine/file_write.hpp"
#include "engine/text_limit.hpp"

namespace crowdhop::frontend {
namespace {

// Turns RGB frames into one animated GIF held in memory. addFrame maps pixels to a fixed palette
// with indexOf, compresses the indices with lzw and appends them to body_; bytes wraps body_ in
// the header, palette, loop block and trailer, and write saves the result. The frames share one
// palette, so indexOf and colourOf must keep the same index order. halveRgb stands apart and
// shrinks a picture.
constexpr int kReds = 6, kGreens = 7, kBlues = 6;
constexpr int kMinCodeSize = 8;
constexpr int kMaxCode = 4095;

// Low byte first, as GIF stores its numbers: 300 becomes 0x2C 0x01. Bits above the sixteenth are
// dropped.
void put16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Packs variable-width codes least significant bit first into sub-blocks of up to 255 bytes.
class CodeStream {
 public:
  explicit CodeStream(std::vector<std::uint8_t>& out) : out_(out) {}
  void put(int code, int width) {
    // At most 7 bits wait here between calls, so a 12-bit code makes 19 and fits the 32. The code
    // must fit its width, or it would spoil the bits of the next one.
    bits_ |= static_cast<std::uint32_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      byte(static_cast<std::uint8_t>(bits_ & 0xFF));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void finish() {
    if (count_ > 0) byte(static_cast<std::uint8_t>(bits_ & 0xFF));
    if (!block_.empty()) flush();
    out_.push_back(0);  // block terminator
  }

 private:
  void byte(std::uint8_t b) {
    block_.push_back(b);
    if (block_.size() == 255) flush();
  }
  void flush() {
    // The length goes before the data, hence the buffering; an empty block would read as the
    // terminator, so finish checks first.
    out_.push_back(static_cast<std::uint8_t>(block_.size()));
    out_.insert(out_.end(), block_.begin(), block_.end());
    block_.clear();
  }
  std::vector<std::uint8_t>& out_;
  std::vector<std::uint8_t> block_;
  std::uint32_t bits_ = 0;
  int count_ = 0;
};

// Grows the longest run already in the table and emits its code when the next index breaks it. The
// indices 5, 5, 5, 5 give clear (256), 5, 258, 5, end (257), where 258 stands for the pair 5, 5.
void lzw(const std::vector<std::uint8_t>& indices, std::vector<std::uint8_t>& out) {
  out.push_back(kMinCodeSize);
  CodeStream codes(out);
  const int clear = 1 << kMinCodeSize, end = clear + 1;
  std::unordered_map<std::uint32_t, int> table;
  int next = end + 1, width = kMinCodeSize + 1;
  codes.put(clear, width);
  if (indices.empty()) {
    codes.put(end, width);
    codes.finish();
    return;
  }
  int prefix = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    const std::uint8_t k = indices[i];
    // A prefix is at most 4095, so prefix and index share one key without clashing.
    const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | k;
    if (auto it = table.find(key); it != table.end()) {
      prefix = it->second;
      continue;
    }
    codes.put(prefix, width);
    if (next <= kMaxCode) {
      table.emplace(key, next);
      // The decoder widens its codes once the next code it would add no longer fits.
      if (next == (1 << width) && width < 12) ++width;
      ++next;
    } else {
      // The table is full: the clear code still goes out at the old width, and only then do both
      // sides restart at 9 bits.
      codes.put(clear, width);
      table.clear();
      next = end + 1;
      width = kMinCodeSize + 1;
    }
    // The index that broke the run has not been emitted yet, so it starts the next one.
    prefix = k;
  }
  codes.put(prefix, width);
  codes.put(end, width);
  codes.finish();
}

}  // namespace

std::uint8_t GifWriter::indexOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Adding 127 rounds to the nearest level: red 128 gives 767 / 255 = 3, which colourOf turns back
  // into 153.
  const int ri = (r * (kReds - 1) + 127) / 255;
  const int gi = (g * (kGreens - 1) + 127) / 255;
  const int bi = (b * (kBlues - 1) + 127) / 255;
  return static_cast<std::uint8_t>((ri * kGreens + gi) * kBlues + bi);
}

void GifWriter::colourOf(std::uint8_t index, std::uint8_t rgb[3]) {
  // The levels make 6 * 7 * 6 = 252 colours; the palette's last four entries repeat entry 0,
  // black.
  const int i = index < kReds * kGreens * kBlues ? index : 0;
  const int bi = i % kBlues, gi = (i / kBlues) % kGreens, ri = i / (kBlues * kGreens);
  rgb[0] = static_cast<std::uint8_t>(ri * 255 / (kReds - 1));
  rgb[1] = static_cast<std::uint8_t>(gi * 255 / (kGreens - 1));
  rgb[2] = static_cast<std::uint8_t>(bi * 255 / (kBlues - 1));
}

GifWriter::GifWriter(int width, int height, int delayCentiseconds)
    : width_(width), height_(height), delay_(delayCentiseconds) {}

// Reads width * height * 3 bytes from rgb, rows from the top, and keeps only the compressed frame.
void GifWriter::addFrame(const std::uint8_t* rgb) {
  // Graphic control: shown for the delay, then left in place for the next frame.
  body_.insert(body_.end(), {0x21, 0xF9, 0x04, 0x04});
  put16(body_, delay_);
  body_.insert(body_.end(), {0x00, 0x00});
  // Image descriptor: the whole screen, global palette.
  body_.push_back(0x2C);
  put16(body_, 0);
  put16(body_, 0);
  put16(body_, width_);
  put16(body_, height_);
  body_.push_back(0x00);
  std::vector<std::uint8_t> indices(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = indexOf(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
  lzw(indices, body_);
  ++frames_;
}

// The trailer goes into the copy, not body_, so more frames can be added after a call.
std::vector<std::uint8_t> GifWriter::bytes() const {
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  put16(out, width_);
  put16(out, height_);
  out.insert(out.end(), {0xF7, 0x00, 0x00});  // a global palette of 256 entries
  for (int i = 0; i < 256; ++i) {
    std::uint8_t c[3];
    colourOf(static_cast<std::uint8_t>(i), c);
    out.insert(out.end(), c, c + 3);
  }
  // Loop for ever.
  const char* app = "NETSCAPE2.0";
  out.insert(out.end(), {0x21, 0xFF, 0x0B});
  out.insert(out.end(), app, app + 11);
  out.insert(out.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
  out.insert(out.end(), body_.begin(), body_.end());
  out.push_back(0x3B);
  return out;
}

bool GifWriter::write(const std::string& path, std::string& error) const {
  const std::vector<std::uint8_t> b = bytes();
  std::string why;
  if (!engine::writeWholeFile(
          path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), why)) {
    error = "cannot write " + engine::pathForMessage(path) + ": " + why;
    return false;
  }
  return true;
}

// Averages each 2 by 2 block per channel, rounding to nearest. An odd last column or row is
// dropped: 5 by 3 becomes 2 by 1.
std::vector<std::uint8_t> halveRgb(const std::vector<std::uint8_t>& rgb, int& w, int& h) {
  const int hw = w / 2, hh = h / 2;
  std::vector<std::uint8_t> out(static_cast<size_t>(hw) * static_cast<size_t>(hh) * 3);
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < hw; ++x)
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int xx, int yy) {
          return static_cast<int>(
              rgb[(static_cast<size_t>(yy) * static_cast<size_t>(w) + static_cast<size_t>(xx)) * 3 +
                  static_cast<size_t>(c)]);
        };
        const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                        at(2 * x + 1, 2 * y + 1);
        out[(static_cast<size_t>(y) * static_cast<size_t>(hw) + static_cast<size_t>(x)) * 3 +
            static_cast<size_t>(c)] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
  // Changed only now, because the loops above still index the source by the old w.
  w = hw;
  h = hh;
  return out;
}

}  // namespace crowdhop::frontend
