#include "exports/bulletin.h"

#include <algorithm>

#include "console/clock_text.h"
#include "console/pc_screen.h"
#include "exports/caller_name.h"
#include "report/report_header.h"
#include "report/report_trailer.h"

namespace quotaman {

namespace {

constexpr std::string_view lineEnd = "\r\n";

// The screen report's colours in colour mode: its title line light magenta
// on blue, everything after it yellow on blue.
constexpr std::uint8_t attributeOf(int foreground, int background) {
  return static_cast<std::uint8_t>(background * 16 + foreground);
}
constexpr std::uint8_t titleAttribute = attributeOf(pcColor::lightMagenta, pcColor::blue);
constexpr std::uint8_t textAttribute = attributeOf(pcColor::yellow, pcColor::blue);

// The PC's colour numbers run blue, green, cyan, red, magenta, brown, grey;
// ANSI's red, green, yellow, blue, magenta, cyan, white. The bright half of
// the foregrounds is ANSI's bold, as the PC's ANSI driver has it.
constexpr std::array<int, 8> ansiColourOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

std::string ansiColour(std::uint8_t attribute) {
  const int foreground = foregroundOf(attribute);
  std::string sequence = "\x1b[0;";
  if (foreground >= 8) {
    sequence += "1;";
  }
  sequence += std::to_string(30 + ansiColourOfPc[foreground % 8]);
  sequence += ';';
  sequence += std::to_string(40 + ansiColourOfPc[backgroundOf(attribute)]);
  sequence += 'm';
  return sequence;
}

std::string pcBoardColour(std::uint8_t attribute) {
  constexpr std::string_view hex = "0123456789ABCDEF";
  std::string code = "@X";
  code += hex[backgroundOf(attribute)];
  code += hex[foregroundOf(attribute)];
  return code;
}

// The board reads "@X" and two hex digits, and "@" + a word + "@" as a
// macro, wherever they stand. An "@" of a caller's name is followed by the
// line's own colour code, which changes nothing on the screen and leaves no
// "@" that could begin a code or a macro.
std::string pcBoardText(std::string_view text, const std::string& colour) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '@') {
      out += colour;
    }
  }
  return out;
}

std::string centred(const std::string& text) {
  const auto width = static_cast<std::size_t>(bulletinColumns);
  return text.size() >= width ? text : std::string((width - text.size()) / 2, ' ') + text;
}

std::string withoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

void addItems(std::vector<BulletinLine>& lines, std::uint8_t attribute,
              const std::vector<std::string>& items) {
  for (std::string& text : layOutItems(items, bulletinColumns)) {
    lines.push_back({attribute, std::move(text)});
  }
}

}  // namespace

BulletinFormat bulletinFormatForName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  if (name.ends_with(".ans")) {
    return BulletinFormat::Ansi;
  }
  if (name.ends_with(".txt") || name.ends_with(".asc")) {
    return BulletinFormat::Plain;
  }
  return BulletinFormat::PcBoard;
}

std::vector<std::string> layOutItems(const std::vector<std::string>& items, int width) {
  const auto room = static_cast<std::size_t>(width);
  std::vector<std::string> lines(1);
  for (std::string_view item : items) {
    if (!lines.back().empty() && lines.back().size() + item.size() > room) {
      lines.emplace_back();
    }
    while (lines.back().size() + item.size() > room) {
      const std::size_t piece = room - lines.back().size();
      lines.back() += item.substr(0, piece);
      item.remove_prefix(piece);
      lines.emplace_back();
    }
    lines.back() += item;
  }
  return lines;
}

std::vector<BulletinLine> bulletinLines(const ReportListing& listing, const std::tm& when,
                                        BulletinOrder order) {
  std::vector<const ListedCaller*> callers;
  callers.reserve(listing.callers.size());
  for (const ListedCaller& caller : listing.callers) {
    callers.push_back(&caller);
  }
  if (order == BulletinOrder::Ratio) {
    std::stable_sort(callers.begin(), callers.end(), [](const auto* a, const auto* b) {
      return a->userRatio != b->userRatio ? a->userRatio > b->userRatio
                                          : a->recordNumber < b->recordNumber;
    });
  }

  std::vector<BulletinLine> lines;
  lines.push_back({titleAttribute,
                   centred(reportMenuWords(reportNameOf(listing.reportKind), listing.ratioLimit))});
  addItems(lines, textAttribute,
           ReportHeader::settingsLineItems(listing.ratioLimit, listing.reportTitle,
                                           dateTextOf(when), timeTextOf(when)));
  lines.push_back({textAttribute, ""});
  lines.push_back({textAttribute, ReportHeader::columnHeaderText()});
  lines.push_back({textAttribute, ""});
  for (const ListedCaller* caller : callers) {
    std::vector<std::string> items(caller->items.begin(), caller->items.end());
    items[2] = displayName(items[2]);
    addItems(lines, textAttribute, items);
  }
  lines.push_back({textAttribute, std::string(bulletinColumns, '_')});
  lines.push_back({textAttribute, countLineText(static_cast<float>(listing.recordsScanned))});
  return lines;
}

std::string bulletinBytes(const std::vector<BulletinLine>& lines, BulletinFormat format) {
  std::string bytes;
  for (const BulletinLine& line : lines) {
    const std::string text = withoutTrailingBlanks(line.text);
    // The colour forms paint the whole line, as the screen's blue is
    // behind the whole report.
    const std::string padding(static_cast<std::size_t>(bulletinColumns) - text.size(), ' ');
    switch (format) {
      case BulletinFormat::PcBoard: {
        const std::string colour = pcBoardColour(line.attribute);
        bytes += colour + pcBoardText(text, colour) + padding;
        break;
      }
      case BulletinFormat::Ansi:
        bytes += ansiColour(line.attribute) + text + padding;
        break;
      case BulletinFormat::Plain:
        bytes += text;
        break;
    }
    bytes += lineEnd;
  }
  if (format == BulletinFormat::PcBoard) {
    bytes += "@X07";
  } else if (format == BulletinFormat::Ansi) {
    bytes += "\x1b[0m";
  }
  return bytes;
}

}  // namespace quotaman
