// libFuzzer target: the replay reader on any text. An accepted replay holds only frame times a
// frontend runs, and writes back to text that reads as the same frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/replay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = crowdhop::app::parseReplay(text);
  if (const auto* e = std::get_if<std::string>(&parsed)) {
    if (e->find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  const auto& r = std::get<crowdhop::app::Replay>(parsed);
  std::string again = crowdhop::app::replayHeaderText(r.header);
  for (const auto& run : r.runs) {
    // Only what a frontend can run, in runs one repeat line can write back.
    if (!(run.frame.seconds >= 0.0 && run.frame.seconds <= crowdhop::app::kReplayMaxFrameSeconds) ||
        run.count < 1 || run.count - 1 > crowdhop::app::kReplayMaxRepeat)
      __builtin_trap();
    again += crowdhop::app::replayFrameText(run.frame);
    if (run.count > 1) again += "x " + std::to_string(run.count - 1) + "\n";
  }
  again += "end\n";
  auto back = crowdhop::app::parseReplay(again);
  const auto* r2 = std::get_if<crowdhop::app::Replay>(&back);
  if (!r2 || r2->runs.size() != r.runs.size() || r2->frameCount() != r.frameCount())
    __builtin_trap();
  for (size_t i = 0; i < r.runs.size(); ++i)
    if (crowdhop::app::replayFrameText(r2->runs[i].frame) !=
        crowdhop::app::replayFrameText(r.runs[i].frame))
      __builtin_trap();
  return 0;
}
