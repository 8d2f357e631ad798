// Schema-driven reader and writer of scene data files. Only this file talks to toml++, so
// everything above the engine sees plain values and one-line errors.
#include "engine/scene_data.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>

#include <toml++/toml.h>

#include "engine/checksum.hpp"
#include "engine/file_read.hpp"
#include "engine/float_text.hpp"
#include "engine/text_limit.hpp"

namespace crowdhop::engine {

namespace {

// A double holds the largest float exactly, so comparing against this limit brings in no rounding
// of its own.
constexpr double kFloatMax = static_cast<double>(std::numeric_limits<float>::max());
// Halfway between the largest float and 2^128: anything at or above it rounds to infinity, while
// texts like 3.4028235e+38 (how the largest float prints) round back to the largest float.
constexpr double kFloatOverflow = 0x1.ffffffp127;
constexpr double kInt32Min = static_cast<double>(std::numeric_limits<int32_t>::min());
constexpr double kInt32Max = static_cast<double>(std::numeric_limits<int32_t>::max());
constexpr std::array<const char*, 3> kComponentNames = {"x", "y", "z"};

// Tells whether a name can stand unquoted in a TOML file. The schema accepts only such parts, so a
// name that fails here cannot belong to a schema key. An empty string fails as well.
bool isBareKey(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

// Messages must stay on one line whatever a key name or a parser description contains.
std::string oneLine(std::string_view s) {
  return escapeForMessage(s);
}

// Shortest text that reads back to the same double.
std::string formatDouble(double v) {
  return shortestText(v);
}

// Shortest text that reads back to the same float, always spelled as a TOML float.
std::string formatFloat(float v) {
  std::string s = shortestText(v);
  // Text made only of digits and a minus sign would read back as a TOML integer, so "3" becomes
  // "3.0". Text with a point or an exponent is already a float and stays as it is.
  if (s.find_first_not_of("-0123456789") == std::string::npos) s += ".0";
  return s;
}

std::string quoteTomlString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // The test uses the unsigned value because char may be signed: the bytes of a UTF-8
        // character would otherwise be negative and count as control characters. They are copied
        // unchanged.
        if (u < 0x20 || u == 0x7f) {
          std::array<char, 8> buf{};
          std::snprintf(buf.data(), buf.size(), "\\u%04x", u);
          out += buf.data();
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

// One overload for each type a value can hold. Both digest() and renderSceneData() use this text,
// so a change of format here changes the digests too.
std::string formatValue(const SceneValue& v) {
  struct Visitor {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int32_t i) const { return std::to_string(i); }
    std::string operator()(float f) const { return formatFloat(f); }
    std::string operator()(const Vec2& p) const {
      return "[" + formatFloat(p.x) + ", " + formatFloat(p.y) + "]";
    }
    std::string operator()(const Vec3& p) const {
      return "[" + formatFloat(p.x) + ", " + formatFloat(p.y) + ", " + formatFloat(p.z) + "]";
    }
    std::string operator()(const std::string& s) const { return quoteTomlString(s); }
  };
  return std::visit(Visitor{}, v);
}

const char* typeName(const SceneValue& v) {
  // Indexed by the variant's alternative, so the order must follow the types in SceneValue. The
  // same holds for the table in expectedDescription().
  constexpr std::array<const char*, 6> kNames = {"bool", "int", "float", "vec2", "vec3", "string"};
  return kNames[v.index()];
}

const char* expectedDescription(const SceneValue& v) {
  constexpr std::array<const char*, 6> kNames = {
      "a boolean", "an integer", "a number", "an array of 2 numbers", "an array of 3 numbers",
      "a string"};
  return kNames[v.index()];
}

const char* tomlTypeDescription(toml::node_type t) {
  switch (t) {
    case toml::node_type::table:
      return "a table";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::string:
      return "a string";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a float";
    case toml::node_type::boolean:
      return "a boolean";
    case toml::node_type::date:
      return "a date";
    case toml::node_type::time:
      return "a time";
    case toml::node_type::date_time:
      return "a date-time";
    case toml::node_type::none:
      break;
  }
  return "nothing";
}

// Needs at least one bound. Both callers keep to that: intProblem() passes two, and floatProblem()
// gets here only after a bound has failed.
std::string rangeText(std::optional<double> lo, std::optional<double> hi) {
  if (lo && hi) return "must be in [" + formatDouble(*lo) + ", " + formatDouble(*hi) + "]";
  if (lo) return "must be >= " + formatDouble(*lo);
  return "must be <= " + formatDouble(hi.value_or(0.0));
}

// Integer keys live in int32 whatever the schema says; non-integral schema bounds round inward.
std::optional<std::string> intProblem(int64_t v, const KeyInfo& info) {
  // A minimum of 0.5 becomes 1 and a maximum of 9.7 becomes 9, so the message names limits that an
  // integer can reach.
  const double lo = info.min ? std::max(kInt32Min, std::ceil(*info.min)) : kInt32Min;
  const double hi = info.max ? std::min(kInt32Max, std::floor(*info.max)) : kInt32Max;
  // A 64-bit integer beyond 2^53 may be rounded here, but such a value is so far outside the int32
  // range that the answer stays the same.
  const auto d = static_cast<double>(v);
  if (d < lo || d > hi) {
    return "value " + std::to_string(v) + " is out of range (" + rangeText(lo, hi) + ")";
  }
  return std::nullopt;
}

// Rounds like the hardware does, without relying on the conversion of values just above the
// largest float, which the language leaves undefined.
float toFloat(double v) {
  // Values a little above the largest float are pulled down to it. floatProblem() has already
  // refused those that would round to infinity.
  if (v > kFloatMax) return std::numeric_limits<float>::max();
  if (v < -kFloatMax) return std::numeric_limits<float>::lowest();
  return static_cast<float>(v);
}

// Bounds are compared at float precision so that a bound like 0.1 accepts the value 0.1, which
// is stored as the float nearest to it.
double atFloatPrecision(double bound) {
  // The float nearest to 0.1 is slightly above 0.1, so a maximum of 0.1 taken as a double would
  // refuse the value 0.1. A bound beyond the float range is returned unchanged, which avoids an
  // undefined conversion.
  return std::fabs(bound) <= kFloatMax ? static_cast<double>(static_cast<float>(bound)) : bound;
}

// The order matters: NaN and infinity go first, then values too large for a float, so that
// toFloat() and the range test see only numbers that can be stored.
std::optional<std::string> floatProblem(double v, const KeyInfo& info) {
  if (!std::isfinite(v)) return "value " + formatDouble(v) + " is not a finite number";
  if (std::fabs(v) >= kFloatOverflow) {
    return "value " + formatDouble(v) + " does not fit a 32-bit float";
  }
  const auto stored = static_cast<double>(toFloat(v));
  if ((info.min && stored < atFloatPrecision(*info.min)) ||
      (info.max && stored > atFloatPrecision(*info.max))) {
    return "value " + formatDouble(v) + " is out of range (" + rangeText(info.min, info.max) + ")";
  }
  return std::nullopt;
}

// The bounds that hold for component i of a vector key.
KeyInfo componentInfo(const KeyInfo& info, std::size_t i) {
  // Starts from the bounds of the whole key, which hold for every component when the key has no
  // component ranges.
  KeyInfo c{info.key, info.defaultValue, info.min, info.max, {}};
  if (i < info.componentRanges.size()) {
    c.min = info.componentRanges[i].first;
    c.max = info.componentRanges[i].second;
  }
  return c;
}

template <std::size_t N>
std::optional<std::string> componentsProblem(const std::array<float, N>& c, const KeyInfo& info) {
  for (std::size_t i = 0; i < N; ++i) {
    // Stops at the first bad component and names it, as in "component y: ...".
    if (auto p = floatProblem(static_cast<double>(c[i]), componentInfo(info, i))) {
      return std::string("component ") + kComponentNames[i] + ": " + *p;
    }
  }
  return std::nullopt;
}

// Puts a default through the same number checks as a value from a file. Booleans and strings have
// no range and pass.
std::optional<std::string> defaultProblem(const KeyInfo& info) {
  const SceneValue& v = info.defaultValue;
  if (const auto* i = std::get_if<int32_t>(&v)) return intProblem(*i, info);
  if (const auto* f = std::get_if<float>(&v)) return floatProblem(static_cast<double>(*f), info);
  if (const auto* p = std::get_if<Vec2>(&v)) {
    return componentsProblem(std::array<float, 2>{p->x, p->y}, info);
  }
  if (const auto* p = std::get_if<Vec3>(&v)) {
    return componentsProblem(std::array<float, 3>{p->x, p->y, p->z}, info);
  }
  return std::nullopt;
}

// Empty parts are kept: "a..b" gives "a", "" and "b", which lets add() refuse it through
// isBareKey(). The parts are views into `path`, so its text must outlive them.
std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = path.find('.', start);
    parts.push_back(path.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

// Comment lines for the rendered file; TOML comments may not hold control characters but tab.
// Long lines are wrapped at spaces so the file reads well in an editor.
std::vector<std::string> commentLines(std::string_view comment) {
  constexpr size_t kWidth = 96;
  // Starts with one empty line, so lines.back() is valid from the first character on.
  std::vector<std::string> lines(1);
  for (char c : comment) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      lines.emplace_back();
    } else if (c == '\t' || (u >= 0x20 && u != 0x7f)) {
      lines.back() += c;
    } else if (c != '\r') {
      lines.back() += ' ';
    }
    std::string& last = lines.back();
    // The check runs after each character, so a line is cut as soon as it reaches 97. The cut
    // falls on the last space at or before index 96; a longer word without a space before it stays
    // whole.
    if (last.size() > kWidth) {
      const size_t cut = last.rfind(' ', kWidth);
      if (cut != std::string::npos && cut > 0) {
        // The rest is copied before push_back(), which may move the vector's storage and leave
        // `last` dangling.
        std::string rest = last.substr(cut + 1);
        last.resize(cut);
        lines.push_back(std::move(rest));
      }
    }
  }
  return lines;
}

// The test for the dot keeps "cam" from counting as the table of "camera.x", while "camera" does
// count.
bool isTablePrefixOf(std::string_view table, std::string_view key) {
  return key.size() > table.size() && key.substr(0, table.size()) == table &&
         key[table.size()] == '.';
}

// The TOML parser builds one nested table per dotted part and recurses through them, so a key
// or a table header with tens of thousands of parts overflows the stack. Keys cannot span lines,
// so counting the dots of keys on each line bounds the nesting; scene data needs a handful. Only
// dots where a key stands count: at the start of a line (and in a table header) up to its '=', and
// in an inline table after '{' or ',' up to the next '='. The decimal points of numbers and the
// dots in strings and comments do not.
constexpr std::size_t kMaxDotsPerLine = 64;

// A small scanner that tracks strings, comments and brackets just far enough to know whether a dot
// stands in a key. It returns the number of the offending line, counted from 1, and leaves syntax
// errors to the parser.
std::optional<std::size_t> lineWithTooManyDots(std::string_view text) {
  enum class In { code, basic, literal, multiBasic, multiLiteral, comment };
  In in = In::code;
  std::size_t line = 1, dots = 0;
  // The arrays ('[') and inline tables ('{') the text is inside, innermost last.
  std::string open;
  // True while the scan stands where a key may be, which is the case at the start of the text.
  bool key = true;
  auto at = [&](std::size_t i, std::string_view s) { return text.substr(i, s.size()) == s; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      dots = 0;
      // A newline ends comments and single-line strings, even an unclosed one, so a missing quote
      // cannot hide the lines after it. Multi-line strings go on.
      if (in != In::multiBasic && in != In::multiLiteral) {
        in = In::code;
        if (open.empty()) {
          // Outside all brackets a new line starts a key, and inside an array it goes on with
          // values. Inside an inline table the flag keeps its state.
          key = true;
        } else if (open.back() == '[') {
          key = false;
        }
      }
      continue;
    }
    switch (in) {
      case In::code:
        if (c == '#') {
          in = In::comment;
        } else if (c == '"') {
          in = at(i, "\"\"\"") ? In::multiBasic : In::basic;
          // Skips the other two opening quotes, which would otherwise be read as the start of a
          // closing run.
          if (in == In::multiBasic) i += 2;
        } else if (c == '\'') {
          in = at(i, "\'\'\'") ? In::multiLiteral : In::literal;
          if (in == In::multiLiteral) i += 2;
        } else if (c == '=') {
          key = false;
        } else if (c == '[' || c == ']') {
          // A table header's brackets stand where a key does; any other opens or closes an array.
          if (key && open.empty()) break;
          if (c == '[') {
            open += '[';
          } else if (!open.empty() && open.back() == '[') {
            open.pop_back();
          }
        } else if (c == '{') {
          open += '{';
          key = true;
        } else if (c == '}') {
          if (!open.empty() && open.back() == '{') open.pop_back();
          key = false;
        } else if (c == ',') {
          // After a comma an inline table expects the next key, and an array the next value.
          key = !open.empty() && open.back() == '{';
        } else if (c == '.' && key && ++dots > kMaxDotsPerLine) {
          // Reached at the 65th key dot of a line; 64 still pass.
          return line;
        }
        break;
      case In::basic:
        // Jumps over an escaped character so that \" does not close the string. A newline is not
        // jumped over, because the line count above has to see it.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n')
          ++i;
        else if (c == '"')
          in = In::code;
        break;
      case In::literal:
        if (c == '\'') in = In::code;
        break;
      case In::multiBasic:
      case In::multiLiteral: {
        const char q = in == In::multiBasic ? '"' : '\'';
        if (in == In::multiBasic && c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
          ++i;
        } else if (c == q && at(i, std::string(3, q))) {
          // Skips the rest of the closing run. A run of five quotes is thus two quotes of text and
          // the three that close the string.
          i += 2;
          // Up to two more quotes belong to the string's text.
          for (int extra = 0; extra < 2 && i + 1 < text.size() && text[i + 1] == q; ++extra) ++i;
          in = In::code;
        }
        break;
      }
      case In::comment:
        break;
    }
  }
  return std::nullopt;
}

// A bad schema is a mistake in the program, so it throws; a bad data file gives a SceneDataError
// instead.
[[noreturn]] void schemaError(const std::string& key, const std::string& what) {
  throw std::logic_error("scene data schema: key '" + oneLine(key) + "': " + what);
}

}  // namespace

