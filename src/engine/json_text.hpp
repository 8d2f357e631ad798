// JSON text of documents built with nlohmann::ordered_json (members stay in the order they were
// set). The library escapes the strings; numbers and the layout are the project's own, so the
// dumps keep their shortest round-trip floats (nlohmann writes 1e8f as 100000000.0 and 2.0f as
// 2.0) and their line layout.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace crowdhop::engine {

using Json = nlohmann::ordered_json;

// The shortest text that reads back to the same float, for documents whose floating-point
// numbers are all floats (a float stored in the document as a double casts back exactly).
std::string floatShortestText(double v);

struct JsonLayout {
  // The text of a floating-point number; only finite values are given (the others are written
  // as null: JSON has no NaN or infinity).
  std::string (*floatText)(double) = floatShortestText;
  // ", " and ": " between items and after keys instead of "," and ":".
  bool spaced = false;
  // Non-empty containers less deep than this (the document is depth 0) that hold a container
  // put each item on its own line, indented by two spaces per depth; the others are one line.
  int wrapDepth = 0;
};

// Writes `doc` in `layout` (no line break at the end). Invalid UTF-8 in a string is written as
// U+FFFD.
std::string jsonText(const Json& doc, const JsonLayout& layout);

}  // namespace crowdhop::engine
