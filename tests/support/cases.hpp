// Tables of test cases: a case type with a `name` field names its tests and prints by that name
// in failure messages, instead of a dump of its bytes.
//
//   struct Row { const char* name; int in; int want; };
//   using crowdhop::testing::PrintTo;   // beside the case type, so GoogleTest finds it
//   INSTANTIATE_TEST_SUITE_P(Rows, RowTest, ::testing::Values(Row{"Zero", 0, 0}), CaseName());
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace crowdhop::testing {

template <class T>
concept NamedCase = requires(const T& c) {
  { c.name } -> std::convertible_to<std::string_view>;
};

// The test name generator of a case table.
struct CaseName {
  template <NamedCase T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return std::string(std::string_view(info.param.name));
  }
};

// More constrained than GoogleTest's catch-all printer, so it wins wherever it is visible.
template <NamedCase T>
void PrintTo(const T& c, std::ostream* os) {
  *os << std::string_view(c.name);
}

}  // namespace crowdhop::testing
