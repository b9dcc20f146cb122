// How many bytes the terminal frames of a full report take: a board of 9999
// callers, every one of them selected, shown on the screen and printed to a
// printer spool file, the whole run driven in-process with every answer
// typed ahead. The screens the console presents are encoded by the terminal
// frame builder at four paces:
//
//   key waits     a frame each time the program waits for a key: one a
//                 page;
//   keys, tones   a frame at each key wait and before each tone: the pace
//                 of a display that draws only when something visible waits,
//                 the tones catching pages half drawn;
//   every wait    a frame each time the console asks for one at once (key
//                 waits, tones, and before each line goes to the printer);
//   every change  a frame for every screen the console presents that differs
//                 from the last: the finest pace there is.
//
// Prints the frames and bytes of each, which depend only on the program,
// and the time taken to build them, which depends on the machine too. With
// a file name, the frames at key waits are also written there as the run
// counter's log (run_counter.cpp), for bench/screen_cost.py to price:
//
//   build/bench/quotaman-frame-benchmark [records [log]]
//   python3 bench/screen_cost.py log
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
#include "terminal/terminal_frame.h"

namespace {

using namespace quotaman;

// One way of pacing the frames: the builder and what it has sent.
struct Pace {
  TerminalFrame frame;
  std::uint64_t drawnRevision = 0;
  bool drawnAny = false;
  long frames = 0;
  long bytes = 0;
  double seconds = 0;  // building the frames
  std::string log;     // the frames as the run counter logs them, when asked
  bool logging = false;

  void draw(const PcScreen& screen) {
    if (drawnAny && screen.revision() == drawnRevision) {
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string sent = frame.update(screen);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    drawnAny = true;
    drawnRevision = screen.revision();
    count(sent);
  }
  void finish(const PcScreen& screen) { count(frame.finish(screen)); }

  void count(const std::string& sent) {
    if (sent.empty()) {
      return;
    }
    ++frames;
    bytes += static_cast<long>(sent.size());
    if (logging) {
      // A record: the byte count, 0, a time (none here), the bytes.
      const std::uint32_t head[4] = {static_cast<std::uint32_t>(sent.size()), 0, 0, 0};
      log.append(reinterpret_cast<const char*>(head), sizeof head);
      log += sent;
    }
  }
};

// The paces, and the console whose screen the keyboard and the tones draw.
struct Paces {
  const Console* console = nullptr;  // set once the console stands
  Pace keyWaits;
  Pace keysAndTones;
  Pace everyWait;
  Pace everyChange;
};

// The benchmarks' answers, with the paces that draw at key waits drawing
// first.
class DrawingKeyboard : public bench::AnsweringKeyboard {
 public:
  explicit DrawingKeyboard(Paces& paces) : paces_(paces) {}

  Key waitKey() override {
    paces_.keyWaits.draw(paces_.console->screen());
    paces_.keysAndTones.draw(paces_.console->screen());
    return bench::AnsweringKeyboard::waitKey();
  }

 private:
  Paces& paces_;
};

class EncodingDisplay : public Display {
 public:
  explicit EncodingDisplay(Paces& paces) : paces_(paces) {}

  void present(const PcScreen& screen, DrawReason reason) override {
    if (reason == DrawReason::Wait) {
      paces_.everyWait.draw(screen);
    }
    paces_.everyChange.draw(screen);
  }

 private:
  Paces& paces_;
};

// Plays nothing and waits for nothing; a tone is a moment to draw.
class DrawingTones : public ToneOutput {
 public:
  explicit DrawingTones(Paces& paces) : paces_(paces) {}

  void handOver(const Tone&) override { paces_.keysAndTones.draw(paces_.console->screen()); }
  void drain() override {}

 private:
  Paces& paces_;
};

class FixedClock : public Clock {
 public:
  std::tm localTime() override { return std::tm{}; }
};

// The run counter's log: a header of 4096 bytes (its mark, then 64-bit
// fields, of which the first two are whether it is complete and the bytes
// of the records), then the records.
bool writeLog(const char* path, const std::string& records) {
  std::string header(4096, '\0');
  header.replace(0, 8, "QMBENCH1");
  const std::uint64_t fields[2] = {1, records.size()};
  header.replace(8, sizeof fields, reinterpret_cast<const char*>(fields), sizeof fields);
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
                       std::fwrite(records.data(), 1, records.size(), file) == records.size();
  return std::fclose(file) == 0 && written;
}

void report(const char* name, const Pace& pace) {
  std::printf("%-13s %6ld frames %9ld bytes %5.0f bytes %5.1f us a frame\n", name, pace.frames,
              pace.bytes, pace.frames > 0 ? static_cast<double>(pace.bytes) / pace.frames : 0.0,
              pace.frames > 0 ? pace.seconds * 1e6 / pace.frames : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 9999;
  std::signal(SIGPIPE, SIG_IGN);  // as the program itself does
  const auto board = bench::makeBenchBoard("quotaman-frames", records);

  Paces paces;
  EncodingDisplay display(paces);
  DrawingTones tones(paces);
  DrawingKeyboard keyboard(paces);
  FixedClock clock;
  Lpt1Printer printer((board / "LPT1").string());
  PosixUsersFile usersFile(board.string());
  Console console(ConsolePorts{display, keyboard, printer, tones, clock});
  printer.setBeforeWait([&console] { console.beforePrinterWait(); });  // as the program wires it
  paces.console = &console;
  const char* logPath = argc > 2 ? argv[2] : nullptr;
  paces.keyWaits.logging = logPath != nullptr;

  RunDriver driver(console, usersFile);

  const int status = driver.run().exitStatus;
  printer.close();
  std::filesystem::remove_all(board);
  if (status != exitCompleted) {
    std::fprintf(stderr, "the run ended with status %d\n", status);
    return 1;
  }
  for (Pace* pace : {&paces.keyWaits, &paces.keysAndTones, &paces.everyWait, &paces.everyChange}) {
    pace->finish(console.screen());
  }

  std::printf("records:       %d, all selected, screen and printer\n", records);
  std::printf("screen pages:  %.0f\n", driver.counters().screenPage);
  if (logPath != nullptr && !writeLog(logPath, paces.keyWaits.log)) {
    std::fprintf(stderr, "cannot write %s\n", logPath);
    return 1;
  }
  report("key waits", paces.keyWaits);
  report("keys, tones", paces.keysAndTones);
  report("every wait", paces.everyWait);
  report("every change", paces.everyChange);
  return 0;
}
