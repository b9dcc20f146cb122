// Where the PC screen goes for the run: drawn on the terminal, written as
// plain text, or shown nowhere. The terminal session draws it there, and
// the sound rings the terminal's bell only where the screen is drawn on a
// terminal: plain text and a hidden screen have no bell to ring (a BEL in
// plain text would be a byte of the report).
#pragma once

namespace quotaman {

enum class ScreenOutput {
  Terminal,   // the PC screen drawn on the terminal on standard output
  PlainText,  // its lines written to standard output as they leave it
  Hidden,     // not shown at all: standard output carries a file of the report
};

}  // namespace quotaman
