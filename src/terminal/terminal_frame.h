// How the PC screen model becomes bytes for an ANSI terminal. Pure: it does
// no I/O and reads no clock, so every frame can be checked in a test; the
// terminal display (posix_terminal_display.h) only writes what is built here.
//
// Every byte the program sends to the terminal is built in this file. It
// speaks to two kinds of terminal (TerminalKind): a Unicode terminal (xterm,
// tmux, GNU screen, VTE, the Linux console) and an ANSI-BBS terminal, made
// for bulletin boards (SyncTERM and its kin), which takes CP437 bytes and
// only the sequences of the PC's ANSI.SYS.
//
// The sequences sent to a Unicode terminal (ESC is 0x1B, CSI is ESC
// followed by '['):
//
//   CSI ? 25 l           hide the cursor while a frame is drawn
//   CSI ? 25 h           show it again
//   ESC ( B              the ASCII set as G0 ...
//   SI (0x0F)            ... and G0 in use, whatever an earlier program left
//                        (its line-drawing set would turn text into symbols)
//   CSI r                the scroll region back to the whole terminal; the
//                        cursor goes home
//   CSI 1 ; 24 r         the scroll region rows 1 to 24, the PC's text
//                        window; the cursor goes home
//   LF (0x0A)            on row 24 inside that region: rows 1 to 24 move up
//                        one row
//   CSI 0 m              the terminal's own colours, before it is cleared
//                        and before rows scroll
//   CSI 2 J              clear the whole terminal
//   CSI 0 ; f ; b m      colours of one attribute from any state: reset,
//   CSI 0 ; 5 ; f ; b m  then blinking (5), foreground f (30-37, or 90-97 for
//                        the bright colours 8-15) and background b (40-47)
//   CSI p ; ... m        once the colours in effect are known, only what
//                        changes, in this order: 5 or 25 (blink on or off),
//                        22 when a bright foreground gives way to a normal
//                        one, f, b
//   CSI r ; c H          cursor to row r, column c (both from 1)
//   CSI r H              cursor to row r, column 1
//   CSI H                cursor home
//   CR (0x0D)            cursor to column 1 of its row
//   CR LF ... LF         cursor to column 1 one or more rows down (never
//                        with a scroll region set, never from row 25)
//   CSI C, CSI n C       cursor n columns right (never from beyond column 80)
//   CSI 6 n              where is the cursor? (after CSI H and one glyph,
//                        to see how wide the terminal draws it)
//   CAN (0x18)           cancel a sequence that a dying frame left unfinished
//   ESC 7, ESC 8         save and restore the cursor around a CSI r
//                        (these two only in the emergency restore)
//   BEL (0x07)           the terminal's bell, for a beep (--sound bell):
//                        between two frames, never inside one
//
// Everything else sent is the UTF-8 glyph of a cell byte (console/cp437.h),
// which is never a control character; with GlyphWidth::Narrow the glyphs
// that Unicode leaves ambiguous in width by their ASCII stand-ins
// (terminal_glyphs.h).
//
// The Linux console, and any terminal like it, takes 90-97 for bold plus
// the colour 30-37 and clears the bold only on 0 or 22: so a frame never
// leaves a bright foreground for a normal one without one of them.
//
// The sequences sent to an ANSI-BBS terminal, all of them ANSI.SYS's:
//
//   CSI 0 m              the terminal's own colours, before it is cleared
//   CSI 2 J              clear the whole terminal
//   CSI 0 ; [5 ;] [1 ;] f ; b m
//                        colours of one attribute from any state: reset,
//                        then blinking (5), bold (1) for the bright colours
//                        8-15, foreground f (30-37) and background b (40-47)
//   CSI p ; ... m        once the colours in effect are known, and neither
//                        the blinking nor the bold must go (only a reset
//                        ends them there), only what changes: 5, 1, f, b
//   CSI r ; c H, CSI r H, CSI H
//                        the cursor moves as above; no CR, no LF
//   CSI C, CSI n C       cursor n columns right (never from beyond column 80)
//   CSI K                erase to the end of the row in the colours in
//                        effect: the blank in row 25, column 80, where a
//                        glyph would make a PC's console scroll
//   BEL (0x07)           the bell, as above (ANSI.SYS beeps on it)
//
// Everything else sent is one CP437 byte per cell, the control range
// 0x00-0x1F and 0x7F drawn by printable stand-ins (terminal_glyphs.h), so no
// control byte ever reaches the terminal. Rows are never scrolled by the
// terminal, the cursor is never hidden and no character set is chosen.
//
// What the frames rely on, as xterm, tmux and VTE behave:
// - A glyph written into column 80 leaves the cursor there with a wrap
//   pending on a terminal of 80 columns, and moves it to column 81 on a
//   wider one (or, on a PC's console, to the next row): after it, only CR
//   and absolute moves are used (only absolute ones on an ANSI-BBS
//   terminal).
// - The PC screen sits at the top-left corner of a terminal of at least
//   80x25. Nothing is drawn right of column 80 or below row 25, the scroll
//   region keeps the rows below 24 where they are, and rows scroll in the
//   terminal's own colours, which is what the clear left beyond column 80.
// - After the program starts, resumes or the window changes, the terminal's
//   state is unknown: the next frame clears it and draws every cell.
//
// Every cell of the PC screen is a glyph the frames wrote, blanks included,
// never a blank left by erasing or scrolling: a terminal keeps such a blank
// apart from a written one (tmux lists none of its colours for a row that
// was erased, and shows an erased blank before glyphs in its own colours),
// so erasing instead of writing blanks would change what the terminal holds.
// The one exception is the last cell of an ANSI-BBS terminal, which ANSI.SYS
// fills with a blank in the colours in effect, as it would a written one
// (on such a terminal wider than 80 columns the rest of row 25 takes them
// too).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "console/pc_screen.h"

