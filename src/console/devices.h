// The small interfaces through which the console reaches the world: the
// terminal that shows the PC screen, the keyboard, the printer port, the
// tone generator and the clock. The program's logic sees only these; real
// adapters and test adapters implement them.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "console/pc_screen.h"

namespace quotaman {

// ---- Display -------------------------------------------------------------

enum class DrawReason {
  Output,  // continuous output: the display may skip frames, but not for long
  Wait,    // the program is about to wait (for a key, on the tone queue, at the end)
};

class Display {
 public:
  virtual ~Display() = default;
  // Brings the shown picture up to date with the screen model. With
  // DrawReason::Wait it must draw now; with Output it may defer a little.
  virtual void present(const PcScreen& screen, DrawReason reason) = 0;
  // The wait for a key that the next present(Wait) comes before will not
  // wait: the key is typed already. That frame may then go out together
  // with a later one, as long as the program waits for nothing meanwhile.
  virtual void keyTypedAhead() {}
};

// ---- Keyboard ------------------------------------------------------------

enum class KeyKind {
  Character,  // a printable character, 32 to 126
  Enter,
  Backspace,
  Left,
  Escape,
  Other,     // any other key: ignored by the line editor
  Break,     // Ctrl-Break was noted: the program must end
  InputEnd,  // the keys from a file or pipe ran out: the program must end,
             // its run unfinished
};

struct Key {
  KeyKind kind = KeyKind::Other;
  std::uint8_t character = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for the next key, type-ahead first. Returns KeyKind::Break at once
  // when Ctrl-Break is pending or arrives during the wait, and
  // KeyKind::InputEnd, at this wait and every later one, once keys that come
  // from a file or a pipe have run out.
  virtual Key waitKey() = 0;
  // True once Ctrl-Break has been pressed; it stays noted.
  virtual bool breakPending() = 0;
  // Throws away every key typed ahead.
  virtual void discardTypeAhead() = 0;
  // True when the next waitKey returns without waiting: a key typed ahead
  // and already read, or an answer given beforehand. False when it may
  // wait, or cannot tell.
  virtual bool keyReady() { return false; }
  // The console is about to read an entry at this prompt (its text as the
  // question passes it to Console::inputText or inputNumber). A keyboard
  // that types answers given beforehand puts them ahead of the keys typed;
  // any other ignores it.
  virtual void entryBegins(std::string_view prompt) { static_cast<void>(prompt); }
};

// ---- Printer port --------------------------------------------------------

// What the printer reports after a character, in the order the console
// examines it; Interrupted when Ctrl-Break was pressed while the program
// waited for a busy printer.
enum class PrinterStatus { Ready, OutOfPaper, IoError, TimeOut, Interrupted };

struct PrinterResult {
  std::size_t bytesSent = 0;  // characters accepted before the failure, if any
  PrinterStatus status = PrinterStatus::Ready;
  // What the system said about a failure ("LPT1: No space left on device"),
  // for the line an unattended run leaves on standard error; may be empty.
  std::string detail = {};
};

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Sends the bytes in order. On a failure the failed byte and all after it
  // are not sent; bytesSent tells how many went out.
  virtual PrinterResult send(std::span<const std::uint8_t> bytes) = 0;
  // Closes the port at the end of the program.
  virtual void close() = 0;
};

// ---- Tone generator ------------------------------------------------------

// The PC speaker is driven by the 1193182 Hz timer clock through a divider;
// durations are counted in 1/32 of the timer's 18.2 Hz clock tick.
inline constexpr double timerClockHz = 1193182.0;
inline constexpr double clockTickSeconds = 65536.0 / timerClockHz;
inline constexpr int unitsPerTick = 32;
inline constexpr double unitSeconds = clockTickSeconds / unitsPerTick;
inline constexpr int toneQueueCapacity = 32;  // waiting tones; the playing one is extra

struct Tone {
  int divider = 0;  // of the 1193182 Hz clock
  // In 1/32 clock tick, at least 1. The longest tone, 2^26 clock ticks, is
  // 2^31 units: one more than an int holds.
  std::int64_t durationUnits = 0;
  double frequencyHz() const { return timerClockHz / divider; }
  double durationSeconds() const { return durationUnits * unitSeconds; }
  friend bool operator==(const Tone&, const Tone&) = default;
};

class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  // Queues a tone behind the others. Returns at once unless 32 tones are
  // already waiting; then waits until the playing tone has ended.
  virtual void handOver(const Tone& tone) = 0;
  // Waits until every queued tone has played; the speaker is then silent.
  virtual void drain() = 0;
};

// ---- Clock ---------------------------------------------------------------

class Clock {
 public:
  virtual ~Clock() = default;
  // The local date and time of day, to the second.
  virtual std::tm localTime() = 0;
};

}  // namespace quotaman
