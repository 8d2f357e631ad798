// The settings file: a header line, "key value" lines, a checksum line and an end marker, so a
// truncated write or a flipped byte is recognised as damage and never read as good data. Files
// of the first format (no checksum) are still read; every write uses the current one.
#include "engine/settings.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/checksum.hpp"
#include "engine/file_read.hpp"
#include "engine/log.hpp"
#include "engine/text_limit.hpp"

namespace crowdhop::engine {
namespace {

constexpr std::string_view kHeaderV1 = "crowdhop-settings 1";
constexpr std::string_view kHeaderV2 = "crowdhop-settings 2";
constexpr std::string_view kChecksum = "checksum ";
constexpr std::string_view kEnd = "end";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool validKey(std::string_view key) {
  // The file's own words cannot be keys: a line "checksum ..." or "end" means the format.
  if (key.empty() || key == "checksum" || key == kEnd) return false;
  for (char c : key)
    if (c <= ' ' || c == 127) return false;
  return true;
}

using Parsed = SettingsText;

// The checksum as written, in either case (an editor or another tool may write it in capitals).
bool sameHex(std::string_view written, std::string_view lower) {
  if (written.size() != lower.size()) return false;
  for (size_t i = 0; i < written.size(); ++i) {
    const char c =
        written[i] >= 'A' && written[i] <= 'F' ? static_cast<char>(written[i] + 32) : written[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// Lines without their line ends; CRLF line ends and a byte-order mark are accepted.
std::vector<std::string_view> splitLines(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace

SettingsText parseSettingsText(std::string_view text) {
  Parsed p;
  const auto lines = splitLines(text);
  if (lines.empty()) return Parsed{{}, "it is empty"};
  const bool v2 = lines[0] == kHeaderV2;
  if (!v2 && lines[0] != kHeaderV1) return Parsed{{}, "its first line is not a settings header"};
  std::string canonical = std::string(lines[0]) + "\n";
  bool checked = !v2;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string where = "line " + std::to_string(i + 1);
    if (line == kEnd) {
      if (!checked) return Parsed{{}, "it has no checksum"};
      p.checksummed = v2;
      return p;
    }
    if (checked && v2) return Parsed{{}, where + " follows the checksum"};
    if (v2 && line.substr(0, kChecksum.size()) == kChecksum) {
      if (!sameHex(line.substr(kChecksum.size()), hex8(crc32(canonical))))
        return Parsed{{}, "its checksum does not match"};
      checked = true;
      continue;
    }
    const auto space = line.find(' ');
    if (space == std::string_view::npos || space == 0)
      return Parsed{{}, where + " is not \"key value\""};
    int32_t value = 0;
    const char* first = line.data() + space + 1;
    const char* last = line.data() + line.size();
    auto [ptr, err] = std::from_chars(first, last, value);
    if (err != std::errc() || ptr != last || first == last)
      return Parsed{{}, where + " has no whole number of 32 bits"};
    // A key that could not be written back (an old file's "checksum" line) is left out.
    if (validKey(line.substr(0, space))) p.values[std::string(line.substr(0, space))] = value;
    canonical += std::string(line) + "\n";
  }
  return Parsed{{}, "it has no end line"};
}

namespace {

bool fsyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync folders
  ::close(fd);
  return ok;
}

std::string folderOf(const std::string& path) {
  const auto parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::string shown(const std::string& path) {
  return pathForMessage(path);
}

// The file a save replaces: the store's own path, or, when that is a symbolic link, the file the
// link leads to. The player made the link to keep their progress somewhere of their choosing;
// replacing it with a file would quietly part their progress from where they keep it. None for
// a loop of links.
std::optional<std::string> fileBehindLinks(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(at, ec);
    if (ec) return at;
    at = target.is_absolute() ? target.string()
                              : (std::filesystem::path(at).parent_path() / target).string();
  }
  return std::nullopt;
}

}  // namespace

Settings::Settings(std::string filePath, Log& log) : path_(std::move(filePath)), log_(log) {
  if (path_.empty()) return;
  lockFolder();
  load();
}

Settings::~Settings() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

int32_t Settings::getInt(const std::string& key, int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void Settings::setInt(const std::string& key, int32_t value) {
  if (!validKey(key)) {
    log_.warn("settings: key \"" + key + "\" has spaces or control characters; not stored");
    return;
  }
  values_[key] = value;
  save();
}

void Settings::lockFolder() {
  if (lockFd_ >= 0 || lockedOut_) return;
  const int fd = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // no folder yet: locked when the first write creates it
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    if (errno == EWOULDBLOCK) lockedOut_ = true;
    return;
  }
  lockFd_ = fd;
  removeLeftoverTemporaries();
}

// Temporaries of a copy that died while saving (beside the file a link leads to, if it is one);
// only the lock holder may remove them.
void Settings::removeLeftoverTemporaries() {
  const std::string target = fileBehindLinks(path_).value_or(path_);
  const std::filesystem::path file(target);
  const std::string stem = file.filename().string() + ".tmp";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folderOf(target), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == stem || name.rfind(stem + ".", 0) == 0) {
      std::error_code rm;
      std::filesystem::remove(it->path(), rm);
    }
  }
}

std::string Settings::keepDamaged() {
  if (path_.empty()) return "";
  if (lockedOut_) return "; another copy of the game is using the folder, so it is left as it is";
  for (int n = 1; n < 100; ++n) {
    const std::string target = path_ + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
    if (::link(path_.c_str(), target.c_str()) == 0) {
      ::unlink(path_.c_str());
      fsyncFolder(folderOf(path_));
      return "; kept it as " + shown(target);
    }
    if (errno == EEXIST) continue;
    // No hard links on this file system: a rename to a free name does the same.
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 && errno == ENOENT &&
        std::rename(path_.c_str(), target.c_str()) == 0) {
      fsyncFolder(folderOf(path_));
      return "; kept it as " + shown(target);
    }
    break;
  }
  blocked_ = true;
  return "; could not keep a copy of it, so this run's progress is not stored and the file stays "
         "as it is";
}

void Settings::load() {
  const FileRead r = readRegularFile(path_, kSettingsMaxBytes);
  using S = FileRead::Status;
  if (r.status == S::missing) return;  // first start: nothing stored yet
  if (r.status == S::folder || r.status == S::notRegular) {
    log_.warn("settings: " + shown(path_) + " " + describeFailure(r, kSettingsMaxBytes) +
              "; using defaults");
    return;
  }
  std::string damage;
  if (r.status != S::ok) {
    damage = describeFailure(r, kSettingsMaxBytes);
  } else {
    SettingsText p = parseSettingsText(r.text);
    if (p.damage.empty()) {
      values_ = std::move(p.values);
      readStored_ = true;
      return;
    }
    damage = "is damaged (" + p.damage + ")";
  }
  log_.warn("settings: " + shown(path_) + " " + damage + "; using defaults" + keepDamaged());
}

void Settings::reportLockedOut() {
  if (!lockedOut_ || warnedWrite_) return;
  log_.warn("settings: another copy of the game is using " + shown(folderOf(path_)) +
            "; this copy plays on without writing anything there");
  warnedWrite_ = true;
}

bool Settings::save() {
  if (path_.empty()) return true;
  auto fail = [&](const std::string& what) {
    if (!warnedWrite_)
      log_.warn("settings: cannot write " + shown(path_) + " (" + what +
                "); progress is kept only for this run");
    warnedWrite_ = true;
    return false;
  };
  if (blocked_) return fail("it could not be read and is kept as it is");
  const std::string folder = folderOf(path_);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  lockFolder();
  if (lockedOut_) return fail("another copy of the game is using " + shown(folder));
  const std::optional<std::string> target = fileBehindLinks(path_);
  if (!target) return fail("it is a loop of symbolic links");
  const std::string targetFolder = folderOf(*target);

  std::string data = std::string(kHeaderV2) + "\n";
  for (const auto& [k, v] : values_) data += k + " " + std::to_string(v) + "\n";
  data += std::string(kChecksum) + hex8(crc32(data)) + "\n" + std::string(kEnd) + "\n";

  std::string tmp = *target + ".tmp.XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  auto failAndRemove = [&](const std::string& what) {
    ::unlink(tmp.c_str());
    return fail(what);
  };
  ::fchmod(fd, 0644);
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int e = errno;
      ::close(fd);
      return failAndRemove(std::strerror(e));
    }
    done += static_cast<size_t>(n);
  }
  // The contents reach the disk before the name does, so a power cut leaves the old or the new.
  if (::fsync(fd) != 0) {
    const int e = errno;
    ::close(fd);
    return failAndRemove(std::strerror(e));
  }
  if (::close(fd) != 0) return failAndRemove(std::strerror(errno));
  if (std::rename(tmp.c_str(), target->c_str()) != 0) return failAndRemove(std::strerror(errno));
  warnedWrite_ = false;
  if (!fsyncFolder(targetFolder) && !warnedSync_) {
    // The new file has its name: the next start reads it. Only the folder's entry may not have
    // reached the disk yet.
    log_.warn("settings: stored " + shown(*target) + ", but its folder could not be synced; a " +
              "power cut before the system writes it out could bring back the previous file");
    warnedSync_ = true;
  }
  return true;
}

}  // namespace crowdhop::engine
