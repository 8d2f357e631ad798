// The command line's numbers: every option reads them the same way.
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cases.hpp"

namespace crowdhop::app {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

// One option with its number as typed, and whether the parser should take it. The text goes in
// unchanged, so spaces inside the quotes count.
struct NumberCase {
  const char* name;
  std::vector<std::string> args;
  bool accepted;
};

class OptionNumbers : public ::testing::TestWithParam<NumberCase> {};

// parseOptions returns a variant, and holding Options means the command line was accepted. Only
// that is compared: neither the parsed value nor the wording of an error is checked here.
TEST_P(OptionNumbers, AreReadAsPlainDecimals) {
  const auto parsed = parseOptions(GetParam().args);
  EXPECT_EQ(std::holds_alternative<Options>(parsed), GetParam().accepted);
}

// Most refused forms are ones the C library's strtod would take, at least in part: it skips the
// space in " 5", reads "0x10" as 16 and "1e3" as 1000, and stops after 1.2 in "1.2.3". A switch to
// such a function shows up here. A fraction is fine for the limit but not for a seed, and
// SeedLargest is 2^64 - 1, the top of an unsigned 64-bit integer, which a signed type or a double
// could not hold exactly.
INSTANTIATE_TEST_SUITE_P(
    Numbers, OptionNumbers,
    ::testing::Values(NumberCase{"LimitWhole", {"--attempt-limit", "600"}, true},
                      NumberCase{"LimitFraction", {"--attempt-limit", "2.5"}, true},
                      NumberCase{"LimitLeadingSpace", {"--attempt-limit", " 5"}, false},
                      NumberCase{"LimitTrailingSpace", {"--attempt-limit", "5 "}, false},
                      NumberCase{"LimitHex", {"--attempt-limit", "0x10"}, false},
                      NumberCase{"LimitPlus", {"--attempt-limit", "+5"}, false},
                      NumberCase{"LimitExponent", {"--attempt-limit", "1e3"}, false},
                      NumberCase{"LimitTwoPoints", {"--attempt-limit", "1.2.3"}, false},
                      NumberCase{"LimitBarePoint", {"--attempt-limit", ".5"}, false},
                      NumberCase{"SeedHex", {"--seed", "0x10"}, false},
                      NumberCase{"SeedFraction", {"--seed", "1.5"}, false},
                      NumberCase{"SeedLargest", {"--seed", "18446744073709551615"}, true},
                      NumberCase{"AttemptsSpace", {"--attempts", " 2"}, false},
                      NumberCase{"FramesPlus", {"--frames", "+3"}, false}),
    CaseName());

}  // namespace
}  // namespace crowdhop::app
