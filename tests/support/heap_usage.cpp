#include "support/heap_usage.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUOTAMAN_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUOTAMAN_SANITIZER_HEAP 1
#endif
#endif

#ifdef QUOTAMAN_SANITIZER_HEAP
// Every sanitizer's allocator answers this; g++ ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace quotaman::testing {

std::size_t liveHeapBytes() {
#ifdef QUOTAMAN_SANITIZER_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  // Bytes in chunks handed out, from the arenas and from separate mappings.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

}  // namespace quotaman::testing
