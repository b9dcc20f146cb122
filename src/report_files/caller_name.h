// A caller's name as the files beside the report write it. The name field
// holds 25 bytes in the PC's character set, blanks or NULs after the name,
// and may hold any byte at all: the low ones are pictures on the PC screen
// (a smiley, an arrow) but controls anywhere else (ESC starts a colour
// sequence, 0x1A ends a DOS text file, CR and LF break the line).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quotaman {

// For scripts: every byte as the glyph the PC screen shows for it, in UTF-8,
// with the blanks at the end (0x20 and NUL, which both show as a blank) cut.
std::string callerNameUtf8(std::string_view storedName);

// For a display file in the PC's character set: the byte itself when the
// PC screen and a caller's terminal both draw it, and for a control byte
// (0x00-0x1F, 0x7F) a printable byte that looks like the picture the screen
// shows for it, since the character set has no second code for those
// pictures: an arrow becomes "<", ">", "^" or "v", the bullet the small
// bullet 0xF9, a picture with no look-alike the square 0xFE. NUL is a blank,
// as on the screen.
std::uint8_t displayByte(std::uint8_t stored);
std::string displayName(std::string_view storedName);

}  // namespace quotaman
