// Prepares a text that came from the user (an option, a key name) for a one-line message:
// control characters are escaped and a long text is cut, so a 10 MB key makes a readable line.
// A cut never splits a UTF-8 sequence.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace crowdhop::engine {

inline constexpr std::size_t kMessageTextMax = 200;

// Control characters written as escapes, so a message stays on one line whatever it quotes.
inline std::string escapeForMessage(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7f) {
      std::array<char, 8> buf{};
      std::snprintf(buf.data(), buf.size(), "\\x%02x", u);
      out += buf.data();
    } else {
      out += c;
    }
  }
  return out;
}

inline std::string cutForMessage(std::string_view text, std::size_t maxBytes = kMessageTextMax) {
  std::size_t cut = text.size();
  if (cut > maxBytes) {
    cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string out = escapeForMessage(text.substr(0, cut));
  if (cut < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

// A path named in a message, escaped like any text. A long one keeps its start and its end,
// where the file's name is, and loses the middle.
inline constexpr std::size_t kMessagePathMax = 160;

inline std::string pathForMessage(std::string_view path) {
  if (path.size() <= kMessagePathMax) return escapeForMessage(path);
  constexpr std::size_t kHead = 50, kTail = 100;
  auto continuation = [&](std::size_t i) {
    return (static_cast<unsigned char>(path[i]) & 0xC0) == 0x80;
  };
  std::size_t head = kHead;
  while (head > 0 && continuation(head)) --head;
  std::size_t tail = path.size() - kTail;
  while (tail < path.size() && continuation(tail)) ++tail;
  return escapeForMessage(path.substr(0, head)) + "..." + escapeForMessage(path.substr(tail));
}

}  // namespace crowdhop::engine
