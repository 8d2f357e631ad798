// localStorage and the page's event list, through small JavaScript functions.
#include "run/web/web_storage.hpp"

#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/settings.hpp"

// clang-format off
// The stored text, or null when there is none or the storage throws.
EM_JS(char*, crowdhop_storage_get, (const char* key), {
  try {
    const v = window.localStorage.getItem(UTF8ToString(key));
    if (v === null) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  } catch (e) {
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

EM_JS(int, crowdhop_storage_remove, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, crowdhop_console_warn, (const char* text), {
  console.warn(UTF8ToString(text));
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
constexpr const char* kDamagedKey = "crowdhop.settings.damaged";

// What is wrong with stored text, as the settings store would find it; empty when it is good.
std::string damageOf(const std::string& text) {
  if (text.size() > engine::kSettingsMaxBytes)
    return "it is larger than " + std::to_string(engine::kSettingsMaxBytes) + " bytes";
  return engine::parseSettingsText(text).damage;
}

bool hasKey(const std::string& key) {
  char* v = crowdhop_storage_get(key.c_str());
  if (!v) return false;
  std::free(v);
  return true;
}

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
  last_ = stored;
  std::free(stored);
  if (const std::string damage = damageOf(last_); !damage.empty()) {
    // Kept under a key of its own before anything is stored, so the next load neither reports
    // it again nor overwrites it; the game starts from the defaults.
    std::string warning = "crowdhop: settings: the progress stored in this browser is damaged (" +
                          damage + "); using defaults";
    bool kept = false;
    for (int n = 1; n < 100 && !kept; ++n) {
      const std::string key = kDamagedKey + (n == 1 ? std::string() : "-" + std::to_string(n));
      if (hasKey(key)) continue;
      kept = crowdhop_storage_set(key.c_str(), last_.c_str()) && hasKey(key) &&
             crowdhop_storage_remove(kStorageKey);
      if (kept) warning += "; kept it in the browser's storage as " + key;
      break;
    }
    if (!kept) {
      blocked_ = true;
      warning +=
          "; could not keep a copy of it, so this page stores no progress and the "
          "stored text stays as it is";
    }
    crowdhop_console_warn(warning.c_str());
    last_.clear();
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out << last_;
}

void SettingsMirror::sync() {
  std::string now;
  if (blocked_ || !readFile(path_, now) || now == last_) return;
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
