// libFuzzer target: the command line parser on any arguments (split at NUL bytes). An error is
// one line, and an accepted command line holds only values in their ranges.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  const auto parsed = crowdhop::app::parseOptions(args);
  if (const auto* e = std::get_if<crowdhop::app::UsageError>(&parsed)) {
    if (e->message.find('\n') != std::string::npos || e->message.size() > 1000) __builtin_trap();
  } else {
    const auto& o = std::get<crowdhop::app::Options>(parsed);
    if (o.attempts < 1 || o.frames < 1 || !(o.attemptLimitSeconds >= 1.0) ||
        (o.level && *o.level < 1))
      __builtin_trap();
  }
  return 0;
}
