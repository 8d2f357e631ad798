// The settings store: integers by key with a default on read, kept in a file in the data folder.
// Every write replaces the file crash-safe and power-safe (a unique temporary file, fsync, rename,
// fsync of the folder); a symbolic link in the file's place is kept, and the file it leads to is
// the one replaced. The store holds a lock on its folder: a second copy of the game on the
// same folder reads the values but never writes, and says so once.
// A file that cannot be read is never overwritten before it has been kept beside the store under
// a name that says so; the one warning names that copy.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace crowdhop::engine {

class Log;

class Settings {
 public:
  // An empty path keeps the settings in memory only.
  Settings(std::string filePath, Log& log);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  int32_t getInt(const std::string& key, int32_t defaultValue) const;
  void setInt(const std::string& key, int32_t value);
  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
  const std::string& filePath() const { return path_; }

  // Whether a stored file was found and read as good data at start.
  bool readStoredFile() const { return readStored_; }
  // Another copy of the game holds the folder: this store never writes there.
  bool lockedOut() const { return lockedOut_; }
  // When another copy of the game holds the folder, says so now (once) instead of at the first
  // write; the engine calls it at start so the player knows before playing.
  void reportLockedOut();

 private:
  void load();
  bool save();
  void lockFolder();
  void removeLeftoverTemporaries();
  // Moves the unreadable file out of the way; returns the warning's tail.
  std::string keepDamaged();

  std::string path_;
  Log& log_;
  std::map<std::string, int32_t> values_;
  bool warnedWrite_ = false;
  bool warnedSync_ = false;
  bool readStored_ = false;
  int lockFd_ = -1;
  bool lockedOut_ = false;  // another copy holds the folder: never write
  bool blocked_ = false;    // a damaged file could not be kept aside: never overwrite it
};

// Number of bytes a settings file may have; anything larger is damage.
inline constexpr std::size_t kSettingsMaxBytes = 64 * 1024;

// The values of a settings file's text; on damage, none and `damage` says what is wrong.
struct SettingsText {
  std::map<std::string, int32_t> values;
  std::string damage;        // empty when the text is good
  bool checksummed = false;  // the text carried a matching checksum
};
SettingsText parseSettingsText(std::string_view text);

}  // namespace crowdhop::engine
