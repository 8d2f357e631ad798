// An engine and a log that print nothing, for tests that read what was said instead.
#pragma once

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace crowdhop::testing {

// A log whose lines and warnings go nowhere but into its own captured lists.
inline engine::Log quietLog() {
  engine::Log log;
  log.setLineSink(nullptr);
  log.setWarnSink(nullptr);
  log.capture(true);
  return log;
}

// An engine configuration whose log prints nothing; the rest is the engine's default.
inline engine::EngineConfig quietConfig() {
  engine::EngineConfig config;
  config.quietLog = true;
  return config;
}

}  // namespace crowdhop::testing
