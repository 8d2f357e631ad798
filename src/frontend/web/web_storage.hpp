// Progress and settings kept in the browser. The engine's settings store writes its file in the
// page's in-memory file system; this mirrors that file into localStorage after every frame in
// which it changed, and puts it back before the engine starts, so progress survives a reload
// whatever the store writes. A storage that throws (private mode, a full quota) costs one
// console warning, and the game plays on from what is in memory (level 1 on a first load).
#pragma once

#include <string>

#include "engine/analytics.hpp"

namespace crowdhop::web {

class SettingsMirror {
 public:
  explicit SettingsMirror(std::string filePath) : path_(std::move(filePath)) {}
  // Writes the stored copy, if any, to the file; call before the engine reads its settings.
  void restore();
  // Stores the file when it differs from what was last stored.
  void sync();

 private:
  std::string path_;
  std::string last_;
};

// Analytics events as JSON lines in the console and in a list the page keeps
// (`crowdhop.analytics`), which tests read.
class PageAnalytics final : public engine::AnalyticsKit {
 public:
  void gameStarted(const std::string& level) override;
  void gameFinished(bool levelComplete, float score, const std::string& level) override;
};

}  // namespace crowdhop::web
