// The PC's character set as its text screen draws it: every byte 0 to 255 is
// a picture, the low ones included (smileys, card suits, arrows). A terminal
// shows the same pictures when it is sent these Unicode glyphs.
#pragma once

#include <cstdint>
#include <string_view>

namespace quotaman {

// The Unicode code point of the glyph the PC screen shows for the byte.
char32_t cp437CodePoint(std::uint8_t byte);

// That glyph in UTF-8: one to three bytes, never a control character, so no
// cell byte can make the terminal do anything but draw.
std::string_view cp437Glyph(std::uint8_t byte);

}  // namespace quotaman
