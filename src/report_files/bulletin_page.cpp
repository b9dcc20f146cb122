/*
 * Turns a bulletin's coloured lines into one complete HTML page, either as a string from lines
 * already made or piece by piece to a sink while the lines are being made. Both ways use the same
 * three steps in the same order: the head with its style rules, one span per line, then the end
 * that closes the tags the head opened. The spans name colour classes that the head defines from
 * the colour table, so the two must agree on class names.
 */
#include "report_files/bulletin_page.h"

#include <array>

#include "console/cp437.h"
#include "console/pc_screen.h"
#include "report_files/byte_stream.h"

namespace quotaman {

namespace {

// Indexed by PC colour number; the first eight entries serve as backgrounds too.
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

// Everything before the first line of the list: the title is the title line
// without the blanks that centre it.
void appendPageHead(std::string& page, std::string_view titleLine, std::string_view header) {
  const std::string title = htmlText(titleLine);
  page +=
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>";
  // A title of blanks alone gives npos, which substr would throw on, so it becomes an empty title.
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
}

void appendPageLine(std::string& page, const BulletinLine& line) {
  std::string text = line.text;
  // Padding comes before escaping because here one byte is one column: "A&B" gets 76 blanks,
  // whereas its escaped form would count "&amp;" as five. A longer line is cut to 79.
  text.resize(static_cast<std::size_t>(bulletinColumns), ' ');
  page += "<span class=\"f" + std::to_string(foregroundOf(line.attribute)) + " b" +
          std::to_string(backgroundOf(line.attribute)) + "\">" + htmlText(text) + "</span>\n";
}

void appendPageEnd(std::string& page, std::string_view footer) {
  page += "</pre>\n";
  page += footer;
  page += "</body>\n</html>\n";
}

}  // namespace

std::string_view pcColourRgb(int colour) {
  // The remainder keeps any number inside the table: 17 gives entry 1, and -1, made unsigned,
  // gives entry 15.
  return vgaColours[static_cast<std::size_t>(colour) % vgaColours.size()];
}

std::string bulletinPage(const std::vector<BulletinLine>& lines, std::string_view header,
                         std::string_view footer) {
  std::string page;
  // front() on an empty vector is undefined, so no lines means an empty title.
  appendPageHead(page, lines.empty() ? std::string_view() : lines.front().text, header);
  for (const BulletinLine& line : lines) {
    appendPageLine(page, line);
  }
  appendPageEnd(page, footer);
  return page;
}

bool writeBulletinPage(const ReportListing& listing, const std::tm& when, BulletinOrder order,
                       const BulletinShape& shape, std::string_view header, std::string_view footer,
                       const ByteSink& sink, const ListingMarks* marks) {
  ByteStream out(sink);
  std::string bytes;
  bool begun = false;
  forEachBulletinLine(
      listing, when, order, shape,
      [&](const BulletinLine& line) {
        bytes.clear();
        if (!begun) {
          // The page's title is its first line.
          appendPageHead(bytes, line.text, header);
          begun = true;
        }
        appendPageLine(bytes, line);
        out << bytes;
      },
      marks);
  bytes.clear();
  // Without a single line the callback never ran, so the head is written here to keep the page
  // whole.
  if (!begun) {
    appendPageHead(bytes, {}, header);
  }
  appendPageEnd(bytes, footer);
  out << bytes;
  // Hands over the last partial piece. A refusal by the sink shows only in this result: the lines
  // are still made after it, but the stream drops them.
  return out.flush();
}

}  // namespace quotaman
