// libFuzzer target: the progress store's reader on any text. Damage keeps no value, and what it
// accepts, written in the current format, reads back as the same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/checksum.hpp"
#include "engine/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace crowdhop::engine;
  if (size > kSettingsMaxBytes) return -1;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SettingsText parsed = parseSettingsText(text);
  if (!parsed.damage.empty()) {
    if (!parsed.values.empty()) __builtin_trap();
    return 0;
  }
  std::string again = "crowdhop-settings 2\n";
  for (const auto& [k, v] : parsed.values) again += k + " " + std::to_string(v) + "\n";
  again += "checksum " + hex8(crc32(again)) + "\nend\n";
  const SettingsText back = parseSettingsText(again);
  if (!back.damage.empty() || back.values != parsed.values) __builtin_trap();
  return 0;
}
