// Defines CROWDHOP_ASAN when the address sanitizer is on (GCC's and Clang's ways of saying so),
// for the engine's own allocators, which then hand the sanitizer what it needs to see.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define CROWDHOP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CROWDHOP_ASAN 1
#endif
#endif
