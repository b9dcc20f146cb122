#include "exports/bulletin_page.h"

#include <array>

#include "console/cp437.h"
#include "console/pc_screen.h"

namespace quotaman {

namespace {

constexpr std::array<std::string_view, 16> vgaColours = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

// PC bytes as their glyphs in UTF-8, with HTML's own characters escaped.
std::string htmlText(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += cp437Glyph(static_cast<std::uint8_t>(c));
        break;
    }
  }
  return out;
}

std::string colourClasses() {
  std::string rules;
  for (std::size_t i = 0; i < vgaColours.size(); ++i) {
    const std::string n = std::to_string(i);
    rules += ".f" + n + "{color:" + std::string(vgaColours[i]) + "}";
    if (i < 8) {
      rules += ".b" + n + "{background-color:" + std::string(vgaColours[i]) + "}";
    }
    rules += "\n";
  }
  return rules;
}

}  // namespace

std::string_view pcColourRgb(int colour) {
  return vgaColours[static_cast<std::size_t>(colour) % vgaColours.size()];
}

std::string bulletinPage(const std::vector<BulletinLine>& lines, std::string_view header,
                         std::string_view footer) {
  const std::string title = lines.empty() ? std::string() : htmlText(lines.front().text);
  std::string page =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>";
  // The title line without the blanks that centre it.
  const std::size_t first = title.find_first_not_of(' ');
  page += first == std::string::npos ? std::string() : title.substr(first);
  // Rows of 16 pixels, as the VGA's text rows; the font small enough that a
  // glyph stays within its row (an underscore drawn lower would be painted
  // over by the next row's background).
  page +=
      "</title>\n"
      "<style>\n"
      "body{margin:0;background-color:#000000;color:#AAAAAA}\n"
      "pre.bulletin{margin:0;padding:0;font-family:\"DejaVu Sans Mono\",\"Liberation Mono\","
      "monospace;font-size:13px;line-height:16px;font-variant-ligatures:none}\n"
      "pre.bulletin span{display:inline-block;white-space:pre}\n";
  page += colourClasses();
  page += "</style>\n</head>\n<body>\n";
  page += header;
  page += "<pre class=\"bulletin\">";
  for (const BulletinLine& line : lines) {
    std::string text = line.text;
    text.resize(static_cast<std::size_t>(bulletinColumns), ' ');
    page += "<span class=\"f" + std::to_string(foregroundOf(line.attribute)) + " b" +
            std::to_string(backgroundOf(line.attribute)) + "\">" + htmlText(text) + "</span>\n";
  }
  page += "</pre>\n";
  page += footer;
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace quotaman
