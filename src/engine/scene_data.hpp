// Scene data: values a scene is built from (speeds, volumes, sizes...), read from a TOML file
// against a schema. The schema gives every key its type, its default, an optional range and a
// comment, so a typo or a bad value in the file is reported on one line at start-up instead of
// silently changing what the scene does. The schema is the caller's; nothing here knows which
// keys a game has.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/math.hpp"

namespace crowdhop::engine {

// A key's value: its type is the type of the key's default.
using SceneValue = std::variant<bool, int32_t, float, Vec2, Vec3, std::string>;

struct KeyInfo {
  // Dotted path, e.g. "player.speed"; every segment is a bare TOML key (letters, digits, _ and -).
  std::string key;
  SceneValue defaultValue;
  // Inclusive bounds for int and float keys, applied to every component of vectors.
  std::optional<double> min, max;
  std::string comment;
  // For vectors: bounds of single components, narrower than min and max (a direction that must
  // point straight down has x and z 0). Empty applies min and max to every component.
  std::vector<std::pair<double, double>> componentRanges = {};
};

class SceneDataSchema {
 public:
  // Throws std::logic_error for a malformed path, a duplicate, a key that is also used as a
  // table, a range on a bool/string key, or a default outside its own range or non-finite.
  SceneDataSchema& add(KeyInfo info);
  const KeyInfo* find(std::string_view key) const;
  const std::vector<KeyInfo>& keys() const { return keys_; }

 private:
  std::vector<KeyInfo> keys_;
  std::map<std::string, std::size_t, std::less<>> index_;
};

// Values after a load: every key of the schema is present (defaults filled in).
class SceneData {
 public:
  static SceneData defaults(const SceneDataSchema& schema);

  // These throw std::logic_error naming the key when it is not in the schema or has another
  // type: that is a bug in the caller, not in the data file.
  bool getBool(std::string_view key) const;
  int32_t getInt(std::string_view key) const;
  float getFloat(std::string_view key) const;
  Vec2 getVec2(std::string_view key) const;
  Vec3 getVec3(std::string_view key) const;
  const std::string& getString(std::string_view key) const;
  // Eight hex digits over every key and value: equal for files that load the same values,
  // whatever their comments, order or spelling of numbers.
  std::string digest() const;

 private:
  friend class SceneDataBuilder;
  SceneData() = default;
  const SceneValue& value(std::string_view key) const;

  std::map<std::string, SceneValue, std::less<>> values_;
};

// One line without a newline: "FILE:LINE: KEY: what is wrong" (or "FILE:LINE: syntax error: ..."
// and "FILE: cannot read: ...").
struct SceneDataError {
  std::string message;
};

// A scene data file larger than this is refused (a game's is a few kilobytes).
inline constexpr std::size_t kSceneDataMaxBytes = 1024 * 1024;

// Reads only a regular file of at most kSceneDataMaxBytes (a FIFO or a device is refused at
// once, without blocking).
std::variant<SceneData, SceneDataError> loadSceneData(const std::string& path,
                                                      const SceneDataSchema& schema);
std::variant<SceneData, SceneDataError> parseSceneData(std::string_view text,
                                                       std::string_view sourceName,
                                                       const SceneDataSchema& schema);

// A complete TOML document with every key at its default and its comment above it, grouped by
// table. Parsing it back with the same schema gives exactly the defaults.
std::string renderSceneData(const SceneDataSchema& schema);

}  // namespace crowdhop::engine
