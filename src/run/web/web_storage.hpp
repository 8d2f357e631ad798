// Progress and settings kept in the browser. The engine's settings store writes its file in the
// page's in-memory file system; this mirrors that file into localStorage after every frame in
// which it changed, and puts it back before the engine starts, so progress survives a reload
// whatever the store writes. A storage that throws (private mode, a full quota) costs one
// console warning, and the game plays on from what is in memory (level 1 on a first load).
// Stored text that is damaged is moved to a key of its own (crowdhop.settings.damaged, then -2,
// -3...) before the game starts, with one warning that says so, so it is reported once and
// never overwritten; if it cannot be moved, nothing is stored over it.
#pragma once

#include <string>

#include "engine/analytics.hpp"

namespace crowdhop::web {

class SettingsMirror {
 public:
  explicit SettingsMirror(std::string filePath) : path_(std::move(filePath)) {}
  // Writes the stored copy, if any and good, to the file; call before the engine reads its
  // settings.
  void restore();
  // Stores the file when it differs from what was last stored.
  void sync();

 private:
  std::string path_;
  std::string last_;
  bool blocked_ = false;  // damaged text that could not be moved: never store over it
};

// Analytics events as JSON lines in the console and in a list the page keeps
// (`crowdhop.analytics`), which tests read.
class PageAnalytics final : public engine::AnalyticsKit {
 public:
  void gameStarted(const std::string& level) override;
  void gameFinished(bool levelComplete, float score, const std::string& level) override;
};

}  // namespace crowdhop::web
