// How the PC screen model becomes bytes for an ANSI terminal. Pure: it does
// no I/O and reads no clock, so every frame can be checked in a test; the
// terminal display (terminal_display.h) only writes what is built here.
//
// Every byte the program sends to the terminal is built in this file. The
// sequences (ESC is 0x1B, CSI is ESC followed by '['):
//
//   CSI r ; c H          cursor to row r, column c (both from 1)
//   CSI 0 ; f ; b m      colours of one attribute: reset, then foreground f
//                        (30-37, or 90-97 for the bright colours 8-15) and
//                        background b (40-47)
//   CSI 0 ; 5 ; f ; b m  the same for an attribute with its blink bit set
//   CSI 0 m              the terminal's own colours, before it is cleared
//   CSI 2 J              clear the whole terminal
//   CSI ? 25 l           hide the cursor while a frame is drawn
//   CSI ? 25 h           show it again
//   CAN (0x18)           cancel a sequence that a dying frame left unfinished
//                        (only in the emergency restore)
//
// Everything else sent is the UTF-8 glyph of a cell byte (cp437.h), which is
// never a control character.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "console/pc_screen.h"

namespace quotaman {

// What a signal handler writes before the process stops or dies: cancel any
// half-sent sequence, the terminal's own colours, the cursor visible.
inline constexpr std::string_view emergencyRestoreBytes = "\x18\x1b[0m\x1b[?25h";

// The SGR sequence that draws an attribute. The PC numbers its colours blue,
// green, red for bits 0, 1, 2; ANSI numbers them red, green, blue, so the low
// three bits are mirrored. Light grey on black is sent as such, not as the
// terminal's default colours, which may be anything.
std::string sgrFor(std::uint8_t attribute);

class TerminalFrame {
 public:
  // The bytes that bring the terminal from the last frame to `screen`: the
  // cells that changed, then the cursor to the PC cursor. Empty when nothing
  // changed. The first frame, and the first after invalidate(), clears the
  // terminal and draws every cell.
  std::string update(const PcScreen& screen);

  // The last frame, then the terminal left at rest for the end of the
  // program: the current attribute's colours in effect, the cursor at the PC
  // cursor and visible. The screen itself is left exactly as drawn.
  std::string finish(const PcScreen& screen);

  // The terminal no longer shows the last frame (it was resized, or other
  // programs used it while this one was stopped).
  void invalidate() { valid_ = false; }

  // A cleared terminal with a one-line request for a window of at least
  // 80x25, fitted to the width it has. The next update redraws everything.
  std::string tooSmall(int columns, int rows);

 private:
  void moveTo(std::string& out, int row, int column);
  void drawCell(std::string& out, int row, int column, const Cell& cell);

  std::array<Cell, screenRows * screenColumns> shown_{};
  bool valid_ = false;
  // Where the terminal's cursor and colours stand after the bytes built so
  // far; 0 or unknown when a write into column 80 left it uncertain (wide
  // terminals move on, exact ones wait at the edge).
  int terminalRow_ = 0;
  int terminalColumn_ = 0;
  bool penKnown_ = false;
  std::uint8_t pen_ = 0;
};

// When a frame is due. Before a wait the picture must be current at once;
// during continuous output a frame every outputIntervalMs is enough for the
// eye to follow the progress, and draws the many changes in between as one.
class FramePacer {
 public:
  // A few display refreshes: the output looks continuous, and a page that
  // fills in the meantime costs one frame, not one per line.
  static constexpr std::int64_t outputIntervalMs = 40;

  bool due(std::uint64_t revision, DrawReason reason, std::int64_t nowMs) const;
  void drawn(std::uint64_t revision, std::int64_t nowMs);
  // The terminal needs drawing whatever the screen did (resize, resume).
  void force() { forced_ = true; }

 private:
  bool forced_ = true;
  std::uint64_t drawnRevision_ = 0;
  std::int64_t drawnAtMs_ = 0;
};

}  // namespace quotaman
