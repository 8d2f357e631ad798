// Object tags as small interned ids: comparing and setting a tag is an integer operation, which
// matters when a whole crowd is re-tagged every physics step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace crowdhop::engine {

class Tag {
 public:
  // The default tag is "Untagged".
  constexpr Tag() = default;
  // Interns the name; the same name always gives the same tag in one run of the program.
  explicit Tag(std::string_view name);

  const std::string& name() const;
  constexpr uint16_t id() const { return id_; }
  friend constexpr bool operator==(Tag a, Tag b) = default;

 private:
  uint16_t id_ = 0;
};

}  // namespace crowdhop::engine
