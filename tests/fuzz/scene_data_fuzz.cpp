// libFuzzer target: the designer data loader on any text, against the game's own schema.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/scene_data.hpp"
#include "scenes/designer_values.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > crowdhop::engine::kSceneDataMaxBytes) return -1;  // the loader refuses these unread
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto result =
      crowdhop::engine::parseSceneData(text, "fuzz.toml", crowdhop::scenes::designerSchema());
  if (auto* e = std::get_if<crowdhop::engine::SceneDataError>(&result)) {
    // Every error is one line.
    if (e->message.find('\n') != std::string::npos) __builtin_trap();
  } else {
    crowdhop::scenes::designerValues(std::get<crowdhop::engine::SceneData>(result));
  }
  return 0;
}