// All checks come before the first change to index_ or keys_, so a key that is refused leaves the
// schema as it was. Returns the schema so that calls can be chained.
SceneDataSchema& SceneDataSchema::add(KeyInfo info) {
  for (std::string_view part : splitPath(info.key)) {
    if (!isBareKey(part)) {
      schemaError(info.key, "each dotted part must be letters, digits, '_' or '-'");
    }
  }
  if (index_.count(info.key) != 0) schemaError(info.key, "added twice");
  for (const KeyInfo& other : keys_) {
    // Checked both ways, because keys may be added in either order: "a.b" clashes with an earlier
    // "a", and "a" with an earlier "a.b".
    if (isTablePrefixOf(info.key, other.key) || isTablePrefixOf(other.key, info.key)) {
      schemaError(info.key, "clashes with '" + other.key + "' (a key cannot also be a table)");
    }
  }
  // Vectors count as numeric here: a plain min and max then hold for each component.
  const bool numeric = !std::holds_alternative<bool>(info.defaultValue) &&
                       !std::holds_alternative<std::string>(info.defaultValue);
  if (!numeric && (info.min || info.max)) schemaError(info.key, "a range needs a numeric key");
  // NaN needs its own test, since the comparison of min with max below is false for it.
  if ((info.min && std::isnan(*info.min)) || (info.max && std::isnan(*info.max))) {
    schemaError(info.key, "range bound is NaN");
  }
  if (info.min && info.max && *info.min > *info.max) schemaError(info.key, "min is above max");
  const bool vector = std::holds_alternative<Vec2>(info.defaultValue) ||
                      std::holds_alternative<Vec3>(info.defaultValue);
  // The count of 3 means nothing for a key that is not a vector; the condition below tests
  // `vector` first.
  const std::size_t components = std::holds_alternative<Vec2>(info.defaultValue) ? 2 : 3;
  if (!info.componentRanges.empty() && (!vector || info.componentRanges.size() != components)) {
    schemaError(info.key, "component ranges need a vector key and one range per component");
  }
  for (const auto& [lo, hi] : info.componentRanges) {
    if (std::isnan(lo) || std::isnan(hi) || lo > hi) schemaError(info.key, "bad component range");
  }
  // Comes last, so the default is judged against bounds already known to be in order.
  if (auto p = defaultProblem(info)) schemaError(info.key, "default " + *p);

  // The index must be filled before the move below, which may leave info.key empty. The size
  // before the push is the position the key will get.
  index_.emplace(info.key, keys_.size());
  keys_.push_back(std::move(info));
  return *this;
}

