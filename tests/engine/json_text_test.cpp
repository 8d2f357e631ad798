// JSON text: numbers keep the project's shortest float text (where nlohmann's own would write
// 1e8f as 100000000.0 and 2.0f as 2.0), non-finite numbers are null, strings are escaped by the
// library, and each layout puts the line breaks where the dumps have them.
#include "engine/json_text.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "support/cases.hpp"

namespace crowdhop::engine {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

std::string nineDigits(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

JsonLayout compact() {
  return {};
}
JsonLayout spaced() {
  JsonLayout l;
  l.spaced = true;
  return l;
}
// wrapDepth counts from the outermost container at depth 0, so with 2 the document and its direct
// members may break into lines, while an object inside a list member stays on one line.
JsonLayout wrapped() {
  JsonLayout l;
  l.spaced = true;
  l.wrapDepth = 2;
  return l;
}
JsonLayout traced() {
  JsonLayout l;
  l.floatText = nineDigits;
  return l;
}

// The layout is held as a function and called in the test body, so each row names its builder.
// Json must keep insertion order, as MembersInOrder expects z, a, m.
struct TextCase {
  const char* name;
  Json doc;
  JsonLayout (*layout)();
  const char* text;
};

class JsonTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(JsonTextCases, WritesTheText) {
  EXPECT_EQ(jsonText(GetParam().doc, GetParam().layout()), GetParam().text);
}

const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Braces decide the kind of a nested value: {1, 2} becomes an array, but a list of pairs that each
// start with a string becomes an object, hence the explicit Json::array calls. The literal after
// \xff is split because a hex escape would otherwise take in the following b as another digit.
// That lone byte is not valid UTF-8 and comes out as U+FFFD, the bytes ef bf bd.
// 18446744073709551615 is 2^64 - 1, which would not survive a signed or floating-point path.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonTextCases,
    ::testing::Values(
        TextCase{"ShortestFloats", Json::array({1e8f, 2.0f, 0.1f, -0.0f, 1.17549435e-38f}), compact,
                 "[1e+08,2,0.1,-0,1.1754944e-38]"},
        TextCase{"NineDigitFloats", Json::array({1.0 / 60.0, 0.1f, 1.0}), traced,
                 "[0.0166666667,0.100000001,1]"},
        TextCase{"NonFiniteIsNull", Json::array({kNan, kInf, -kInf}), compact, "[null,null,null]"},
        TextCase{"Integers", Json::array({0, -7, 18446744073709551615ull}), compact,
                 "[0,-7,18446744073709551615]"},
        TextCase{"MembersInOrder", Json{{"z", true}, {"a", nullptr}, {"m", "x"}}, compact,
                 R"({"z":true,"a":null,"m":"x"})"},
        TextCase{"Spaced", Json{{"p", {1, 2}}, {"q", Json::object()}}, spaced,
                 R"({"p": [1, 2], "q": {}})"},
        TextCase{"Escapes", Json::array({"q\"b\\n\nt\tc\x01z/"}), compact,
                 R"(["q\"b\\n\nt\tc\u0001z/"])"},
        TextCase{"NotUtf8IsReplaced",
                 Json::array({"a\xff"
                              "b"}),
                 compact,
                 "[\"a\xef\xbf\xbd"
                 "b\"]"},
        TextCase{"EscapedKeys", Json{{"k\"", 1}}, compact, R"({"k\"":1})"},
        // Depths 0 and 1 wrap where they hold a container; depth 2 and leaf containers do not.
        TextCase{"Wrapped",
                 Json{{"n", 1},
                      {"leaf", {{"a", 1}, {"b", nullptr}}},
                      {"list", Json::array({Json{{"p", {1.5f, 2}}}, Json{{"p", Json::array()}}})}},
                 wrapped,
                 "{\n"
                 "  \"n\": 1,\n"
                 "  \"leaf\": {\"a\": 1, \"b\": null},\n"
                 "  \"list\": [\n"
                 "    {\"p\": [1.5, 2]},\n"
                 "    {\"p\": []}\n"
                 "  ]\n"
                 "}"},
        TextCase{"WrappedEmptyList", Json{{"n", 1}, {"list", Json::array()}}, wrapped,
                 "{\n  \"n\": 1,\n  \"list\": []\n}"},
        TextCase{"WrappedScalarsStayOnOneLine", Json{{"n", 1}, {"m", 2}}, wrapped,
                 R"({"n": 1, "m": 2})"}),
    CaseName());

}  // namespace
}  // namespace crowdhop::engine
