// The pauses of the run are empty counting loops, as on the machines the
// program was first written for: they last as long as the machine needs to
// count, which today is next to nothing. The fence keeps the compiler from
// removing the loop, so the pause stays where the run has it.
#pragma once

#include <atomic>

namespace quotaman {

inline void emptyCount(int upTo) {
  for (int count = 1; count <= upTo; ++count) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
}

}  // namespace quotaman
