// The bits of a value as another type of the same size (std::bit_cast where the standard
// library has it; the compiler builtin behind it otherwise).
#pragma once

#include <type_traits>
#if __has_include(<bit>)
#include <bit>
#endif

namespace crowdhop::engine {

template <class To, class From>
constexpr To bitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

}  // namespace crowdhop::engine
