#include "console/cp437.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace quotaman {
namespace {

// The reference table of the PC's glyphs stands in a shared/ folder beside
// the clone (../shared), or beside the folder of clones when the clone is a
// worktree one level down (../../shared).
std::optional<std::filesystem::path> referenceGlyphTable() {
  const std::filesystem::path tree = QUOTAMAN_SOURCE_TREE;
  for (const std::filesystem::path& candidate :
       {tree / ".." / "shared" / "cp437.tsv", tree / ".." / ".." / "shared" / "cp437.tsv"}) {
    if (std::filesystem::is_regular_file(candidate)) return candidate;
  }
  return std::nullopt;
}

// The table in cp437.h against the reference: one line per byte, the byte in
// hex, the code point as U+XXXX and the glyph; '#' starts a comment line.
TEST(Cp437, MatchesTheReferenceGlyphTableForEveryByte) {
  const std::optional<std::filesystem::path> path = referenceGlyphTable();
  if (!path) {
    GTEST_SKIP() << "no reference glyph table shared/cp437.tsv beside " << QUOTAMAN_SOURCE_TREE
                 << " or beside its parent folder";
  }
  std::ifstream table(*path);
  ASSERT_TRUE(table) << "cannot read " << *path;
  bool seen[256] = {};
  int rows = 0;
  std::string line;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string byteText, pointText;
    std::getline(fields, byteText, '\t');
    std::getline(fields, pointText, '\t');
    ASSERT_LE(byteText.size() + pointText.size() + 2, line.size())
        << "fewer than three fields: " << line;
    const std::string glyph = line.substr(byteText.size() + pointText.size() + 2);
    const auto byte = static_cast<std::uint8_t>(std::stoi(byteText, nullptr, 16));
    SCOPED_TRACE(byteText);
    ASSERT_EQ(pointText.substr(0, 2), "U+");
    EXPECT_EQ(cp437CodePoint(byte),
              static_cast<char32_t>(std::stoul(pointText.substr(2), nullptr, 16)));
    EXPECT_EQ(cp437Glyph(byte), glyph);
    EXPECT_FALSE(seen[byte]) << "listed twice";
    seen[byte] = true;
    ++rows;
  }
  EXPECT_EQ(rows, 256) << "in " << *path;
}

// The check the table's compile-time tests rest on: it must take one
// well-formed code point and refuse everything else.
TEST(Cp437, OnlyCodePointRefusesAnythingButOneWellFormedSequence) {
  struct Case {
    const char* name;
    std::string_view text;
    char32_t expected;
  };
  const Case cases[] = {
      {"ASCII letter", "A", U'A'},
      {"two bytes", "\xC2\xA0", 0xA0},
      {"three bytes", "\xE2\x96\x88", 0x2588},
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600},
      {"empty", "", notOneCodePoint},
      {"two code points", "AB", notOneCodePoint},
      {"a sequence and more",
       "\xC2\xA0"
       "A",
       notOneCodePoint},
      {"cut short", "\xE2\x96", notOneCodePoint},
      {"lone continuation byte", "\x80", notOneCodePoint},
      {"bad continuation byte", "\xE2\x41\x88", notOneCodePoint},
      {"overlong slash", "\xC0\xAF", notOneCodePoint},
      {"overlong three bytes", "\xE0\x80\xAF", notOneCodePoint},
      {"surrogate", "\xED\xA0\x80", notOneCodePoint},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", notOneCodePoint},
      {"no lead byte of five", "\xF8\x88\x80\x80\x80", notOneCodePoint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(onlyCodePoint(c.text), c.expected);
  }
}

TEST(Cp437, NoByteDrawsAsAControlCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string_view glyph = cp437Glyph(static_cast<std::uint8_t>(byte));
    ASSERT_FALSE(glyph.empty());
    for (char c : glyph) {
      const auto unit = static_cast<unsigned char>(c);
      EXPECT_TRUE(unit >= 0x20 && unit != 0x7F) << "a C0 control or DEL";
    }
    // In UTF-8 the C1 controls U+0080 to U+009F begin with C2 80 to C2 9F.
    EXPECT_FALSE(glyph.size() == 2 && static_cast<unsigned char>(glyph[0]) == 0xC2 &&
                 static_cast<unsigned char>(glyph[1]) <= 0x9F)
        << "a C1 control";
  }
  // The ones a screen shows where a terminal would act: NUL, BEL, ESC, DEL.
  EXPECT_EQ(cp437Glyph(0x00), " ");
  EXPECT_EQ(cp437Glyph(0x07), "•");
  EXPECT_EQ(cp437Glyph(0x1B), "←");
  EXPECT_EQ(cp437Glyph(0x7F), "⌂");
  EXPECT_EQ(cp437Glyph(0xFF), "\u00A0");
}

}  // namespace
}  // namespace quotaman
