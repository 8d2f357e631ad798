// The PNG writer: filtering, deflate (fixed Huffman codes, LZ77 over a 32 KiB window), chunks.
#include "run/headless/picture/png_encode.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/checksum.hpp"

namespace crowdhop::picture {
namespace {

// Turns RGB rows into the bytes of a PNG file. encodePng filters each row, zlibCompress deflates
// the filtered bytes and adds their checksum, and chunk frames the pieces. deflate looks for
// repeats through hash chains and sends literals and matches to the bit writer, which fills each
// byte from its low end and passes it on when full. done pads the last byte with zero bits and
// moves the buffer out, so one writer serves one stream.
class BitWriter {
 public:
  void bits(uint32_t value, int count) {  // least significant bit first
    for (int i = 0; i < count; ++i) {
      acc_ |= ((value >> i) & 1u) << fill_;
      if (++fill_ == 8) flushByte();
    }
  }
  void huffman(uint32_t code, int length) {  // a Huffman code goes most significant bit first
    for (int i = length - 1; i >= 0; --i) bits((code >> i) & 1u, 1);
  }
  std::string done() {
    if (fill_ > 0) flushByte();
    return std::move(out_);
  }

 private:
  void flushByte() {
    out_ += static_cast<char>(acc_);
    acc_ = 0;
    fill_ = 0;
  }
  std::string out_;
  uint32_t acc_ = 0;
  int fill_ = 0;
};

// The shortest length of each length symbol, counted from symbol 257; the table after it holds how
// many extra bits follow the symbol.
constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void literal(BitWriter& w, int v) {  // the fixed literal/length code of symbol v
  if (v < 144)
    w.huffman(0x30u + static_cast<uint32_t>(v), 8);
  else if (v < 256)
    w.huffman(0x190u + static_cast<uint32_t>(v - 144), 9);
  else if (v < 280)
    w.huffman(static_cast<uint32_t>(v - 256), 7);
  else
    w.huffman(0xC0u + static_cast<uint32_t>(v - 280), 8);
}

void match(BitWriter& w, int length, int distance) {
  // The largest base not above the length wins: length 20 takes base 19 at index 12, so symbol 269
  // and the remainder 1 in two bits. The length must be at least 3 and the distance at least 1, or
  // these searches would run below index 0.
  int l = 28;
  while (kLengthBase[static_cast<size_t>(l)] > length) --l;
  literal(w, 257 + l);
  w.bits(static_cast<uint32_t>(length - kLengthBase[static_cast<size_t>(l)]),
         kLengthExtra[static_cast<size_t>(l)]);
  // Distance 100 takes base 97 at index 13, then the remainder 3 in five bits.
  int d = 29;
  while (kDistBase[static_cast<size_t>(d)] > distance) --d;
  w.huffman(static_cast<uint32_t>(d), 5);
  w.bits(static_cast<uint32_t>(distance - kDistBase[static_cast<size_t>(d)]),
         kDistExtra[static_cast<size_t>(d)]);
}

std::string deflate(const std::vector<uint8_t>& in) {
  constexpr int kWindow = 32768, kHashBits = 15, kMaxChain = 48, kMaxMatch = 258;
  BitWriter w;
  w.bits(1, 1);  // the last block
  w.bits(1, 2);  // fixed codes
  // head holds the newest position for each hash, and prev, indexed by position modulo the window,
  // the one before it with the same hash; -1 ends a chain.
  std::vector<int> head(1 << kHashBits, -1), prev(kWindow, -1);
  const int n = static_cast<int>(in.size());
  // Reads three bytes, so i + 2 must lie inside the input. Colliding hashes do no harm, as the
  // bytes themselves are compared.
  auto hashAt = [&](int i) {
    return ((in[static_cast<size_t>(i)] << 10) ^ (in[static_cast<size_t>(i) + 1] << 5) ^
            in[static_cast<size_t>(i) + 2]) &
           ((1 << kHashBits) - 1);
  };
  auto insert = [&](int i) {
    if (i + 2 >= n) return;
    const int h = hashAt(i);
    prev[static_cast<size_t>(i % kWindow)] = head[static_cast<size_t>(h)];
    head[static_cast<size_t>(h)] = i;
  };
  int i = 0;
  while (i < n) {
    int bestLength = 0, bestDistance = 0;
    if (i + 2 < n) {
      int candidate = head[static_cast<size_t>(hashAt(i))];
      for (int chain = 0; candidate >= 0 && i - candidate <= kWindow && chain < kMaxChain;
           ++chain) {
        // A match may run past i into the bytes it is producing: 100 equal bytes become one
        // literal and a match of length 99 at distance 1.
        const int limit = std::min(kMaxMatch, n - i);
        int l = 0;
        while (l < limit &&
               in[static_cast<size_t>(candidate + l)] == in[static_cast<size_t>(i + l)])
          ++l;
        // Only a longer match replaces the best, so among equal lengths the nearest one stays.
        if (l > bestLength) {
          bestLength = l;
          bestDistance = i - candidate;
          if (l == limit) break;
        }
        const int next = prev[static_cast<size_t>(candidate % kWindow)];
        if (next >= candidate) break;  // the slot was reused by a newer position
        candidate = next;
      }
    }
    if (bestLength >= 3) {
      match(w, bestLength, bestDistance);
      // Positions inside the match are entered too, so later matches can begin there.
      for (int k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      literal(w, in[static_cast<size_t>(i)]);
      insert(i);
      ++i;
    }
  }
  literal(w, 256);  // end of block
  return w.done();
}

void put32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data, while the length above counts the data alone.
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  put32(out, engine::crc32(typed));
}

uint8_t paeth(int a, int b, int c) {
  // The neighbour closest to a + b - c wins, with ties going to a, then b. A decoder repeats this
  // choice, so the order must stay.
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace

std::string zlibCompress(const std::vector<uint8_t>& data) {
  std::string out = "\x78\x01";
  out += deflate(data);
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    // Adler-32, taken over the uncompressed bytes: a single byte of 1 gives a = 2 and b = 2.
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  put32(out, (b << 16) | a);
  return out;
}

std::string encodePng(int width, int height, const std::vector<uint8_t>& rgb) {
  const size_t stride = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> filtered;
  filtered.reserve((stride + 1) * static_cast<size_t>(height));
  std::vector<uint8_t> row(stride), best(stride);
  for (int y = 0; y < height; ++y) {
    const uint8_t* cur = &rgb[static_cast<size_t>(y) * stride];
    const uint8_t* up = y > 0 ? cur - stride : nullptr;
    long bestCost = -1;
    uint8_t bestType = 0;
    for (uint8_t type = 0; type <= 4; ++type) {
      if (type == 3) continue;  // the average filter seldom wins on flat pictures
      long cost = 0;
      for (size_t i = 0; i < stride; ++i) {
        // Three bytes back is the same channel of the pixel to the left. Neighbours outside the
        // picture count as 0, and all are read from the unfiltered rows.
        const int a = i >= 3 ? cur[i - 3] : 0, b = up ? up[i] : 0, c = up && i >= 3 ? up[i - 3] : 0;
        const uint8_t predicted = type == 0   ? 0
                                  : type == 1 ? static_cast<uint8_t>(a)
                                  : type == 2 ? static_cast<uint8_t>(b)
                                              : paeth(a, b, c);
        // The difference wraps modulo 256: 5 - 250 is stored as 11, and adding 250 back gives 5
        // again.
        row[i] = static_cast<uint8_t>(cur[i] - predicted);
        // Bytes count as signed, so 255 costs 1. The smallest sum is an estimate of which filter
        // deflates best.
        cost += std::abs(static_cast<int8_t>(row[i]));
      }
      if (bestCost < 0 || cost < bestCost) {
        bestCost = cost;
        bestType = type;
        // row receives the old buffer, which the next filter overwrites in full.
        best.swap(row);
      }
    }
    filtered.push_back(bestType);
    filtered.insert(filtered.end(), best.begin(), best.end());
  }
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", zlibCompress(filtered));
  chunk(out, "IEND", "");
  return out;
}

}  // namespace crowdhop::picture
