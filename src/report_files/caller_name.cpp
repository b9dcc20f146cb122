#include "report_files/caller_name.h"

#include <array>

#include "console/cp437.h"

namespace quotaman {

namespace {

constexpr std::uint8_t noLookAlike = 0xFE;  // the square

// The stand-ins of the 32 low bytes, by byte, with the picture the screen
// shows for each.
// clang-format off
constexpr std::array<std::uint8_t, 32> lowStandIns = {
    ' ',         // 00 blank
    noLookAlike, // 01 white smiley
    noLookAlike, // 02 black smiley
    noLookAlike, // 03 heart
    noLookAlike, // 04 diamond
    noLookAlike, // 05 club
    noLookAlike, // 06 spade
    0xF9,        // 07 bullet: the bullet operator
    0xDB,        // 08 inverse bullet: the full block
    'o',         // 09 white circle
    0xDB,        // 0A inverse white circle: the full block
    noLookAlike, // 0B male sign
    noLookAlike, // 0C female sign
    noLookAlike, // 0D eighth note
    noLookAlike, // 0E beamed notes
    '*',         // 0F sun
    '>',         // 10 right-pointing triangle
    '<',         // 11 left-pointing triangle
    '|',         // 12 up-down arrow
    '!',         // 13 double exclamation mark
    noLookAlike, // 14 pilcrow
    noLookAlike, // 15 section sign
    0xDC,        // 16 black rectangle: the lower half block
    '|',         // 17 up-down arrow with base
    '^',         // 18 up arrow
    'v',         // 19 down arrow
    '>',         // 1A right arrow
    '<',         // 1B left arrow
    0xC0,        // 1C right angle: the box corner
    '-',         // 1D left-right arrow
    '^',         // 1E up-pointing triangle
    'v',         // 1F down-pointing triangle
};
// clang-format on
constexpr std::uint8_t houseStandIn = '^';  // 7F house

constexpr bool everyStandInIsDrawn() {
  for (const std::uint8_t byte : lowStandIns) {
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return houseStandIn >= 0x20 && houseStandIn != 0x7F;
}
static_assert(everyStandInIsDrawn(), "a stand-in must be a byte every terminal draws");

}  // namespace

std::string callerNameUtf8(std::string_view storedName) {
  std::size_t end = storedName.size();
  while (end > 0 && (storedName[end - 1] == ' ' || storedName[end - 1] == '\0')) {
    --end;
  }
  std::string name;
  for (const char byte : storedName.substr(0, end)) {
    name += cp437Glyph(static_cast<std::uint8_t>(byte));
  }
  return name;
}

std::uint8_t displayByte(std::uint8_t stored) {
  if (stored < lowStandIns.size()) {
    return lowStandIns[stored];
  }
  return stored == 0x7F ? houseStandIn : stored;
}

std::string displayName(std::string_view storedName) {
  std::string name;
  name.reserve(storedName.size());
  for (const char byte : storedName) {
    name += static_cast<char>(displayByte(static_cast<std::uint8_t>(byte)));
  }
  return name;
}

}  // namespace quotaman
