// The settings file: a header line, "key value" lines, and an end marker, so a truncated write
// is recognised as damage and never read as good data.
#include "engine/settings.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/log.hpp"

namespace crowdhop::engine {
namespace {

constexpr const char* kHeader = "crowdhop-settings 1";
constexpr const char* kEnd = "end";

bool validKey(const std::string& key) {
  if (key.empty()) return false;
  for (char c : key)
    if (c <= ' ' || c == 127) return false;
  return true;
}

}  // namespace

Settings::Settings(std::string filePath, Log& log) : path_(std::move(filePath)), log_(log) {
  load();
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

void Settings::load() {
  if (path_.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return;  // first start: nothing stored yet
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    log_.warn("settings: cannot read " + path_ + "; using defaults");
    return;
  }
  std::map<std::string, int32_t> parsed;
  std::string line;
  bool header = false, end = false, bad = false;
  while (std::getline(in, line)) {
    if (!header) {
      header = line == kHeader;
      if (!header) bad = true;
      if (bad) break;
      continue;
    }
    if (line == kEnd) {
      end = true;
      break;
    }
    const auto space = line.find(' ');
    if (space == std::string::npos || space == 0) {
      bad = true;
      break;
    }
    const std::string key = line.substr(0, space);
    int32_t value = 0;
    const char* first = line.data() + space + 1;
    const char* last = line.data() + line.size();
    auto [ptr, err] = std::from_chars(first, last, value);
    if (err != std::errc() || ptr != last || first == last) {
      bad = true;
      break;
    }
    parsed[key] = value;
  }
  if (bad || !header || !end) {
    log_.warn("settings: " + path_ + " is damaged; using defaults");
    return;
  }
  values_ = std::move(parsed);
}

bool Settings::save() {
  if (path_.empty()) return true;
  std::ostringstream out;
  out << kHeader << '\n';
  for (const auto& [k, v] : values_) out << k << ' ' << v << '\n';
  out << kEnd << '\n';
  const std::string data = out.str();
  const std::string tmp = path_ + ".tmp";

  auto fail = [&](const std::string& what) {
    if (!warnedWrite_)
      log_.warn("settings: cannot write " + path_ + " (" + what + "); progress is kept only for this run");
    warnedWrite_ = true;
    std::remove(tmp.c_str());
    return false;
  };
  std::error_code ec;
  const auto parent = std::filesystem::path(path_).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return fail(std::strerror(errno));
  const bool wrote = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  const bool flushed = std::fflush(f) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!wrote || !flushed || !closed) return fail("write failed");
  std::filesystem::rename(tmp, path_, ec);
  if (ec) return fail(ec.message());
  warnedWrite_ = false;
  return true;
}

}  // namespace crowdhop::engine
