// How many bytes the heap holds right now, for tests that show a long run
// keeps its memory flat. Counted by the sanitizer's allocator when there is
// one, by glibc's malloc otherwise.
#pragma once

#include <cstddef>

namespace quotaman::testing {

std::size_t liveHeapBytes();

}  // namespace quotaman::testing
