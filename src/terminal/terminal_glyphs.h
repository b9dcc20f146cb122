// How a cell byte is drawn on the terminals that cannot take every glyph of
// console/cp437.h as it is: the stand-ins of two small fixed tables, both
// checked at compile time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/cp437.h"

namespace quotaman {

struct GlyphStandIn {
  std::uint8_t byte;
  std::uint8_t standIn;
};

// ---- CP437 terminals ---------------------------------------------------------
// A terminal made for bulletin boards draws the PC's own bytes, but it acts
// on the control range (0x00-0x1F and 0x7F: a bell, a line feed, an escape)
// instead of drawing the PC's pictures there. Each of those is drawn by the
// printable CP437 byte that looks most like it.
inline constexpr GlyphStandIn cp437ControlStandIns[] = {
    {0x00, ' '},   // blank
    {0x01, 'O'},   // ☺
    {0x02, 'O'},   // ☻
    {0x03, 'v'},   // ♥
    {0x04, 0xFE},  // ♦ by ■
    {0x05, '*'},   // ♣
    {0x06, '*'},   // ♠
    {0x07, 0xF9},  // • by ∙
    {0x08, 0xDB},  // ◘ by █
    {0x09, 'o'},   // ○
    {0x0A, 0xDB},  // ◙ by █
    {0x0B, 'o'},   // ♂
    {0x0C, '+'},   // ♀
    {0x0D, 'd'},   // ♪
    {0x0E, 'd'},   // ♫
    {0x0F, '*'},   // ☼
    {0x10, '>'},   // ►
    {0x11, '<'},   // ◄
    {0x12, 0xB3},  // ↕ by │
    {0x13, '!'},   // ‼
    {0x14, 'P'},   // ¶
    {0x15, 'S'},   // §
    {0x16, 0xDC},  // ▬ by ▄
    {0x17, 0xB3},  // ↨ by │
    {0x18, '^'},   // ↑
    {0x19, 'v'},   // ↓
    {0x1A, '>'},   // →
    {0x1B, '<'},   // ←
    {0x1C, 0xC0},  // ∟ by └
    {0x1D, 0xC4},  // ↔ by ─
    {0x1E, '^'},   // ▲
    {0x1F, 'v'},   // ▼
    {0x7F, '^'},   // ⌂
};

// The byte that draws the cell byte on a CP437 terminal: itself, or its
// stand-in in the control range.
inline constexpr auto cp437TerminalBytes = [] {
  std::array<char, 256> bytes{};
  for (int byte = 0; byte < 256; ++byte) {
    bytes[static_cast<std::size_t>(byte)] = static_cast<char>(byte);
  }
  for (const GlyphStandIn& entry : cp437ControlStandIns) {
    bytes[entry.byte] = static_cast<char>(entry.standIn);
  }
  return bytes;
}();

constexpr std::string_view cp437TerminalGlyph(std::uint8_t byte) {
  return {&cp437TerminalBytes[byte], 1};
}

// ---- Terminals that draw ambiguous glyphs wide -------------------------------
// Unicode leaves the width of some characters to the terminal (East Asian
// Width "A", ambiguous); a terminal set up for CJK text draws them two cells
// wide, and each one would push the rest of its row to the right. These are
// the 112 PC glyphs that are ambiguous, each with a narrow ASCII stand-in,
// so that the 80x25 layout holds cell for cell: box drawing by + - | =,
// shades and blocks by # and :, arrows by < > ^ v, the rest by the nearest
// ASCII character.
inline constexpr GlyphStandIn narrowStandIns[] = {
    {0x03, 'v'},  // ♥
    {0x05, '*'},  // ♣
    {0x06, '*'},  // ♠
    {0x07, '*'},  // •
    {0x09, 'o'},  // ○
    {0x0B, 'o'},  // ♂
    {0x0C, '+'},  // ♀
    {0x0D, 'd'},  // ♪
    {0x12, '|'},  // ↕
    {0x14, 'P'},  // ¶
    {0x15, 'S'},  // §
    {0x18, '^'},  // ↑
    {0x19, 'v'},  // ↓
    {0x1A, '>'},  // →
    {0x1B, '<'},  // ←
    {0x1C, 'L'},  // ∟
    {0x1D, '-'},  // ↔
    {0x1E, '^'},  // ▲
    {0x1F, 'v'},  // ▼
    {0x81, 'u'},  // ü
    {0x82, 'e'},  // é
    {0x85, 'a'},  // à
    {0x88, 'e'},  // ê
    {0x8A, 'e'},  // è
    {0x8D, 'i'},  // ì
    {0x91, 'a'},  // æ
    {0x92, 'A'},  // Æ
    {0x95, 'o'},  // ò
    {0x97, 'u'},  // ù
    {0xA0, 'a'},  // á
    {0xA1, 'i'},  // í
    {0xA2, 'o'},  // ó
    {0xA3, 'u'},  // ú
    {0xA6, 'a'},  // ª
    {0xA7, 'o'},  // º
    {0xA8, '?'},  // ¿
    {0xAB, '2'},  // ½
    {0xAC, '4'},  // ¼
    {0xAD, '!'},  // ¡
    {0xB1, ':'},  // ▒
    {0xB2, '#'},  // ▓
    {0xB3, '|'},  // │
    {0xB4, '+'},  // ┤
    {0xB5, '+'},  // ╡
    {0xB6, '+'},  // ╢
    {0xB7, '+'},  // ╖
    {0xB8, '+'},  // ╕
    {0xB9, '+'},  // ╣
    {0xBA, '|'},  // ║
    {0xBB, '+'},  // ╗
    {0xBC, '+'},  // ╝
    {0xBD, '+'},  // ╜
    {0xBE, '+'},  // ╛
    {0xBF, '+'},  // ┐
    {0xC0, '+'},  // └
    {0xC1, '+'},  // ┴
    {0xC2, '+'},  // ┬
    {0xC3, '+'},  // ├
    {0xC4, '-'},  // ─
    {0xC5, '+'},  // ┼
    {0xC6, '+'},  // ╞
    {0xC7, '+'},  // ╟
    {0xC8, '+'},  // ╚
    {0xC9, '+'},  // ╔
    {0xCA, '+'},  // ╩
    {0xCB, '+'},  // ╦
    {0xCC, '+'},  // ╠
    {0xCD, '='},  // ═
    {0xCE, '+'},  // ╬
    {0xCF, '+'},  // ╧
    {0xD0, '+'},  // ╨
    {0xD1, '+'},  // ╤
    {0xD2, '+'},  // ╥
    {0xD3, '+'},  // ╙
    {0xD4, '+'},  // ╘
    {0xD5, '+'},  // ╒
    {0xD6, '+'},  // ╓
    {0xD7, '+'},  // ╫
    {0xD8, '+'},  // ╪
    {0xD9, '+'},  // ┘
    {0xDA, '+'},  // ┌
    {0xDB, '#'},  // █
    {0xDC, '#'},  // ▄
    {0xDD, '#'},  // ▌
    {0xDF, '#'},  // ▀
    {0xE0, 'a'},  // α
    {0xE1, 'B'},  // ß
    {0xE2, 'r'},  // Γ
    {0xE3, 'n'},  // π
    {0xE4, 'E'},  // Σ
    {0xE5, 'o'},  // σ
    {0xE7, 't'},  // τ
    {0xE8, 'O'},  // Φ
    {0xE9, 'O'},  // Θ
    {0xEA, 'O'},  // Ω
    {0xEB, 'd'},  // δ
    {0xEC, '8'},  // ∞
    {0xED, 'o'},  // φ
    {0xEE, 'e'},  // ε
    {0xEF, 'n'},  // ∩
    {0xF0, '='},  // ≡
    {0xF1, '+'},  // ±
    {0xF2, '>'},  // ≥
    {0xF3, '<'},  // ≤
    {0xF6, '/'},  // ÷
    {0xF7, '~'},  // ≈
    {0xF8, 'o'},  // °
    {0xFA, '.'},  // ·
    {0xFB, 'v'},  // √
    {0xFC, 'n'},  // ⁿ
    {0xFD, '2'},  // ²
    {0xFE, '#'},  // ■
};

// 0 where a byte keeps its glyph.
inline constexpr auto narrowStandInOf = [] {
  std::array<char, 256> standIns{};
  for (const GlyphStandIn& entry : narrowStandIns) {
    standIns[entry.byte] = static_cast<char>(entry.standIn);
  }
  return standIns;
}();

// The glyph of the cell byte in UTF-8 on a terminal that draws ambiguous
// glyphs wide: its own, or its ASCII stand-in.
constexpr std::string_view narrowGlyph(std::uint8_t byte) {
  if (narrowStandInOf[byte] == 0) return cp437Glyph(byte);
  return {&narrowStandInOf[byte], 1};
}

namespace terminal_glyph_checks {

constexpr bool isPrintableAscii(std::uint8_t c) {
  return c >= 0x20 && c < 0x7F;
}

template <std::size_t N>
constexpr bool eachByteOnce(const GlyphStandIn (&table)[N]) {
  std::array<bool, 256> seen{};
  for (const GlyphStandIn& entry : table) {
    if (seen[entry.byte]) return false;
    seen[entry.byte] = true;
  }
  return true;
}

constexpr bool controlStandInsCoverTheControlRange() {
  for (int byte = 0; byte < 256; ++byte) {
    const auto sent =
        static_cast<unsigned char>(cp437TerminalBytes[static_cast<std::size_t>(byte)]);
    if (sent < 0x20 || sent == 0x7F) return false;
    const bool control = byte < 0x20 || byte == 0x7F;
    if (!control && sent != byte) return false;
  }
  return true;
}

constexpr bool narrowStandInsAreAscii() {
  for (const GlyphStandIn& entry : narrowStandIns) {
    if (!isPrintableAscii(entry.standIn)) return false;
  }
  return true;
}

static_assert(std::size(cp437ControlStandIns) == 33, "0x00-0x1F and 0x7F");
static_assert(eachByteOnce(cp437ControlStandIns), "one stand-in for each control byte");
static_assert(controlStandInsCoverTheControlRange(),
              "no control byte reaches a CP437 terminal, and every other byte is itself");
static_assert(std::size(narrowStandIns) == 112, "the PC glyphs that are East Asian Ambiguous");
static_assert(eachByteOnce(narrowStandIns), "one stand-in for each ambiguous glyph");
static_assert(narrowStandInsAreAscii(), "every narrow stand-in is printable ASCII");
static_assert(narrowGlyph(0xC9) == "+" && narrowGlyph(0xB0) == "\xE2\x96\x91" &&
                  narrowGlyph('A') == "A",
              "a corner by +, the light shade (not ambiguous) and letters as they are");

}  // namespace terminal_glyph_checks

}  // namespace quotaman
