// The settings store: integers by key with a default on read, kept in a file in the data folder.
// Every write replaces the file crash-safe (temporary file, flush, rename). A damaged file gives
// the defaults and one warning; a folder that cannot be written is reported once and play goes on
// with the values held in memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace crowdhop::engine {

class Log;

class Settings {
 public:
  // An empty path keeps the settings in memory only.
  Settings(std::string filePath, Log& log);

  int32_t getInt(const std::string& key, int32_t defaultValue) const;
  void setInt(const std::string& key, int32_t value);
  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
  const std::string& filePath() const { return path_; }

 private:
  void load();
  bool save();

  std::string path_;
  Log& log_;
  std::map<std::string, int32_t> values_;
  bool warnedWrite_ = false;
};

}  // namespace crowdhop::engine
