// The PC's character set as its text screen draws it: every byte 0 to 255 is
// a picture, the low ones included (smileys, card suits, arrows). A terminal
// shows the same pictures when it is sent these Unicode glyphs in UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quotaman {

// The glyph a PC text screen shows for each byte, in UTF-8. 0x01-0x1F and
// 0x7F are the screen's pictures (smileys, arrows, the house), not control
// characters; 0x00 shows as a blank like 0x20, and 0xFF as a no-break space.
// The literals are UTF-8 because the compilers we build with encode narrow
// string literals in UTF-8; the code point checks below fail the build
// otherwise.
// clang-format off
inline constexpr auto cp437Glyphs = std::to_array<std::string_view>({
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•",  // 00-07
    "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  // 08-0F
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨",  // 10-17
    "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  // 18-1F
    " ", "!", "\"", "#", "$", "%", "&", "'",  // 20-27
    "(", ")", "*", "+", ",", "-", ".", "/",  // 28-2F
    "0", "1", "2", "3", "4", "5", "6", "7",  // 30-37
    "8", "9", ":", ";", "<", "=", ">", "?",  // 38-3F
    "@", "A", "B", "C", "D", "E", "F", "G",  // 40-47
    "H", "I", "J", "K", "L", "M", "N", "O",  // 48-4F
    "P", "Q", "R", "S", "T", "U", "V", "W",  // 50-57
    "X", "Y", "Z", "[", "\\", "]", "^", "_",  // 58-5F
    "`", "a", "b", "c", "d", "e", "f", "g",  // 60-67
    "h", "i", "j", "k", "l", "m", "n", "o",  // 68-6F
    "p", "q", "r", "s", "t", "u", "v", "w",  // 70-77
    "x", "y", "z", "{", "|", "}", "~", "⌂",  // 78-7F
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç",  // 80-87
    "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  // 88-8F
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù",  // 90-97
    "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  // 98-9F
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º",  // A0-A7
    "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  // A8-AF
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖",  // B0-B7
    "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  // B8-BF
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟",  // C0-C7
    "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  // C8-CF
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫",  // D0-D7
    "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  // D8-DF
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ",  // E0-E7
    "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  // E8-EF
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈",  // F0-F7
    "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",  // F8-FF
});
// clang-format on

// What onlyCodePoint gives for a text that is not one well-formed UTF-8
// sequence.
inline constexpr char32_t notOneCodePoint = 0xFFFFFFFF;

// The code point of a text that holds exactly one well-formed UTF-8 sequence
// (shortest form, no surrogate, nothing beyond U+10FFFF), or notOneCodePoint.
constexpr char32_t onlyCodePoint(std::string_view text) {
  if (text.empty()) return notOneCodePoint;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t point = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    length = 1;
    point = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    point = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    point = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    point = lead & 0x07;
    least = 0x10000;
  } else {
    return notOneCodePoint;
  }
  if (text.size() != length) return notOneCodePoint;
  for (std::size_t i = 1; i < length; ++i) {
    const auto unit = static_cast<unsigned char>(text[i]);
    if ((unit & 0xC0) != 0x80) return notOneCodePoint;
    point = (point << 6) | (unit & 0x3F);
  }
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    return notOneCodePoint;
  }
  return point;
}

// That glyph in UTF-8: one to three bytes, never a control character, so no
// cell byte can make the terminal do anything but draw.
constexpr std::string_view cp437Glyph(std::uint8_t byte) {
  return cp437Glyphs[byte];
}

// The Unicode code point of the glyph the PC screen shows for the byte.
constexpr char32_t cp437CodePoint(std::uint8_t byte) {
  return onlyCodePoint(cp437Glyphs[byte]);
}

// The character set of the printer on LPT1: the PC's own bytes, as a PC
// printer takes them, or the same glyphs in UTF-8, for a printer behind a
// spooler that expects it.
enum class PrinterCharset { Cp437, Utf8 };

// Text of PC bytes as the printer is sent it. Every byte stays one
// character on the paper, so the printer's columns and lines are counted
// on the PC bytes whichever the character set; the line ends, CR LF, are
// not text and are sent as they are.
inline void appendPrinterText(std::string& out, std::string_view text, PrinterCharset charset) {
  if (charset == PrinterCharset::Cp437) {
    out += text;
    return;
  }
  for (char byte : text) {
    out += cp437Glyph(static_cast<std::uint8_t>(byte));
  }
}

namespace cp437_checks {

// A code point that a terminal would take as a control rather than a glyph.
constexpr bool isControl(char32_t point) {
  return point < 0x20 || (point >= 0x7F && point <= 0x9F);
}

constexpr bool everyGlyphIsOneDrawnCodePoint() {
  for (std::string_view glyph : cp437Glyphs) {
    const char32_t point = onlyCodePoint(glyph);
    if (point == notOneCodePoint || isControl(point) || glyph.size() > 3) return false;
  }
  return true;
}

// Two bytes show the same glyph only where the PC draws both as a blank.
constexpr bool noTwoBytesShareAGlyph() {
  std::array<char32_t, 256> points{};
  for (std::size_t byte = 0; byte < points.size(); ++byte) {
    points[byte] = onlyCodePoint(cp437Glyphs[byte]);
  }
  for (std::size_t first = 0; first < points.size(); ++first) {
    for (std::size_t second = first + 1; second < points.size(); ++second) {
      if (points[first] == points[second] && !(first == 0x00 && second == 0x20)) return false;
    }
  }
  return true;
}

static_assert(cp437Glyphs.size() == 256, "one glyph for every byte");
// Whatever byte the program puts on its screen, the terminal must get a
// glyph, never the start of a control sequence.
static_assert(everyGlyphIsOneDrawnCodePoint(),
              "every glyph must be one printable code point of at most three UTF-8 bytes");
static_assert(noTwoBytesShareAGlyph(), "only 0x00 and 0x20 may share a glyph");
// Anchors written as code points, so that a literal the compiler encoded in
// anything but UTF-8 fails here as well.
static_assert(cp437CodePoint(0x00) == U' ' && cp437CodePoint(0x20) == U' ', "the blanks");
static_assert(cp437CodePoint(0x41) == U'A' && cp437CodePoint(0x7E) == U'~', "ASCII as itself");
static_assert(cp437CodePoint(0x01) == 0x263A, "0x01 is the white smiling face");
static_assert(cp437CodePoint(0x7F) == 0x2302, "0x7F is the house");
static_assert(cp437CodePoint(0xB0) == 0x2591, "0xB0 is the light shade");
static_assert(cp437CodePoint(0xC4) == 0x2500, "0xC4 is the light horizontal line");
static_assert(cp437CodePoint(0xDB) == 0x2588, "0xDB is the full block");
static_assert(cp437CodePoint(0xFF) == 0x00A0, "0xFF is the no-break space");
static_assert(cp437Glyph(0xDB) == "\xE2\x96\x88", "the full block in UTF-8");

}  // namespace cp437_checks

}  // namespace quotaman
