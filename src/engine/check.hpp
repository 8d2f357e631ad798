// CROWDHOP_CHECK(condition, what): a precondition the engine's hot paths pay nothing for in a
// release build. Builds without NDEBUG (the debug and sanitizer presets) test it and stop at
// once, naming the file, the line and what was expected, so a broken caller is found where it
// breaks instead of as a corrupted crowd later.
#pragma once

#ifdef NDEBUG
#define CROWDHOP_CHECK(condition, what) static_cast<void>(0)
#else
#include <cstdio>
#include <cstdlib>
#define CROWDHOP_CHECK(condition, what)                                                            \
  ((condition) ? static_cast<void>(0)                                                              \
               : (std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", __FILE__, __LINE__, what, \
                               #condition),                                                        \
                  std::abort()))
#endif
