// How fast the run produces a full report: a board of 9999 callers, every
// one of them selected, printed to a printer spool file and shown on the
// screen model page by page, the whole run driven in-process with every
// answer typed ahead and the tones not waited for. Prints records per
// second and peak memory.
//
//   build/bench/quotaman-scan-benchmark [records]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench_run.h"
#include "console/console.h"
#include "printer/posix_lpt1_printer.h"
#include "records/posix_users_file.h"
#include "run/run_driver.h"

namespace {

using namespace quotaman;

class NoDisplay : public Display {
 public:
  void present(const PcScreen&, DrawReason) override {}
};

class NoTones : public ToneOutput {
 public:
  void handOver(const Tone&) override {}
  void drain() override {}
};

class FixedClock : public Clock {
 public:
  std::tm localTime() override { return std::tm{}; }
};

long peakMemoryKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 9999;
  std::signal(SIGPIPE, SIG_IGN);  // as the program itself does
  const auto board = bench::makeBenchBoard("quotaman-bench", records);

  bench::AnsweringKeyboard keyboard;
  NoDisplay display;
  NoTones tones;
  FixedClock clock;
  Lpt1Printer printer((board / "LPT1").string());
  PosixUsersFile usersFile(board.string());
  Console console(ConsolePorts{display, keyboard, printer, tones, clock});
  printer.setBeforeWait([&console] { console.beforePrinterWait(); });  // as the program wires it
  RunDriver driver(console, usersFile);

  const auto start = std::chrono::steady_clock::now();
  const int status = driver.run().exitStatus;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printer.close();
  if (status != exitCompleted) {
    std::fprintf(stderr, "the run ended with status %d\n", status);
    return 1;
  }
  const int scanned = records < 9999 ? records : 9999;

  const auto printed = std::filesystem::file_size(board / "LPT1");
  std::printf("records scanned:   %d (all selected)\n", scanned);
  std::printf("screen pages:      %.0f\n", driver.counters().screenPage);
  std::printf("printer bytes:     %ju\n", static_cast<std::uintmax_t>(printed));
  std::printf("scan time:         %.3f s\n", seconds);
  std::printf("records per second: %.0f\n", scanned / seconds);
  std::printf("peak memory:       %ld KiB\n", peakMemoryKiB());
  std::filesystem::remove_all(board);
  return 0;
}
