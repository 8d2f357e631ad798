// Log channels.
#include "engine/log.hpp"

#include <cstdio>

namespace crowdhop::engine {

// Sends each text to its channel's sink and, while capture is on, keeps a copy even if the sink is
// null.
Log::Log()
    : lineSink_([](std::string_view t) {
        std::fwrite(t.data(), 1, t.size(), stdout);
        std::fputc('\n', stdout);
        // Flushed after each line, so a program reading the output sees it at once.
        std::fflush(stdout);
      }),
      warnSink_([](std::string_view t) {
        std::fwrite(t.data(), 1, t.size(), stderr);
        std::fputc('\n', stderr);
      }) {}

void Log::line(std::string_view text) {
  if (capture_) lines_.emplace_back(text);
  if (lineSink_) lineSink_(text);
}

void Log::warn(std::string_view text) {
  if (capture_) warnings_.emplace_back(text);
  if (warnSink_) warnSink_(text);
}

}  // namespace crowdhop::engine
