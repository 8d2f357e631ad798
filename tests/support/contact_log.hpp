// A component that records every contact its object is told of.
#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/contact.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "engine/tag.hpp"

namespace crowdhop::testing {

// Records each contact with the number of the physics step it came in (read from the counter it
// is given) and where its object stood then.
class ContactLog : public engine::Component {
 public:
  struct Entry {
    long long step;
    engine::Tag otherTag;
    engine::SceneObject* other;
    engine::Vec3 position;
  };
  const long long* stepCounter = nullptr;
  std::vector<Entry> entries;

  void onContact(const engine::Contact& c) override {
    entries.push_back({stepCounter ? *stepCounter : 0, c.otherTag, c.other, object().position()});
  }
};

}  // namespace crowdhop::testing
