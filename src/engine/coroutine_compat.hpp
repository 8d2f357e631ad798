// The coroutine library types in std. A standard library that ships only the experimental
// coroutine header (the one the WebAssembly toolchain has) gets them brought into std from
// there; the compiler's coroutine support is the same either way.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
