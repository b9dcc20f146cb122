// Test adapters for the console's interfaces: a keyboard that plays a script
// and fails the test when the script runs out, a printer that captures its
// bytes and can be told to fail, a tone generator on a virtual clock, a
// fixed clock and a display that only counts frames.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/devices.h"

namespace quotaman::testing {

class ScriptedKeyboard : public Keyboard {
 public:
  // Queues the characters of `text` as typed keys, then Enter.
  ScriptedKeyboard& typeLine(std::string_view text);
  ScriptedKeyboard& type(std::string_view text);  // no Enter
  ScriptedKeyboard& press(Key key);
  ScriptedKeyboard& press(KeyKind kind) { return press(Key{kind, 0}); }
  // Ctrl-Break noted when the script reaches this point (at a key wait).
  ScriptedKeyboard& pressBreak() { return press(KeyKind::Break); }
  // The keys end here, as a file of keys ends: this wait and every later
  // one get KeyKind::InputEnd.
  ScriptedKeyboard& endInput() { return press(KeyKind::InputEnd); }
  // Ctrl-Break noted right now, as if pressed while the program prints.
  void noteBreak() { breakPending_ = true; }
  // When the script runs out the keyboard reports a Break so that the run
  // ends; with failWhenExhausted (the default) the test also fails.
  void setFailWhenExhausted(bool fail) { failWhenExhausted_ = fail; }

  Key waitKey() override;
  bool breakPending() override { return breakPending_; }
  void discardTypeAhead() override;

  std::size_t keysLeft() const { return keys_.size(); }
  int waits() const { return waits_; }

 private:
  std::deque<Key> keys_;
  bool breakPending_ = false;
  bool inputEnded_ = false;
  bool failWhenExhausted_ = true;
  int waits_ = 0;
};

class CapturePrinter : public PrinterPort {
 public:
  PrinterResult send(std::span<const std::uint8_t> bytes) override;
  void close() override { ++closes_; }
  // Called before every busy send's wait, as by a real port.
  void setBeforeWait(std::function<void()> beforeWait) { beforeWait_ = std::move(beforeWait); }

  // The printer fails with `status` at the byte that would make the total
  // exceed `bytesBeforeFailure`; the result carries `detail`.
  void failAfter(std::size_t bytesBeforeFailure, PrinterStatus status, std::string detail = {});
  // A busy printer: every send first waits, after calling the before-wait
  // hook as a real port does.
  void setBusy(bool busy) { busy_ = busy; }
  // Called after every send with the number of bytes printed so far.
  void setAfterSend(std::function<void(std::size_t)> afterSend) {
    afterSend_ = std::move(afterSend);
  }

  const std::string& bytes() const { return bytes_; }
  int sends() const { return sends_; }
  int closes() const { return closes_; }

 private:
  std::string bytes_;
  std::optional<std::size_t> failAt_;
  std::function<void(std::size_t)> afterSend_;
  std::function<void()> beforeWait_;
  bool busy_ = false;
  PrinterStatus failStatus_ = PrinterStatus::Ready;
  std::string failDetail_;
  int sends_ = 0;
  int closes_ = 0;
};

// Tones on a virtual clock: handing over with 32 tones waiting advances the
// clock to the end of the playing tone, as the real generator would wait.
class FakeToneOutput : public ToneOutput {
 public:
  void handOver(const Tone& tone) override;
  void drain() override;

  // Advances virtual time by that many 1/32-tick units (the program working).
  void elapse(double units);

  const std::vector<Tone>& tones() const { return tones_; }
  double nowUnits() const { return now_; }
  int fullQueueWaits() const { return fullQueueWaits_; }
  int drains() const { return drains_; }
  int waitingAt(double units) const;  // tones not yet started at that time

 private:
  std::vector<Tone> tones_;
  std::vector<double> startUnits_;
  double now_ = 0;
  double queueEnd_ = 0;  // when the last queued tone ends
  int fullQueueWaits_ = 0;
  int drains_ = 0;
};

class FixedClock : public Clock {
 public:
  FixedClock();  // 12-31-1999 23:59:58
  std::tm localTime() override { return now_; }
  void set(int year, int month, int day, int hour, int minute, int second);

 private:
  std::tm now_{};
};

// Counts frames and keeps a copy of the screen at every wait where it had
// changed: the screens the sysop sees while the program waits for a key.
class CountingDisplay : public Display {
 public:
  void present(const PcScreen& screen, DrawReason reason) override;
  int waits() const { return waits_; }
  const std::vector<PcScreen>& waitScreens() const { return waitScreens_; }
  // The last screen shown at a wait whose text holds `text`, if any.
  const PcScreen* lastWaitScreenWith(std::string_view text) const;

 private:
  int waits_ = 0;
  int outputs_ = 0;
  std::uint64_t lastRevision_ = ~std::uint64_t{0};
  std::vector<PcScreen> waitScreens_;
};

// The console wired to all the fakes above, the printer's hook before a
// wait included, as the program wires it.
struct ConsoleRig {
  ConsoleRig() {
    printer.setBeforeWait([this] { console.beforePrinterWait(); });
  }
  ConsoleRig(const ConsoleRig&) = delete;
  ConsoleRig& operator=(const ConsoleRig&) = delete;

  ScriptedKeyboard keyboard;
  CapturePrinter printer;
  FakeToneOutput tones;
  FixedClock clock;
  CountingDisplay display;
  Console console{ConsolePorts{display, keyboard, printer, tones, clock}};

  // The printer's bytes once the console has sent what it holds back.
  const std::string& printed() {
    console.flushPrinter();
    return printer.bytes();
  }
};

// Runs `body` and returns the exit status of the ProgramEnd it throws, or
// nothing (and a test failure) when it returns normally.
template <typename Body>
std::optional<int> exitStatusOf(Body&& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.exitStatus;
  }
  return std::nullopt;
}

// Runs `body` and returns the number of the RunError it throws, or nothing
// when it returns normally.
template <typename Body>
std::optional<int> runErrorOf(Body&& body) {
  try {
    body();
  } catch (const RunError& error) {
    return error.number();
  }
  return std::nullopt;
}

}  // namespace quotaman::testing
