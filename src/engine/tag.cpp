// The process-wide table of tag names. It only grows, and a name maps to the same id for the
// whole run, so it carries no game state between engines.
#include "engine/tag.hpp"

#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace crowdhop::engine {
namespace {

struct TagTable {
  std::vector<std::string> names{"Untagged"};
  std::unordered_map<std::string, uint16_t> ids{{"Untagged", 0}};
};

TagTable& table() {
  static TagTable t;
  return t;
}

}  // namespace

Tag::Tag(std::string_view name) {
  TagTable& t = table();
  const std::string key(name);
  if (auto it = t.ids.find(key); it != t.ids.end()) {
    id_ = it->second;
    return;
  }
  if (t.names.size() >= 0xFFFF) throw std::length_error("too many distinct tags");
  id_ = static_cast<uint16_t>(t.names.size());
  t.names.push_back(key);
  t.ids.emplace(key, id_);
}

const std::string& Tag::name() const {
  return table().names[id_];
}

}  // namespace crowdhop::engine
