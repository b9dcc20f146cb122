/*
 * Checks the glyphs that narrowGlyph returns for the 256 CP437 bytes against the East Asian Width
 * table installed on the system. EastAsianWidths::read parses that table into a map of ranges, and
 * of() looks code points up in it. Both tests load their own copy and skip when the file cannot be
 * opened. One goes from byte to code point to width and then judges the glyph shown; the other
 * tries the reader alone on a few characters.
 */
#include "terminal/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "console/cp437.h"

namespace quotaman {
namespace {

// Unicode's East Asian Width property as Debian's unicode-data package
// ships it: lines "0000..001F;N" or "00A1;A", possibly with blanks around
// the fields, '#' starting a comment. Ranges not listed are N (neutral).
class EastAsianWidths {
 public:
  static constexpr const char* path = "/usr/share/unicode/EastAsianWidth.txt";

  static std::optional<EastAsianWidths> read() {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    EastAsianWidths widths;
    std::string line;
    while (std::getline(file, line)) {
      // Without a '#', find returns npos and substr keeps the whole line.
      line = line.substr(0, line.find('#'));
      const std::size_t semicolon = line.find(';');
      // Blank and comment-only lines end here, before stoul could throw on an empty field.
      if (semicolon == std::string::npos) continue;
      const std::string range = trimmed(line.substr(0, semicolon));
      const std::string width = trimmed(line.substr(semicolon + 1));
      const std::size_t dots = range.find("..");
      // "0000..001F" gives 0 and 0x1F. For "00A1" dots is npos, so substr takes the whole field
      // and the range is that one point.
      const auto first = static_cast<char32_t>(std::stoul(range.substr(0, dots), nullptr, 16));
      const auto last =
          dots == std::string::npos
              ? first
              : static_cast<char32_t>(std::stoul(range.substr(dots + 2), nullptr, 16));
      widths.ranges_[first] = {last, width};
    }
    return widths;
  }

  std::string of(char32_t point) const {
    // upper_bound finds the first range starting after the point, so the one before it is the only
    // candidate, provided ranges do not overlap. Its inclusive end is then checked, as the point
    // may lie in a gap.
    auto it = ranges_.upper_bound(point);
    if (it == ranges_.begin()) return "N";
    --it;
    return point <= it->second.last ? it->second.width : "N";
  }

  std::size_t size() const { return ranges_.size(); }

 private:
  struct Range {
    char32_t last;
    std::string width;
  };
  static std::string trimmed(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
  }
  std::map<char32_t, Range> ranges_;  // by first code point
};

// The narrow stand-ins replace exactly the glyphs Unicode leaves ambiguous
// in width, by one printable ASCII character each, and none of the 256 is
// wide on any terminal.
TEST(TerminalGlyphs, NarrowStandInsReplaceExactlyTheAmbiguousGlyphs) {
  const std::optional<EastAsianWidths> widths = EastAsianWidths::read();
  if (!widths) {
    GTEST_SKIP() << "no " << EastAsianWidths::path << " (Debian: unicode-data)";
  }
  // Unlisted points read as N, so a truncated table would otherwise pass for one with few
  // ambiguous glyphs.
  ASSERT_GT(widths->size(), 1000u) << "not the whole table";
  int ambiguous = 0;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    const char32_t point = cp437CodePoint(b);
    const std::string width = widths->of(point);
    SCOPED_TRACE(::testing::Message()
                 << "byte " << byte << ", U+" << std::hex << static_cast<std::uint32_t>(point)
                 << " (" << cp437Glyph(b) << "), width " << width);
    EXPECT_NE(width, "W");
    EXPECT_NE(width, "F");
    const std::string_view shown = narrowGlyph(b);
    if (width == "A") {
      ++ambiguous;
      // Fatal, since the next line reads shown[0].
      ASSERT_EQ(shown.size(), 1u) << "an ambiguous glyph left as it is";
      EXPECT_TRUE(shown[0] > 0x20 && shown[0] < 0x7F) << "a stand-in that is not printable ASCII";
    } else {
      EXPECT_EQ(shown, cp437Glyph(b)) << "a glyph replaced that every terminal draws narrow";
    }
  }
  EXPECT_EQ(ambiguous, 112);
}

// The reader itself, against properties that are well known.
TEST(TerminalGlyphs, EastAsianWidthsAreReadAsTheFileListsThem) {
  const std::optional<EastAsianWidths> widths = EastAsianWidths::read();
  if (!widths) {
    GTEST_SKIP() << "no " << EastAsianWidths::path << " (Debian: unicode-data)";
  }
  struct Case {
    const char* name;
    char32_t point;
    const char* width;
  };
  // 0x254B tests that a range's end is inclusive.
  const Case cases[] = {
      {"inverted exclamation mark", 0x00A1, "A"},
      {"first box drawing character", 0x2500, "A"},
      {"last of the light box drawing range", 0x254B, "A"},
      {"light shade", 0x2591, "N"},
      {"letter A", U'A', "Na"},
      {"CJK ideograph", 0x4E00, "W"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(widths->of(c.point), c.width);
  }
}

}  // namespace
}  // namespace quotaman
