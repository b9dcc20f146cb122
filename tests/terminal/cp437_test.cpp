#include "terminal/cp437.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace quotaman {
namespace {

// The generated table against the glyph table it was made from,
// src/terminal/cp437.tsv.
TEST(Cp437, MatchesTheGlyphTableForEveryByte) {
  const std::string path = QUOTAMAN_SOURCE_TREE "/src/terminal/cp437.tsv";
  std::ifstream table(path);
  ASSERT_TRUE(table) << "no glyph table at " << path;
  bool seen[256] = {};
  int rows = 0;
  std::string line;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string byteText, pointText;
    std::getline(fields, byteText, '\t');
    std::getline(fields, pointText, '\t');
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
  EXPECT_EQ(rows, 256);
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