namespace quotaman {

// What a signal handler writes before the process stops or dies: cancel any
// half-sent sequence, the terminal's own colours, no scroll region (a frame
// cut short may have left one; the cursor stays where it is), the cursor
// visible.
inline constexpr std::string_view emergencyRestoreBytes =
    "\x18\x1b[0m\x1b"
    "7\x1b[r\x1b"
    "8\x1b[?25h";

// The kind of terminal the frames are built for.
enum class TerminalKind {
  Unicode,  // UTF-8 glyphs and the sequences of xterm and its kin
  AnsiBbs,  // CP437 bytes and ANSI.SYS's sequences alone
};

// How wide a Unicode terminal draws the glyphs whose width Unicode leaves
// open (East Asian Ambiguous): one cell, or two, in which case the frames
// send their narrow stand-ins. An ANSI-BBS terminal draws every CP437 byte
// in one cell.
enum class GlyphWidth { Unicode, Narrow };

// What the terminal session tells the frames about its terminal.
struct FrameSettings {
  TerminalKind terminal = TerminalKind::Unicode;
  GlyphWidth glyphs = GlyphWidth::Unicode;
};

// The terminal's bell, rung for a beep between two frames; it moves no
// cursor and changes nothing on the screen.
inline constexpr std::string_view bellBytes = "\a";

// What the signal handler of a session on a terminal of this kind writes.
// An ANSI-BBS terminal knows no scroll region and no cursor hiding, and
// shows CAN as a glyph: its colours alone are reset.
constexpr std::string_view emergencyRestoreFor(TerminalKind terminal) {
  return terminal == TerminalKind::Unicode ? emergencyRestoreBytes : "\x1b[0m";
}

// The SGR sequence that draws an attribute from any state of the terminal.
// The PC numbers its colours blue, green, red for bits 0, 1, 2; ANSI numbers
// them red, green, blue, so the low three bits are mirrored. Light grey on
// black is sent as such, not as the terminal's default colours, which may be
// anything.
std::string sgrFor(std::uint8_t attribute, TerminalKind terminal = TerminalKind::Unicode);

// How wide a Unicode terminal draws the ambiguous glyphs, asked of the
// terminal itself: one of them (═) is drawn in the top-left corner, where
// the next whole frame draws over it, and the terminal is asked where the
// cursor went. Its answer (ESC [ row ; column R) comes with the keys.
inline constexpr std::uint8_t glyphProbeByte = 0xCD;
inline constexpr int glyphProbeTimeoutMs = 200;
std::string glyphWidthProbe();
// The width the cursor's column after the probe shows: column 3, two cells
// wide, is GlyphWidth::Narrow; any other column one cell. None without an
// answer.
std::optional<GlyphWidth> glyphWidthFromColumn(std::optional<int> column);

class TerminalFrame {
 public:
  explicit TerminalFrame(FrameSettings settings = {}) : settings_(settings) {}

  // The bytes that bring the terminal from the last frame to `screen`, as few
  // as the moves above allow: the cells that changed, then the cursor to the
  // PC cursor. When rows 1 to 24 moved up, the terminal scrolls them itself
  // where that takes fewer bytes. Empty when nothing changed. The first
  // frame, and the first after invalidate(), takes the terminal over
  // (character set, scroll region), clears it and draws every cell.
  std::string update(const PcScreen& screen);

  // The last frame, then the terminal left at rest for the end of the
  // program: the current attribute's colours in effect, the cursor at the PC
  // cursor and visible. The screen itself is left exactly as drawn.
  std::string finish(const PcScreen& screen);

  // For a window too small to show the screen (tooSmall), at the end: the
  // current attribute's colours in effect and the cursor visible.
  std::string finishTooSmall(const PcScreen& screen) const;

  // The terminal no longer shows the last frame (it was resized, or other
  // programs used it while this one was stopped).
  void invalidate() { valid_ = false; }

  // A cleared terminal with a one-line request for a window of at least
  // 80x25, fitted to the width it has. The next update redraws everything.
  std::string tooSmall(int columns, int rows);

 private:
  // What the terminal shows in one cell: attribute << 8 | character for a
  // glyph the frames wrote, or notWritten.
  using Face = std::uint32_t;
  static constexpr Face notWritten = 0x10000;
  // The colours in effect, as the SGR codes of a Unicode terminal (a bright
  // foreground as 90-97): 39 and 49 are the terminal's own.
  struct Pen {
    int foreground = 39;
    int background = 49;
    bool blinks = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  // Where the terminal's cursor stands and the colours it writes in. The
  // column is 0 when a glyph written into column 80 left it uncertain.
  struct Position {
    int row = 1;
    int column = 1;
    Pen pen;
  };
  using Faces = std::array<Face, screenRows * screenColumns>;
  using Cells = std::array<Cell, screenRows * screenColumns>;
  using Rows = std::array<bool, screenRows + 1>;  // by row number
  class Encoder;

  void remember(const PcScreen& screen);

  FrameSettings settings_;
  // The terminal after the bytes built so far, and the model it shows;
  // meaningful while valid_.
  Faces shown_{};
  Cells drawn_{};
  Position at_;
  bool valid_ = false;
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