const KeyInfo* SceneDataSchema::find(std::string_view key) const {
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : &keys_[it->second];
}

// Puts every schema key in place from the start, so a lookup can fail only for a key the schema
// does not have, and readValue() can rely on its entry being there.
SceneData SceneData::defaults(const SceneDataSchema& schema) {
  SceneData data;
  for (const KeyInfo& info : schema.keys()) data.values_.emplace(info.key, info.defaultValue);
  return data;
}

const SceneValue& SceneData::value(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) {
    throw std::logic_error("scene data: key '" + oneLine(key) + "' is not in the schema");
  }
  return it->second;
}

// Each line's checksum is the starting value for the next, so the result depends on all keys,
// their values and their order. A value written in the file gives the same digest as an equal
// default.
std::string SceneData::digest() const {
  uint32_t crc = 0;
  for (const auto& [key, value] : values_) crc = crc32(key + "=" + formatValue(value) + "\n", crc);
  return hex8(crc);
}

namespace {

// Converts nothing: asking for a float from an int key throws, even though a number would fit.
template <typename T>
const T& typed(const SceneValue& v, std::string_view key, const char* wanted) {
  if (const T* p = std::get_if<T>(&v)) return *p;
  throw std::logic_error("scene data: key '" + oneLine(key) + "' is a " + typeName(v) + ", not a " +
                         wanted);
}

}  // namespace

