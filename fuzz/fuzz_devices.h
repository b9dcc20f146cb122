// Quiet stand-ins for the console's devices, for fuzzers that drive the
// console itself: keys from a list, a printer and a speaker that only
// count, a clock that stands still, a display that draws nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <span>
#include <string>

#include "console/console.h"
#include "console/devices.h"

namespace quotaman::fuzz {

class ListKeyboard : public Keyboard {
 public:
  std::deque<Key> keys;
  int waits = 0;

  // An exhausted list is the end of the input, which ends the program like
  // Ctrl-Break.
  Key waitKey() override {
    ++waits;
    if (keys.empty() || breakNoted_) {
      breakNoted_ = true;
      return Key{KeyKind::Break, 0};
    }
    const Key key = keys.front();
    keys.pop_front();
    breakNoted_ = key.kind == KeyKind::Break;
    return key;
  }
  bool breakPending() override { return breakNoted_; }
  void discardTypeAhead() override { keys.clear(); }

 private:
  bool breakNoted_ = false;
};

class CountingPrinter : public PrinterPort {
 public:
  std::string bytes;
  PrinterResult send(std::span<const std::uint8_t> data) override {
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
    return PrinterResult{data.size(), PrinterStatus::Ready};
  }
  void close() override {}
};

class CountingTones : public ToneOutput {
 public:
  int handedOver = 0;
  void handOver(const Tone&) override { ++handedOver; }
  void drain() override {}
};

class StillClock : public Clock {
 public:
  std::tm localTime() override {
    std::tm now{};
    now.tm_year = 99;
    now.tm_mon = 11;
    now.tm_mday = 31;
    return now;
  }
};

class BlindDisplay : public Display {
 public:
  void present(const PcScreen&, DrawReason) override {}
};

struct FuzzConsole {
  BlindDisplay display;
  ListKeyboard keyboard;
  CountingPrinter printer;
  CountingTones tones;
  StillClock clock;
  Console console{ConsolePorts{display, keyboard, printer, tones, clock}};
};

}  // namespace quotaman::fuzz
