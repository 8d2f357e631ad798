// localStorage and the page's event list, through small JavaScript functions.
#include "frontend/web/web_storage.hpp"

#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// clang-format off
// The stored text, or null when there is none or the storage throws.
EM_JS(char*, crowdhop_storage_get, (const char* key), {
  try {
    const v = window.localStorage.getItem(UTF8ToString(key));
    // An absent key gives null, while a stored empty string still gets a one-byte buffer, so the
    // caller can tell the two apart.
    if (v === null) return 0;
    // The UTF-8 length leaves out the terminator, hence the extra byte: "é" takes 2 bytes, so n is
    // 3. The buffer passes to the caller, who must free it.
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  } catch (e) {
    // The flag on Module is shared with crowdhop_storage_set, so whichever call fails first prints
    // the only warning.
    if (!Module.crowdhopStorageWarned) {
      Module.crowdhopStorageWarned = true;
      console.warn("crowdhop: the browser storage cannot be used (" + e + "); progress is kept only until the page closes");
    }
    return 0;
  }
});

EM_JS(int, crowdhop_storage_set, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) {
    if (!Module.crowdhopStorageWarned) {
      Module.crowdhopStorageWarned = true;
      console.warn("crowdhop: the browser storage cannot be used (" + e + "); progress is kept only until the page closes");
    }
    return 0;
  }
});

EM_JS(void, crowdhop_page_event, (const char* json), {
  const line = UTF8ToString(json);
  const list = (window.crowdhop = window.crowdhop || {}).analytics || (window.crowdhop.analytics = []);
  list.push(JSON.parse(line));
  console.log("analytics " + line);
});
// clang-format on

namespace crowdhop::web {
namespace {

constexpr const char* kStorageKey = "crowdhop.settings";

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

void SettingsMirror::restore() {
  char* stored = crowdhop_storage_get(kStorageKey);
  if (!stored) return;
  // Remembering the restored text keeps the next sync from writing the same text back to
  // localStorage.
  last_ = stored;
  std::free(stored);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out << last_;
}

void SettingsMirror::sync() {
  std::string now;
  // While the file cannot be opened, the stored copy stays as it is, so a missing file does not
  // wipe saved progress.
  if (!readFile(path_, now) || now == last_) return;
  last_ = now;  // a storage that refuses is not asked again for the same text
  crowdhop_storage_set(kStorageKey, now.c_str());
}

void PageAnalytics::gameStarted(const std::string& level) {
  crowdhop_page_event(engine::gameStartedJson(level).c_str());
}

void PageAnalytics::gameFinished(bool levelComplete, float score, const std::string& level) {
  crowdhop_page_event(engine::gameFinishedJson(levelComplete, score, level).c_str());
}

}  // namespace crowdhop::web