bool SceneData::getBool(std::string_view key) const {
  return typed<bool>(value(key), key, "bool");
}
int32_t SceneData::getInt(std::string_view key) const {
  return typed<int32_t>(value(key), key, "int");
}
float SceneData::getFloat(std::string_view key) const {
  return typed<float>(value(key), key, "float");
}
Vec2 SceneData::getVec2(std::string_view key) const {
  return typed<Vec2>(value(key), key, "vec2");
}
Vec3 SceneData::getVec3(std::string_view key) const {
  return typed<Vec3>(value(key), key, "vec3");
}
// Returns a reference into this object's values, so it must not be used after the SceneData is
// gone. The other getters return copies.
const std::string& SceneData::getString(std::string_view key) const {
  return typed<std::string>(value(key), key, "string");
}

// Walks a parsed document against the schema. Every problem is collected and the one nearest
// the top of the file is reported, so the designer fixes errors in reading order whatever
// order the tables are stored in.
class SceneDataBuilder {
 public:
  SceneDataBuilder(const SceneDataSchema& schema, std::string_view sourceName)
      : schema_(schema), source_(sourceName), data_(SceneData::defaults(schema)) {
    for (const KeyInfo& info : schema.keys()) {
      const auto parts = splitPath(info.key);
      std::string table;
      // Records each table above a key: "a.b.c" adds "a" and "a.b". walkTable() uses the set to
      // tell a known table from an unknown one.
      for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (i > 0) table += '.';
        table += parts[i];
        tables_.insert(table);
      }
    }
  }

  // Can be used once, since the data is moved out. With any problem the partly filled data is
  // dropped and only the error returned.
  std::variant<SceneData, SceneDataError> build(const toml::table& root) {
    walkTable(root, "");
    if (firstError_) return SceneDataError{firstError_->message};
    return std::move(data_);
  }

 private:
  struct Problem {
    toml::source_position at;
    std::string message;
  };

  void report(const toml::source_region& where, std::string_view key, std::string_view what) {
    const toml::source_position at = where.begin;
    // Replaces the stored problem only when the new one stands earlier in the file; at the same
    // position the first report stays.
    if (firstError_ && !(at < firstError_->at)) return;
    std::string message = pathForMessage(source_) + ":" + std::to_string(at.line) + ": ";
    if (!key.empty()) message += cutForMessage(key) + ": ";
    message += what;
    firstError_ = Problem{at, oneLine(message)};
  }

  // Goes down only into tables that the schema names, so the depth is limited by the schema. An
  // unknown table gives one problem, whatever it contains.
  void walkTable(const toml::table& table, const std::string& prefix) {
    for (auto&& [k, node] : table) {
      const std::string_view name = k.str();
      const bool bare = isBareKey(name);
      const std::string path =
          prefix + (prefix.empty() ? "" : ".") + (bare ? std::string(name) : quoteTomlString(name));
      // A quoted name is not looked up: the single key "a.b" in quotes would otherwise pass for
      // the key b in table a.
      const KeyInfo* info = bare ? schema_.find(path) : nullptr;
      if (info != nullptr) {
        readValue(*info, node);
      } else if (bare && tables_.count(path) != 0) {
        if (const toml::table* sub = node.as_table()) {
          walkTable(*sub, path);
        } else {
          report(node.source(), path,
                 std::string("expected a table, got ") + tomlTypeDescription(node.type()));
        }
      } else {
        report(k.source(), path, node.is_table() ? "unknown table" : "unknown key");
      }
    }
  }

  // Reads one number for a float or vector key; integers are accepted as floats.
  std::optional<float> readFloat(const KeyInfo& info, const toml::node& node,
                                 const std::string& what) {
    double v = 0.0;
    if (const auto* f = node.as_floating_point()) {
      v = f->get();
    } else if (const auto* i = node.as_integer()) {
      v = static_cast<double>(i->get());
    } else {
      report(node.source(), info.key,
             what + "expected a number, got " + tomlTypeDescription(node.type()));
      return std::nullopt;
    }
    // The info may be that of one component, so the bounds tested here are the ones that hold for
    // this number.
    if (auto p = floatProblem(v, info)) {
      report(node.source(), info.key, what + *p);
      return std::nullopt;
    }
    return toFloat(v);
  }

  template <std::size_t N>
  std::optional<std::array<float, N>> readVector(const KeyInfo& info, const toml::node& node) {
    const toml::array* array = node.as_array();
    // The length must match exactly: a vec3 key refuses an array of 2 numbers and does not fill up
    // the rest from the default.
    if (array == nullptr || array->size() != N) {
      const std::string got = array == nullptr
                                  ? tomlTypeDescription(node.type())
                                  : "an array of " + std::to_string(array->size()) +
                                        (array->size() == 1 ? " element" : " elements");
      report(node.source(), info.key,
             std::string("expected ") + expectedDescription(info.defaultValue) + ", got " + got);
      return std::nullopt;
    }
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
      // Each component is reported at its own position, so in an array spread over several lines
      // the message points at the line of the bad number.
      const auto c = readFloat(componentInfo(info, i), *array->get(i),
                               std::string("component ") + kComponentNames[i] + ": ");
      if (!c) return std::nullopt;
      out[i] = *c;
    }
    return out;
  }

  // The type of the default decides what the file may hold. After a problem the entry keeps its
  // default and the walk goes on, so that a problem nearer the top can still be found.
  void readValue(const KeyInfo& info, const toml::node& node) {
    const SceneValue& def = info.defaultValue;
    auto mismatch = [&] {
      report(node.source(), info.key,
             std::string("expected ") + expectedDescription(def) + ", got " +
                 tomlTypeDescription(node.type()));
    };
    SceneValue& out = data_.values_.at(info.key);
    if (std::holds_alternative<bool>(def)) {
      if (const auto* b = node.as_boolean()) {
        out = b->get();
      } else {
        mismatch();
      }
    } else if (std::holds_alternative<int32_t>(def)) {
      // Only a TOML integer will do here: 3.0 is refused for an int key, while a float key accepts
      // 3.
      if (const auto* i = node.as_integer()) {
        if (auto p = intProblem(i->get(), info)) {
          report(node.source(), info.key, *p);
        } else {
          out = static_cast<int32_t>(i->get());
        }
      } else {
        mismatch();
      }
    } else if (std::holds_alternative<float>(def)) {
      if (auto f = readFloat(info, node, "")) out = *f;
    } else if (std::holds_alternative<Vec2>(def)) {
      if (auto c = readVector<2>(info, node)) out = Vec2{(*c)[0], (*c)[1]};
    } else if (std::holds_alternative<Vec3>(def)) {
      if (auto c = readVector<3>(info, node)) out = Vec3{(*c)[0], (*c)[1], (*c)[2]};
    } else if (const auto* s = node.as_string()) {
      out = s->get();
    } else {
      mismatch();
    }
  }

  // The schema and the source name are borrowed, so both must outlive the builder.
  const SceneDataSchema& schema_;
  std::string_view source_;
  SceneData data_;
  std::set<std::string, std::less<>> tables_;
  std::optional<Problem> firstError_;
};

