// JSON text with the project's number text and layout.
#include "engine/json_text.hpp"

#include <cmath>

#include "engine/float_text.hpp"

namespace crowdhop::engine {
namespace {

// Looks only at direct children; for an object, the loop visits its values.
bool holdsContainer(const Json& j) {
  for (const Json& item : j)
    if (item.is_structured()) return true;
  return false;
}

// The library's escaping of one string (quotes included).
void appendString(std::string& out, const Json& s) {
  // Bytes that are not valid UTF-8 become the replacement character instead of making dump throw;
  // other non-ASCII text is left unescaped.
  out += s.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void write(std::string& out, const Json& j, const JsonLayout& layout, int depth) {
  switch (j.type()) {
    case Json::value_t::object:
    case Json::value_t::array: {
      const bool object = j.is_object();
      out += object ? '{' : '[';
      if (j.empty()) {
        out += object ? '}' : ']';
        return;
      }
      // With wrapDepth 1, {"a":[1,2]} breaks after the outer brace and indents "a" by two spaces,
      // while the inner array stays on one line.
      const bool wrap = depth < layout.wrapDepth && holdsContainer(j);
      const std::string itemBreak =
          wrap ? "\n" + std::string(static_cast<size_t>(2 * (depth + 1)), ' ') : "";
      bool first = true;
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += wrap ? "," : (layout.spaced ? ", " : ",");
        first = false;
        out += itemBreak;
        if (object) {
          // The key is wrapped in a Json so that it gets the same escaping as string values.
          appendString(out, Json(it.key()));
          out += layout.spaced ? ": " : ":";
        }
        write(out, *it, layout, depth + 1);
      }
      if (wrap) {
        out += '\n';
        out.append(static_cast<size_t>(2 * depth), ' ');
      }
      out += object ? '}' : ']';
      return;
    }
    case Json::value_t::string:
      appendString(out, j);
      return;
    case Json::value_t::number_float: {
      const double v = j.get<double>();
      // JSON has no spelling for NaN or infinity, so they become null and never reach floatText.
      out += std::isfinite(v) ? layout.floatText(v) : "null";
      return;
    }
    default:
      // null, booleans and integers: the library's text is the only one.
      out += j.dump();
      return;
  }
}

}  // namespace

std::string floatShortestText(double v) {
  // Narrowing comes first: 0.1f held as a double is 0.10000000149011612, yet is written as "0.1".
  // A double that no float equals loses precision here.
  return shortestText(static_cast<float>(v));
}

std::string jsonText(const Json& doc, const JsonLayout& layout) {
  std::string out;
  write(out, doc, layout, 0);
  return out;
}

}  // namespace crowdhop::engine
