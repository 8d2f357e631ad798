// Shortest round-trip number text.
#include "engine/float_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// libc++ before 14 declares no floating-point std::to_chars.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define CROWDHOP_FLOAT_TO_CHARS 0
#else
#define CROWDHOP_FLOAT_TO_CHARS 1
#endif

namespace crowdhop::engine {
namespace {

template <class T>
T readBack(const char* s) {
  // strtof rounds the text straight to a float, so the round trip is tested in the type's own
  // precision.
  if constexpr (sizeof(T) == sizeof(float))
    return std::strtof(s, nullptr);
  else
    return std::strtod(s, nullptr);
}

template <class T>
std::string bySearch(T v) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  // Nine significant digits identify any float and 17 any double, so the last try needs no match
  // to end the search.
  constexpr int kMaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
  char buf[64];
  // For 0.1f the first try, "1e-01", already reads back equal, so one digit is enough.
  for (int digits = 1; digits <= kMaxDigits; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(v));
    if (readBack<T>(buf) == v || digits == kMaxDigits) break;
  }
  // buf is "[-]d[.ddd]e(+|-)xx": split it into sign, digits and the decimal exponent.
  std::string text(buf);
  const bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  const size_t e = text.find('e');
  const int exponent = std::atoi(text.c_str() + e + 1);
  std::string d;
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') d += text[i];
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  const int n = static_cast<int>(d.size());

  std::string sci = d.substr(0, 1);
  if (n > 1) sci += "." + d.substr(1);
  const int ae = exponent < 0 ? -exponent : exponent;
  sci += exponent < 0 ? "e-" : "e+";
  // The exponent has at least two digits, as in "1e+05".
  if (ae < 10) sci += '0';
  sci += std::to_string(ae);

  std::string fixed;
  if (exponent >= 0) {
    if (n <= exponent + 1) {
      // A whole number in plain form is written with all its exact digits, as std::to_chars
      // does (not the shortest digits padded with zeros).
      std::snprintf(buf, sizeof buf, "%.0f", std::fabs(static_cast<double>(v)));
      // The buffer cuts a huge number to 63 characters, but exponent form takes at most 23 (17
      // digits, a point, "e+308"), so a cut text is never chosen below.
      fixed = buf;
    } else {
      // Digits "15" with exponent 0 split after the first digit, giving "1.5".
      fixed = d.substr(0, static_cast<size_t>(exponent + 1)) + "." +
              d.substr(static_cast<size_t>(exponent + 1));
    }
  } else {
    // 0.05 has digit "5" and exponent -2, so one zero goes between the point and the digit.
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + d;
  }
  // The strict comparison keeps plain form on a tie: 10000 stays as it is against "1e+04", while
  // 100000 becomes "1e+05". The sign is added afterwards, as it lengthens both equally.
  const std::string& best = sci.size() < fixed.size() ? sci : fixed;
  return negative ? "-" + best : best;
}

template <class T>
std::string shortest(T v) {
#if CROWDHOP_FLOAT_TO_CHARS
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  // std::to_chars writes no terminating zero, so the end comes from r.ptr.
  return std::string(buf, r.ptr);
#else
  return bySearch(v);
#endif
}

}  // namespace

std::string shortestText(float v) {
  return shortest(v);
}
std::string shortestText(double v) {
  return shortest(v);
}
std::string shortestTextBySearch(float v) {
  return bySearch(v);
}
std::string shortestTextBySearch(double v) {
  return bySearch(v);
}

std::string nineDigitText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

}  // namespace crowdhop::engine