std::variant<SceneData, SceneDataError> parseSceneData(std::string_view text,
                                                       std::string_view sourceName,
                                                       const SceneDataSchema& schema) {
  // Must come before toml::parse(), whose recursion this check limits.
  if (const auto line = lineWithTooManyDots(text)) {
    return SceneDataError{oneLine(pathForMessage(sourceName) + ":" + std::to_string(*line) +
                                  ": more than " + std::to_string(kMaxDotsPerLine) +
                                  " dotted parts on one line")};
  }
  toml::table root;
  try {
    root = toml::parse(text, sourceName);
  } catch (const toml::parse_error& e) {
    return SceneDataError{oneLine(pathForMessage(sourceName) + ":" +
                                  std::to_string(e.source().begin.line) +
                                  ": syntax error: " + cutForMessage(e.description()))};
  }
  return SceneDataBuilder(schema, sourceName).build(root);
}

std::variant<SceneData, SceneDataError> loadSceneData(const std::string& path,
                                                      const SceneDataSchema& schema) {
  const FileRead r = readRegularFile(path, kSceneDataMaxBytes);
  // Only the two statuses below are explained with the system's text for the error code;
  // describeFailure() words the others, with the size limit at hand.
  if (r.status != FileRead::Status::ok) {
    const std::string what =
        r.status == FileRead::Status::error || r.status == FileRead::Status::missing
            ? "cannot read: " + std::generic_category().message(r.error)
            : "cannot read: it " + describeFailure(r, kSceneDataMaxBytes);
    return SceneDataError{oneLine(pathForMessage(path) + ": " + what)};
  }
  return parseSceneData(r.text, path, schema);
}

