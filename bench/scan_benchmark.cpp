// How fast the scan produces a full report: a board of 9999 callers, every
// one of them selected, printed to a printer spool file and shown on the
// screen model page by page. Prints records per second and peak memory.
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
#include <vector>

#include "console/console.h"
#include "console/lpt1_printer.h"
#include "records/record_scanner.h"
#include "records/users_file.h"
#include "report/detail_line.h"
#include "report/printer_pager.h"
#include "report/report_trailer.h"
#include "users_maker.h"

namespace {

using namespace quotaman;

// Every page prompt is answered at once.
class EnterKeyboard : public Keyboard {
 public:
  Key waitKey() override { return Key{KeyKind::Enter, 0}; }
  bool breakPending() override { return false; }
  void discardTypeAhead() override {}
};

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
  const auto board =
      std::filesystem::temp_directory_path() / ("quotaman-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(board);

  // Every caller downloads far more than the limit of 0 allows.
  std::vector<mkusers::Caller> callers;
  for (int i = 1; i <= records; ++i) {
    callers.push_back({"CALLER " + std::to_string(i), 10, i % 500, 1, 1 + i % 90});
  }
  {
    const std::string bytes = mkusers::makeUsersFile(callers);
    std::FILE* file = std::fopen((board / "USERS").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

  EnterKeyboard keyboard;
  NoDisplay display;
  NoTones tones;
  FixedClock clock;
  Lpt1Printer printer((board / "LPT1").string());
  Console console(ConsolePorts{display, keyboard, printer, tones, clock});

  ReportSettings settings;
  settings.colorMode = true;
  settings.colorAnswer = "Y";
  settings.ratioLimit = 0;
  settings.outputMode.letter = "B";
  ReportChoice choice;
  choice.reportKind = 1;
  PageCounters counters;
  const ReportOutput output{console, settings, choice, counters};

  const auto start = std::chrono::steady_clock::now();
  PrinterPager::firstHeader(output);
  UsersFile usersFile(board.string());
  usersFile.open();
  RecordScanner scanner(console, usersFile, settings, choice,
                        [&](float number, const UserRecord& record, float ratio) {
                          DetailLine(output, number, record, ratio);
                        });
  const int scanned = scanner.run();
  ReportTrailer(output, static_cast<float>(scanned));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printer.close();

  const auto printed = std::filesystem::file_size(board / "LPT1");
  std::printf("records scanned:   %d (all selected)\n", scanned);
  std::printf("screen pages:      %.0f\n", counters.screenPage);
  std::printf("printer bytes:     %ju\n", static_cast<std::uintmax_t>(printed));
  std::printf("scan time:         %.3f s\n", seconds);
  std::printf("records per second: %.0f\n", scanned / seconds);
  std::printf("peak memory:       %ld KiB\n", peakMemoryKiB());
  std::filesystem::remove_all(board);
  return 0;
}
