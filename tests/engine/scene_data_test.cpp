// Tests of the scene data reader: defaults, every kind of error a designer can make, and
// the rendered template reading back as exactly the defaults.
#include "engine/scene_data.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "support/files.hpp"

namespace crowdhop::engine {
namespace {

// Text parsed directly has no file behind it; this is just the name that error messages start
// with.
constexpr std::string_view kSource = "scene.toml";

// The shared schema has at least one key of each value type, at the root, in a table and in a
// nested table. Each entry gives key, default, minimum, maximum and description, and empty braces
// mean no bound. Many tests spell out these defaults and ranges in their expected messages, so a
// change here must be carried over to them.
SceneDataSchema testSchema() {
  SceneDataSchema s;
  s.add({"title", std::string("Crowd"), {}, {}, "Window title"})
      .add({"debug", false, {}, {}, "Draws collision shapes"})
      .add({"seed", 0, {}, {}, "Level seed, any 32-bit value"})
      .add({"gravity", -9.81f, {}, {}, "Unbounded float"})
      .add({"player.speed", 4.5f, 0.5, 20.0, "Forward speed\nin metres per second"})
      .add({"player.lives", 3, 1.0, 9.0, ""})
      .add({"player.drag", 0.1f, 0.1, 0.3, "Bounds that floats cannot hold exactly"})
      .add({"player.spawn", Vec3{0.0f, 0.0f, -2.0f}, -50.0, 50.0, "Start position"})
      .add({"screen.reference", Vec2{1080.0f, 1920.0f}, 1.0, 10000.0, "Reference size"})
      .add({"audio.volume", 0.8f, 0.0, 1.0, "Master volume"})
      .add({"gates.mult.max", 5, 1.0, 10.0, "Nested table"});
  return s;
}

// Leaves the result as it is, for tests that expect either outcome; errorOf and dataOf build on it
// and turn the wrong outcome into a test failure.
std::variant<SceneData, SceneDataError> parse(std::string_view text,
                                              const SceneDataSchema& schema = testSchema()) {
  return parseSceneData(text, kSource, schema);
}

// The error message, or a test failure and "" when the text loads.
std::string errorOf(std::string_view text, const SceneDataSchema& schema = testSchema()) {
  auto result = parse(text, schema);
  if (const auto* e = std::get_if<SceneDataError>(&result)) return e->message;
  ADD_FAILURE() << "expected an error for:\n" << text;
  return "";
}

// The loaded data, or a test failure and the defaults when the text does not load.
SceneData dataOf(std::string_view text, const SceneDataSchema& schema = testSchema()) {
  auto result = parse(text, schema);
  // The result is a local about to go away, so its data is moved out instead of copied.
  if (auto* d = std::get_if<SceneData>(&result)) return std::move(*d);
  ADD_FAILURE() << std::get<SceneDataError>(result).message << "\nfor:\n" << text;
  return SceneData::defaults(schema);
}

// Reads a key through the getter for its declared type, so tests can walk a schema without knowing
// the types. A getter of another type would throw.
SceneValue valueOf(const SceneData& data, const KeyInfo& info) {
  // The numbers are the positions of the alternatives in SceneValue, so reordering that variant
  // means changing them here. The default branch stands for strings; a new type would land there
  // until it gets its own case.
  switch (info.defaultValue.index()) {
    case 0:
      return data.getBool(info.key);
    case 1:
      return data.getInt(info.key);
    case 2:
      return data.getFloat(info.key);
    case 3:
      return data.getVec2(info.key);
    case 4:
      return data.getVec3(info.key);
    default:
      return data.getString(info.key);
  }
}

// Floats compare by bits so that -0.0 and 0.0 differ.
bool sameBits(const SceneValue& a, const SceneValue& b) {
  // After this check both sides hold the same alternative, so the std::get calls on b cannot
  // throw.
  if (a.index() != b.index()) return false;
  auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
  if (const auto* f = std::get_if<float>(&a)) return bits(*f) == bits(std::get<float>(b));
  if (const auto* v = std::get_if<Vec2>(&a)) {
    const auto& w = std::get<Vec2>(b);
    return bits(v->x) == bits(w.x) && bits(v->y) == bits(w.y);
  }
  if (const auto* v = std::get_if<Vec3>(&a)) {
    const auto& w = std::get<Vec3>(b);
    return bits(v->x) == bits(w.x) && bits(v->y) == bits(w.y) && bits(v->z) == bits(w.z);
  }
  if (const auto* v = std::get_if<bool>(&a)) return *v == std::get<bool>(b);
  if (const auto* v = std::get_if<int32_t>(&a)) return *v == std::get<int32_t>(b);
  return std::get<std::string>(a) == std::get<std::string>(b);
}

// Goes through the schema's keys rather than the text's, so a key the text never mentions is
// compared too. The key in exceptKey is skipped, for a test that has set it to something else.
void expectDefaults(const SceneData& data, const SceneDataSchema& schema,
                    std::string_view exceptKey = "") {
  for (const KeyInfo& info : schema.keys()) {
    if (info.key == exceptKey) continue;
    EXPECT_TRUE(sameBits(valueOf(data, info), info.defaultValue)) << info.key;
  }
}

TEST(SceneDataTest, MissingKeysTakeTheirDefaults) {
  const SceneDataSchema schema = testSchema();
  expectDefaults(dataOf("", schema), schema);
  expectDefaults(dataOf("# nothing but a comment\n[player]\n", schema), schema);

  // Setting one key must not disturb its neighbours in the table: player.lives, for example, still
  // reads 3.
  const SceneData data = dataOf("[player]\nspeed = 7.25\n", schema);
  EXPECT_EQ(data.getFloat("player.speed"), 7.25f);
  expectDefaults(data, schema, "player.speed");
}

TEST(SceneDataTest, AcceptsEveryTomlSpellingOfAValue) {
  struct Case {
    const char* text;
    const char* key;
    // Must hold the key's own type, since sameBits treats different alternatives as unequal: 3.0f,
    // not 3, for a float key.
    SceneValue expected;
  };
  // Each text is a whole document. Dotted keys, table headers and inline tables must lead to the
  // same key, and arrays may span lines and end in a comma. The last case writes its accents as
  // TOML escapes, which must come back as UTF-8, two bytes for each.
  const Case cases[] = {
      {"player.speed = 3", "player.speed", 3.0f},  // integers are fine for floats
      {"player.speed = 1e1", "player.speed", 10.0f},
      {"player.spawn = [1, -2.5, 3]", "player.spawn", Vec3{1.0f, -2.5f, 3.0f}},
      {"player.spawn = [\n  1,\n  2,\n  3,\n]", "player.spawn", Vec3{1.0f, 2.0f, 3.0f}},
      {"screen.reference = [720, 1280.5]", "screen.reference", Vec2{720.0f, 1280.5f}},
      {"player = { lives = 2 }", "player.lives", 2},
      {"[player]\nlives = 0x9", "player.lives", 9},
      {"[gates.mult]\nmax = 7", "gates.mult.max", 7},
      {"[gates]\nmult = { max = 8 }", "gates.mult.max", 8},
      {"gates.mult.max = 1", "gates.mult.max", 1},
      {"debug = true", "debug", true},
      {"title = 'C:\\no\\escapes'", "title", std::string("C:\\no\\escapes")},
      {"title = \"\\u00e9t\\u00e9\"", "title", std::string("\xc3\xa9t\xc3\xa9")},
  };
  const SceneDataSchema schema = testSchema();
  for (const Case& c : cases) {
    const SceneData data = dataOf(c.text, schema);
    const KeyInfo* info = schema.find(c.key);
    // A key mistyped in the table above stops the test here, before the null pointer is used.
    ASSERT_NE(info, nullptr) << c.key;
    EXPECT_TRUE(sameBits(valueOf(data, *info), c.expected)) << c.text;
  }
}

// Every message is "scene.toml:LINE: KEY: what", on one line.
TEST(SceneDataTest, ErrorsNameFileLineAndKey) {
  struct Case {
    const char* text;
    int line;
    const char* key;
    const char* what;
  };
  const Case cases[] = {
      {"debug = true\n\nspeeed = 1", 3, "speeed", "unknown key"},
      {"[player]\nspeed = 1\n\njump = 2", 4, "player.jump", "unknown key"},
      {"[player]\nlives = 2\n[sounds]\nvolume = 1", 3, "sounds", "unknown table"},
      {"[gates.other]\nx = 1", 1, "gates.other", "unknown table"},
      {"[gates]\nmult.min = 1", 2, "gates.mult.min", "unknown key"},
      // A quoted key holding a dot is one key, not the path it looks like.
      {"\"player.speed\" = 1", 1, "\"player.speed\"", "unknown key"},
      {"\"a\\nb\" = 1", 1, "\"a\\nb\"", "unknown key"},
      {"debug = false\nplayer = 3", 2, "player", "expected a table, got an integer"},
      {"[[player]]\nspeed = 1", 1, "player", "expected a table, got an array"},
      {"[player]\nlives = 12", 2, "player.lives", "value 12 is out of range (must be in [1, 9])"},
      {"player.speed = 0.25", 1, "player.speed",
       "value 0.25 is out of range (must be in [0.5, 20])"},
      {"[player]\nspawn = [1,\n  2,\n  -99]", 4, "player.spawn",
       "component z: value -99 is out of range (must be in [-50, 50])"},
      {"seed = 2147483648", 1, "seed",
       "value 2147483648 is out of range (must be in [-2147483648, 2147483647])"},
      {"gravity = nan", 1, "gravity", "value nan is not a finite number"},
      {"gravity = -inf", 1, "gravity", "value -inf is not a finite number"},
      {"gravity = 1e39", 1, "gravity", "value 1e+39 does not fit a 32-bit float"},
  };
  for (const Case& c : cases) {
    const std::string message = errorOf(c.text);
    // The whole message is compared, so the wording is fixed too; changing a text in the reader
    // means changing it here.
    EXPECT_EQ(message,
              std::string(kSource) + ":" + std::to_string(c.line) + ": " + c.key + ": " + c.what)
        << c.text;
  }
}

TEST(SceneDataTest, TypeMismatchesAreErrors) {
  struct Case {
    const char* text;
    const char* key;
    const char* what;
  };
  // Conversion goes one way: an integer is accepted for a float key, but 2.0 is refused for an
  // integer key even though it is whole. Vectors need exactly their number of elements, and a bad
  // element is named by its component. Each text fits on one line, which is why the expected line
  // is fixed at 1.
  const Case cases[] = {
      {"player.lives = 1.5", "player.lives", "expected an integer, got a float"},
      {"player.lives = 2.0", "player.lives", "expected an integer, got a float"},
      {"player.lives = '2'", "player.lives", "expected an integer, got a string"},
      {"debug = 1", "debug", "expected a boolean, got an integer"},
      {"debug = 'true'", "debug", "expected a boolean, got a string"},
      {"player.speed = true", "player.speed", "expected a number, got a boolean"},
      {"player.speed = [4.5]", "player.speed", "expected a number, got an array"},
      {"player.spawn = [1, 2]", "player.spawn",
       "expected an array of 3 numbers, got an array of 2 elements"},
      {"player.spawn = [1, 2, 3, 4]", "player.spawn",
       "expected an array of 3 numbers, got an array of 4 elements"},
      {"player.spawn = 1", "player.spawn", "expected an array of 3 numbers, got an integer"},
      {"player.spawn = [1, 'a', 3]", "player.spawn",
       "component y: expected a number, got a string"},
      {"screen.reference = [[1, 2], 3]", "screen.reference",
       "component x: expected a number, got an array"},
      {"screen.reference = { x = 1, y = 2 }", "screen.reference",
       "expected an array of 2 numbers, got a table"},
      {"title = 5", "title", "expected a string, got an integer"},
      {"title = 1979-05-27", "title", "expected a string, got a date"},
      {"[player.speed]", "player.speed", "expected a number, got a table"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorOf(c.text), std::string(kSource) + ":1: " + c.key + ": " + c.what) << c.text;
  }
}

TEST(SceneDataTest, RangeBoundsAreInclusive) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // The nearest float to 0.3 is about 0.300000012, so comparing it directly with the double bound
  // 0.3 would refuse the bound itself. At the other extreme, 3.4028235e38 is slightly above the
  // largest float but rounds to it, while 3.4028236e38 is beyond the halfway point and no longer
  // fits.
  const Case cases[] = {
      {"player.lives = 1", true},
      {"player.lives = 9", true},
      {"player.lives = 0", false},
      {"player.lives = 10", false},
      {"player.speed = 0.5", true},
      {"player.speed = 20", true},
      {"player.speed = 0.49999", false},
      {"player.speed = 20.00001", false},
      // 0.1 and 0.3 are not exact floats; the bounds must still admit them.
      {"player.drag = 0.1", true},
      {"player.drag = 0.3", true},
      {"player.drag = 0.0999999", false},
      {"player.drag = 0.3000001", false},
      {"player.spawn = [-50, 50, 0]", true},
      {"player.spawn = [0, 0, 50.001]", false},
      {"player.spawn = [-50.001, 0, 0]", false},
      {"seed = -2147483648", true},
      {"seed = 2147483647", true},
      {"seed = -2147483649", false},
      {"gravity = 3.4028235e38", true},  // how the largest float prints
      {"gravity = 3.4028236e38", false},
  };
  for (const Case& c : cases) {
    const auto result = parse(c.text);
    EXPECT_EQ(std::holds_alternative<SceneData>(result), c.accepted) << c.text;
  }
  // The loop only shows that the limits are accepted; these two show that they also arrive
  // unchanged.
  EXPECT_EQ(dataOf("player.lives = 9").getInt("player.lives"), 9);
  EXPECT_EQ(dataOf("seed = -2147483648").getInt("seed"), std::numeric_limits<int32_t>::min());
}

TEST(SceneDataTest, SyntaxErrorsNameTheLine) {
  struct Case {
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"[player\nspeed = 1", 1},
      {"debug = true\nseed = = 1", 2},
      {"debug = true\n\ndebug = false", 3},  // a key given twice
      {"title = \"unterminated\n", 1},
  };
  for (const Case& c : cases) {
    const std::string message = errorOf(c.text);
    // Only the start of the message is fixed. The explanation after it comes from parsing, so it
    // just has to be there and stay on one line.
    const std::string prefix =
        std::string(kSource) + ":" + std::to_string(c.line) + ": syntax error: ";
    EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
    EXPECT_GT(message.size(), prefix.size()) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// Tables are stored sorted, so without care the error in "audio" would win over the earlier one.
TEST(SceneDataTest, ReportsTheProblemNearestTheTopOfTheFile) {
  const std::string message = errorOf("[player]\nlives = 0\n\n[audio]\nvolume = 2\nextra = 1\n");
  EXPECT_EQ(message.substr(0, 27), "scene.toml:2: player.lives:") << message;
}

TEST(SceneDataTest, LoadsFilesAndNamesThemInErrors) {
  const testing::TempDir temp;
  const std::filesystem::path& dir = temp.path();
  const std::string path = (dir / "scene.toml").string();
  const SceneDataSchema schema = testSchema();
  auto write = [&](const char* text) { testing::writeFile(path, text); };

  write("[audio]\nvolume = 0.25\n");
  auto good = loadSceneData(path, schema);
  // The streamed text is evaluated only when the check fails, and then the result does hold an
  // error, so this std::get cannot throw.
  ASSERT_TRUE(std::holds_alternative<SceneData>(good)) << std::get<SceneDataError>(good).message;
  EXPECT_EQ(std::get<SceneData>(good).getFloat("audio.volume"), 0.25f);

  write("[audio]\nvolume = 2\n");
  auto bad = loadSceneData(path, schema);
  ASSERT_TRUE(std::holds_alternative<SceneDataError>(bad));
  // Calling rfind with position 0 can match only at the start, which makes it a prefix test. The
  // message carries the path as it was passed in, folder included.
  EXPECT_EQ(std::get<SceneDataError>(bad).message.rfind(path + ":2: audio.volume: ", 0), 0u)
      << std::get<SceneDataError>(bad).message;

  // A missing file and a folder both fail before parsing, so the message has no line number. The
  // reason that follows may depend on the system, so it only has to be present.
  for (const std::string& unreadable : {(dir / "missing.toml").string(), dir.string()}) {
    auto result = loadSceneData(unreadable, schema);
    ASSERT_TRUE(std::holds_alternative<SceneDataError>(result)) << unreadable;
    const std::string& message = std::get<SceneDataError>(result).message;
    const std::string prefix = unreadable + ": cannot read: ";
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_GT(message.size(), prefix.size()) << message;
  }
}

// Joins n copies of part with sep between them: "a", "." and 3 give a.a.a. The first copy is
// written before the loop, so n must be at least 1; 0 would still give one copy.
std::string repeatJoined(const std::string& part, const std::string& sep, int n) {
  std::string out = part;
  for (int i = 1; i < n; ++i) out += sep + part;
  return out;
}

struct HostileText {
  const char* name;
  std::string text;
  int line;             // the line the one error names; 0 for a file that must load
  const char* message;  // part of the message
};

// Files made to crash, hang or flood the loader: each is one short line naming where it is.
TEST(SceneDataTest, HostileFilesAreOneShortLine) {
  const std::vector<HostileText> cases = {
      {"header of 40000 parts", "[" + repeatJoined("a", ".", 40000) + "]\n", 1, "dotted parts"},
      {"dotted key of 40000 parts", "x = 1\n" + repeatJoined("a", ".", 40000) + " = 1\n", 2,
       "dotted parts"},
      {"quoted parts", "[" + repeatJoined("\"a\"", " . ", 40000) + "]\n", 1, "dotted parts"},
      {"inline table of dotted keys", "t = {" + repeatJoined("a", ".", 40000) + " = 1}\n", 1,
       "dotted parts"},
      {"array of tables", "[[" + repeatJoined("b", ".", 40000) + "]]\n", 1, "dotted parts"},
      {"deep arrays", "x = " + std::string(100000, '[') + "\n", 1, "syntax error"},
      {"deep inline tables", "x = " + repeatJoined("{a=", "", 100000) + "\n", 1, "syntax error"},
      {"long unknown key", std::string(300000, 'k') + " = 1\n", 1, "unknown key"},
      // Dots inside strings and comments are text, not key parts.
      {"dots in a string", "title = \"" + std::string(5000, '.') + "\"\n", 0, ""},
      {"dots in a literal string", "title = '" + std::string(5000, '.') + "'\n", 0, ""},
      {"dots in a multi-line string", "title = \"\"\"\n" + std::string(5000, '.') + "\n\"\"\"\"\n",
       0, ""},
      {"dots in a comment", "# " + std::string(5000, '.') + "\ndebug = true\n", 0, ""},
      // Decimal points are no key parts: a line of 65 numbers reaches the schema, which says
      // what is wrong with it.
      {"a line of 65 floats", "[player]\nspawn = [" + repeatJoined("1.5", ", ", 65) + "]\n", 2,
       "expected an array of 3 numbers, got an array of 65 elements"},
      {"floats in an inline table", "x = {a = [" + repeatJoined("1.5", ", ", 80) + "], b = 2.5}\n",
       1, "unknown table"},
      // Keys after numbers still count: in an inline table after a comma, and on the line after
      // a multi-line array.
      {"dotted key after a float", "t = {x = 1.5, " + repeatJoined("a", ".", 40000) + " = 1}\n", 1,
       "dotted parts"},
      {"dotted key after an array",
       "x = [\n1.5,\n2.5]\n" + repeatJoined("a", ".", 40000) + " = 1\n", 4, "dotted parts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Uses parse rather than errorOf, which would print the whole text, up to hundreds of
    // thousands of characters, on a failure.
    auto result = parse(c.text);
    if (c.line == 0) {
      EXPECT_TRUE(std::holds_alternative<SceneData>(result))
          << std::get<SceneDataError>(result).message;
      // A file that loads has no error to inspect, and the std::get below would throw.
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<SceneDataError>(result));
    const std::string& m = std::get<SceneDataError>(result).message;
    EXPECT_EQ(m.rfind(std::string(kSource) + ":" + std::to_string(c.line) + ": ", 0), 0u) << m;
    EXPECT_NE(m.find(c.message), std::string::npos) << m.substr(0, 400);
    // The unknown key of 300000 characters must therefore be shortened in the message. The printed
    // text is cut to 400 characters for the same reason, so that a failure here does not flood the
    // log.
    EXPECT_LT(m.size(), 400u) << m.substr(0, 400);
    EXPECT_EQ(m.find('\n'), std::string::npos);
  }
}

// Only regular files of a bounded size are read: a device, a pipe or a huge file is refused at
// once instead of blocking start-up or eating memory.
TEST(SceneDataTest, OnlyBoundedRegularFilesAreRead) {
  const testing::TempDir temp;
  const std::filesystem::path& dir = temp.path();
  const std::string fifo = (dir / "fifo.toml").string();
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a loader
  // that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = (dir / "large.toml").string();
  {
    // The inner block closes the stream, so the data is written out before the loader looks at the
    // file. The content is one valid comment, three bytes over the limit with its hash, space and
    // newline, so size is the only ground for refusal.
    std::ofstream out(large, std::ios::binary);
    out << "# " << std::string(kSceneDataMaxBytes, 'x') << "\n";
  }
  // Reading /dev/zero never reaches an end, so it has to be refused by its kind and not by
  // counting bytes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/dev/zero", "not a regular file"},
      {fifo, "not a regular file"},
      {large, "larger than"},
      {dir.string(), "is a folder"},
  };
  for (const auto& [path, what] : cases) {
    SCOPED_TRACE(path);
    auto result = loadSceneData(path, testSchema());
    ASSERT_TRUE(std::holds_alternative<SceneDataError>(result));
    const std::string& m = std::get<SceneDataError>(result).message;
    EXPECT_EQ(m.rfind(path + ": cannot read: ", 0), 0u) << m;
    EXPECT_NE(m.find(what), std::string::npos) << m;
  }
}

TEST(SceneDataTest, RenderedDefaultsReadBackExactly) {
  SceneDataSchema tricky = testSchema();
  // These are values that careless printing would change: a negative zero, the largest float, the
  // smallest subnormal, 2^24 - 1, the lowest integer, and a string with quotes, a backslash, a
  // newline, a tab and control characters.
  tricky.add({"floats.negative_zero", -0.0f, {}, {}, ""})
      .add({"floats.tenth", 0.1f, {}, {}, ""})
      .add({"floats.whole", 3.0f, {}, {}, "Must stay a float in the file"})
      .add({"floats.largest", std::numeric_limits<float>::max(), {}, {}, ""})
      .add({"floats.subnormal", -std::numeric_limits<float>::denorm_min(), {}, {}, ""})
      .add({"floats.odd", 16777215.0f, {}, {}, ""})
      .add({"floats.vec", Vec3{1e-7f, -0.0f, 123456.79f}, {}, {}, ""})
      .add({"ints.lowest", std::numeric_limits<int32_t>::min(), {}, {}, ""})
      .add({"text.escapes", std::string("q\"b\\n\nt\tc\x01\x7f"), {}, {}, ""})
      .add({"text.empty", std::string(), {}, {}, "Line one\r\n\nline three\x02"})
      .add({"added_last_at_root", true, {}, {}, "Root key declared after tables"});

  // Rendering and then parsing with the same schema must return each default bit for bit, so a
  // loss on either side shows up.
  const std::string text = renderSceneData(tricky);
  const SceneData data = dataOf(text, tricky);
  expectDefaults(data, tricky);

  // Each line of a description needs its own comment mark, or its second line would be read as
  // TOML. Under a table header the key is written by its last part alone.
  EXPECT_NE(text.find("# Forward speed\n# in metres per second\nspeed = 4.5\n"), std::string::npos)
      << text;
  // The round trip would not notice a plain 3, since integers load for float keys, so the written
  // form is checked as well.
  EXPECT_NE(text.find("whole = 3.0\n"), std::string::npos) << text;
  // The description's carriage return is dropped, its blank line becomes a bare comment mark, and
  // its control character turns into a space, hence the space before the last newline.
  EXPECT_NE(text.find("# Line one\n#\n# line three \n"), std::string::npos) << text;
  // In TOML a key after a table header belongs to that table, so root keys must be written before
  // the first bracket, even one declared last.
  EXPECT_LT(text.find("added_last_at_root"), text.find('[')) << text;
  EXPECT_NE(text.find("[gates.mult]\n"), std::string::npos) << text;
}

TEST(SceneDataTest, GettersRejectUnknownKeysAndWrongTypes) {
  const SceneData data = SceneData::defaults(testSchema());
  // Entry i here must misuse entry i of keys below, as the loop pairs them by position. The
  // getters do not convert: reading an int key as a float is an error, and so is naming a table
  // instead of a value.
  const std::function<void()> misuses[] = {
      [&] { data.getInt("player.speeed"); },  [&] { data.getInt("player.speed"); },
      [&] { data.getFloat("player.lives"); }, [&] { data.getVec2("player.spawn"); },
      [&] { data.getString("debug"); },       [&] { data.getBool("player"); },
  };
  const char* keys[] = {"player.speeed", "player.speed", "player.lives",
                        "player.spawn",  "debug",        "player"};
  for (std::size_t i = 0; i < std::size(misuses); ++i) {
    try {
      misuses[i]();
      // Reached only when the getter returned normally. An exception of another type is not caught
      // below, so it fails the test too.
      ADD_FAILURE() << "no throw for " << keys[i];
    } catch (const std::logic_error& e) {
      // The quotes make the match exact: 'player' is not found in a message about 'player.speed'.
      EXPECT_NE(std::string(e.what()).find(std::string("'") + keys[i] + "'"), std::string::npos)
          << e.what();
    }
  }
}

TEST(SceneDataTest, SchemaRejectsBrokenEntries) {
  // Each entry is meant to break one rule. Some are wrong by themselves; others clash with a key
  // or table that testSchema already has. For the spot entry, one component out of range is
  // enough: x is 0, but y is 5 with a maximum of 4.
  const KeyInfo broken[] = {
      {"", 1, {}, {}, ""},
      {"a..b", 1, {}, {}, ""},
      {".a", 1, {}, {}, ""},
      {"a b", 1, {}, {}, ""},
      {"player.speed", 1.0f, {}, {}, ""},   // duplicate
      {"player", 1, {}, {}, ""},            // already a table
      {"player.speed.max", 1, {}, {}, ""},  // under a value
      {"limit", 5, 0.0, 4.0, ""},           // default out of range
      {"spot", Vec2{0.0f, 5.0f}, 0.0, 4.0, ""},
      {"limit", 1, 4.0, 0.0, ""},    // min above max
      {"flag", true, 0.0, 1.0, ""},  // range on a bool
      {"rate", std::numeric_limits<float>::quiet_NaN(), {}, {}, ""},
  };
  for (const KeyInfo& info : broken) {
    // A fresh schema for each entry keeps them independent. With a shared one, a first limit entry
    // accepted by mistake would make the second throw as a duplicate, hiding whether its reversed
    // bounds were noticed.
    SceneDataSchema schema = testSchema();
    EXPECT_THROW(schema.add(info), std::logic_error) << info.key;
  }
  SceneDataSchema schema = testSchema();
  // The opposite check: a hyphen is allowed in a key, so the rule that refuses the space in "a b"
  // must not be too strict.
  EXPECT_NO_THROW(schema.add({"player.jump-height", 1.5f, 0.0, 4.0, ""}));
  EXPECT_NE(schema.find("player.jump-height"), nullptr);
}

}  // namespace
}  // namespace crowdhop::engine