std::string renderSceneData(const SceneDataSchema& schema) {
  // Root keys must come before any [table] header or they would land inside that table.
  std::vector<std::pair<std::string, std::vector<const KeyInfo*>>> groups{{"", {}}};
  for (const KeyInfo& info : schema.keys()) {
    // Splits at the last dot: "a.b.c" goes into table "a.b" under the name "c".
    const std::size_t dot = info.key.rfind('.');
    const std::string table = dot == std::string::npos ? "" : info.key.substr(0, dot);
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == table; });
    // Groups keep the order in which their first key was added, and a table whose keys lie apart
    // in the schema still gets a single header, as TOML demands.
    if (it == groups.end()) it = groups.insert(groups.end(), {table, {}});
    it->second.push_back(&info);
  }

  std::string out = "# Every key is optional: a missing key takes the value written here.\n";
  for (const auto& [table, keys] : groups) {
    // Only the root group can be empty, when every key belongs to a table.
    if (keys.empty()) continue;
    out += '\n';
    if (!table.empty()) out += "[" + table + "]\n";
    for (const KeyInfo* info : keys) {
      if (!info->comment.empty()) {
        for (const std::string& line : commentLines(info->comment)) {
          // An empty line gets a bare "#", which avoids a trailing space.
          out += line.empty() ? "#\n" : "# " + line + "\n";
        }
      }
      const std::size_t dot = info->key.rfind('.');
      out += (dot == std::string::npos ? info->key : info->key.substr(dot + 1)) + " = " +
             formatValue(info->defaultValue) + "\n";
    }
  }
  return out;
}

}  // namespace crowdhop::engine
