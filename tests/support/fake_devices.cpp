/*
 * Stands in for the console's devices so that a test runs without real hardware or real time.
 * Input comes from a queued script, while printed bytes, tones and screens are recorded for the
 * test to inspect afterwards. Time moves only when a call moves it, so results don't depend on the
 * machine's speed.
 */
#include "support/fake_devices.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/screen_text.h"

namespace quotaman::testing {

ScriptedKeyboard& ScriptedKeyboard::type(std::string_view text) {
  for (char c : text) {
    keys_.push_back(Key{KeyKind::Character, static_cast<std::uint8_t>(c)});
  }
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::typeLine(std::string_view text) {
  type(text);
  return press(KeyKind::Enter);
}

ScriptedKeyboard& ScriptedKeyboard::press(Key key) {
  keys_.push_back(key);
  return *this;
}

Key ScriptedKeyboard::waitKey() {
  ++waits_;
  // A Break outranks the end of input and any queued keys, and it stays pending, so each later
  // wait reports it again.
  if (breakPending_) {
    return Key{KeyKind::Break, 0};
  }
  if (inputEnded_) {
    return Key{KeyKind::InputEnd, 0};
  }
  if (keys_.empty()) {
    if (failWhenExhausted_) {
      ADD_FAILURE() << "the program waited for a key after the script ran out";
    }
    breakPending_ = true;
    return Key{KeyKind::Break, 0};
  }
  const Key key = keys_.front();
  keys_.pop_front();
  if (key.kind == KeyKind::Break) {
    breakPending_ = true;
  }
  if (key.kind == KeyKind::InputEnd) {
    inputEnded_ = true;
    // Keys scripted behind the end are dropped, so keysLeft() gives 0.
    keys_.clear();
  }
  return key;
}

void ScriptedKeyboard::discardTypeAhead() {
  // This also drops a scripted Break or input end; unless more keys are queued, the next wait
  // finds the script exhausted.
  keys_.clear();
}

PrinterResult CapturePrinter::send(std::span<const std::uint8_t> bytes) {
  ++sends_;
  if (busy_ && beforeWait_) {
    beforeWait_();
  }
  std::size_t accepted = bytes.size();
  if (failAt_ && bytes_.size() + bytes.size() > *failAt_) {
    // With a limit of 10 and 8 bytes printed, a send of 5 accepts 2. The min keeps the unsigned
    // subtraction from wrapping when the total is already past the limit.
    accepted = *failAt_ - std::min(*failAt_, bytes_.size());
  }
  bytes_.append(reinterpret_cast<const char*>(bytes.data()), accepted);
  if (afterSend_) {
    afterSend_(bytes_.size());
  }
  if (accepted < bytes.size()) {
    return PrinterResult{accepted, failStatus_, failDetail_};
  }
  return PrinterResult{accepted, PrinterStatus::Ready};
}

void CapturePrinter::failAfter(std::size_t bytesBeforeFailure, PrinterStatus status,
                               std::string detail) {
  failAt_ = bytesBeforeFailure;
  failStatus_ = status;
  failDetail_ = std::move(detail);
}

void FakeToneOutput::handOver(const Tone& tone) {
  if (waitingAt(now_) >= toneQueueCapacity) {
    // Wait until the playing tone ends: that frees one place.
    ++fullQueueWaits_;
    // Starts never decrease, so the first match from the back is the latest tone begun. With 33
    // two-unit tones handed over at 0, the next one moves the clock to 2 and starts at 66.
    const auto playing = std::find_if(startUnits_.rbegin(), startUnits_.rend(),
                                      [&](double start) { return start <= now_; });
    const auto index = static_cast<std::size_t>(startUnits_.rend() - playing - 1);
    now_ = startUnits_[index] + tones_[index].durationUnits;
  }
  const double start = std::max(now_, queueEnd_);
  tones_.push_back(tone);
  startUnits_.push_back(start);
  queueEnd_ = start + tone.durationUnits;
}

void FakeToneOutput::drain() {
  ++drains_;
  now_ = std::max(now_, queueEnd_);
}

void FakeToneOutput::elapse(double units) {
  now_ += units;
}

int FakeToneOutput::waitingAt(double units) const {
  return static_cast<int>(
      std::count_if(startUnits_.begin(), startUnits_.end(), [&](double s) { return s > units; }));
}

void CountingDisplay::present(const PcScreen& screen, DrawReason reason) {
  if (reason == DrawReason::Output) {
    ++outputs_;
    return;
  }
  ++waits_;
  // Waits with an unchanged revision add no copy.
  if (screen.revision() != lastRevision_) {
    lastRevision_ = screen.revision();
    waitScreens_.push_back(screen);
  }
}

// The pointer is into the vector, so a later present() that stores a screen can invalidate it.
const PcScreen* CountingDisplay::lastWaitScreenWith(std::string_view text) const {
  for (auto it = waitScreens_.rbegin(); it != waitScreens_.rend(); ++it) {
    if (screenText(*it).find(text) != std::string::npos) {
      return &*it;
    }
  }
  return nullptr;
}

FixedClock::FixedClock() {
  set(1999, 12, 31, 23, 59, 58);
}

void FixedClock::set(int year, int month, int day, int hour, int minute, int second) {
  // Weekday and day of the year stay zero, not computed from the date.
  now_ = std::tm{};
  now_.tm_year = year - 1900;
  now_.tm_mon = month - 1;
  now_.tm_mday = day;
  now_.tm_hour = hour;
  now_.tm_min = minute;
  now_.tm_sec = second;
}

}  // namespace quotaman::testing
