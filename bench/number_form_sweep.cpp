// Every one of the 2^32 floats through the number form and the "####" and
// "##" fields, the shorter way for whole numbers against the general
// 16-digit rounding: prints how many differ. Takes a few minutes on eight
// threads; the unit tests check a sample of the same on every build.
//
//   build/bench/quotaman-number-form-sweep [threads]
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "console/number_form.h"

int main(int argc, char** argv) {
  const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 8;
  constexpr std::uint64_t total = std::uint64_t{1} << 32;
  std::atomic<std::uint64_t> differing{0};
  std::atomic<std::uint64_t> firstDiffering{total};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (std::uint64_t bits = t; bits < total; bits += threads) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (quotaman::numberForm(value) != quotaman::generalNumberForm(value) ||
            quotaman::formattedField(4, value) != quotaman::generalFormattedField(4, value) ||
            quotaman::formattedField(2, value) != quotaman::generalFormattedField(2, value)) {
          ++differing;
          std::uint64_t first = firstDiffering.load();
          while (bits < first && !firstDiffering.compare_exchange_weak(first, bits)) {
          }
        }
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("floats compared:   %llu\n", static_cast<unsigned long long>(total));
  std::printf("texts that differ: %llu\n", static_cast<unsigned long long>(differing.load()));
  if (differing.load() != 0) {
    std::printf("first at bits:     0x%08llx\n",
                static_cast<unsigned long long>(firstDiffering.load()));
  }
  std::printf("time:              %.0f s on %u threads\n", seconds, threads);
  return differing.load() == 0 ? 0 : 1;
}
