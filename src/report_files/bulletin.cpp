#include "report_files/bulletin.h"

#include <algorithm>

#include "console/clock_text.h"
#include "console/number_form.h"
#include "console/pc_screen.h"
#include "report/report_header.h"
#include "report/report_trailer.h"
#include "report_files/caller_name.h"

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
// macro (@CLS@, @PAUSE@, @HANGUP@, @POS:70@), wherever they stand and in
// every form, since it shows them all through one display-file reader. In
// the colour forms an "@" of a caller's name is followed by the line's own
// colour, which changes nothing on the screen and leaves no "@" that could
// begin a code or a macro; the plain form has no code that shows nothing,
// and shows the "@" as the PC's small "a" (0xA6), one column as the "@".
std::string withAtSignsDefused(std::string_view text, const std::string& colour) {
  constexpr char plainAtSign = '\xA6';
  std::string out;
  for (const char c : text) {
    if (c == '@' && colour.empty()) {
      out += plainAtSign;
      continue;
    }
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

using LineSink = std::function<void(const BulletinLine&)>;

void addItems(const LineSink& lines, std::uint8_t attribute,
              const std::vector<std::string>& items) {
  for (std::string& text : layOutItems(items, bulletinColumns)) {
    lines({attribute, std::move(text)});
  }
}

// One line in the form asked for, with its line end.
void appendLine(std::string& bytes, const BulletinLine& line, BulletinFormat format) {
  const std::string text = withoutTrailingBlanks(line.text);
  // The colour forms paint the whole line, as the screen's blue is
  // behind the whole report.
  const std::string padding(static_cast<std::size_t>(bulletinColumns) - text.size(), ' ');
  switch (format) {
    case BulletinFormat::PcBoard: {
      const std::string colour = pcBoardColour(line.attribute);
      bytes += colour + withAtSignsDefused(text, colour) + padding;
      break;
    }
    case BulletinFormat::Ansi: {
      const std::string colour = ansiColour(line.attribute);
      bytes += colour + withAtSignsDefused(text, colour) + padding;
      break;
    }
    case BulletinFormat::Plain:
      bytes += withAtSignsDefused(text, {});
      break;
    case BulletinFormat::Html:
      // The page is made by bulletinPage; a browser reads no @ codes.
      bytes += text;
      break;
  }
  bytes += lineEnd;
}

// What ends the lines: the colour put back.
std::string_view closing(BulletinFormat format) {
  switch (format) {
    case BulletinFormat::PcBoard:
      return "@X07";
    case BulletinFormat::Ansi:
      return "\x1b[0m";
    case BulletinFormat::Plain:
    case BulletinFormat::Html:
      break;
  }
  return {};
}

// A number's digits, without the number form's blanks.
std::string digitsOf(float value) {
  const std::string form = numberForm(value);
  const std::size_t first = form.find_first_not_of(' ');
  const std::size_t last = form.find_last_not_of(' ');
  return form.substr(first, last - first + 1);
}

// Blanks taken from the end of a text, at most `most`, one always left.
std::size_t takeTrailingBlanks(std::string& text, std::size_t most) {
  std::size_t taken = 0;
  while (taken < most && text.size() >= 2 && text.back() == ' ' && text[text.size() - 2] == ' ') {
    text.pop_back();
    ++taken;
  }
  return taken;
}

// Blanks taken from the first run of blanks of a text (the one after ":1"),
// at most `most`, one always left.
std::size_t takeInnerBlanks(std::string& text, std::size_t most) {
  const std::size_t start = text.find(' ');
  if (start == std::string::npos) {
    return 0;
  }
  std::size_t end = text.find_first_not_of(' ', start);
  end = end == std::string::npos ? text.size() : end;
  const std::size_t taken = std::min(most, end - start - 1);
  text.erase(start, taken);
  return taken;
}

std::string callerCount(int count) {
  return std::to_string(count) + (count == 1 ? " caller" : " callers");
}

// The column header with the mark's column: its name one blank after
// TIMES ON, where a detail line of the usual width has four blanks after
// its last field, so that an eight-column date ends in the 79th column.
std::string markedColumnHeader() {
  return withoutTrailingBlanks(ReportHeader::columnHeaderText()) + " " +
         std::string(markColumnHeader);
}

std::string markItem(const ListingMarks& marks, const CallerMark& mark) {
  const std::string text = markColumnText(marks, mark);
  return text.empty() ? text : "    " + text;
}

}  // namespace

std::string defaultBulletinTitle(const ReportListing& listing) {
  const std::string limit = digitsOf(listing.ratioLimit);
  switch (reportNameOf(listing.reportKind)) {
    case ReportName::LowUsers:
      return "LOW callers within the " + limit + ":1 ratio who have uploaded";
    case ReportName::NewUsers:
      return "NEW callers who have uploaded at least 1 file";
    case ReportName::Violators:
      break;
  }
  return "Callers above the " + limit + ":1 ratio";
}

std::vector<std::string> bulletinDetailItems(const ListedCaller& caller) {
  std::vector<std::string> items(caller.items.begin(), caller.items.end());
  // The numeric fields and how wide the report prints each.
  constexpr std::array<std::pair<std::size_t, std::size_t>, 6> fields = {
      {{0, 4}, {3, 4}, {5, 4}, {7, 4}, {ratioItem, 2}, {11, 4}}};
  const std::array<float, 6> values = {static_cast<float>(caller.recordNumber),
                                       static_cast<float>(caller.uploads),
                                       static_cast<float>(caller.downloads),
                                       static_cast<float>(caller.securityLevel),
                                       caller.userRatio,
                                       static_cast<float>(caller.timesOn)};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto [item, width] = fields[i];
    if (!items[item].starts_with('%')) {
      continue;
    }
    // The number in full, ending where its field ends: the room comes from
    // the blanks before it, then from those after it, one blank kept
    // between columns; only a number wider than both moves what follows.
    items[item] = digitsOf(values[i]);
    std::size_t wanted = items[item].size() - width;
    if (item > 0) {
      wanted -= takeTrailingBlanks(items[item - 1], wanted);
    }
    if (item + 1 < items.size()) {
      takeInnerBlanks(items[item + 1], wanted);
    }
  }
  return items;
}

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
  if (name.ends_with(".html") || name.ends_with(".htm")) {
    return BulletinFormat::Html;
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
                                        BulletinOrder order, const BulletinShape& shape,
                                        const ListingMarks* marks) {
  std::vector<BulletinLine> lines;
  forEachBulletinLine(
      listing, when, order, shape, [&lines](const BulletinLine& line) { lines.push_back(line); },
      marks);
  return lines;
}

void forEachBulletinLine(const ReportListing& listing, const std::tm& when, BulletinOrder order,
                         const BulletinShape& shape, const LineSink& lines,
                         const ListingMarks* marks) {
  // In the ratio's order, the callers by their place in the list: the
  // order alone is kept, not a second copy of them. The report's order is
  // the list's own and needs none.
  std::vector<std::uint32_t> sorted;
  if (order == BulletinOrder::Ratio) {
    sorted.resize(listing.callers.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      sorted[i] = static_cast<std::uint32_t>(i);
    }
    const ListedCallers& list = listing.callers;
    std::stable_sort(sorted.begin(), sorted.end(), [&list](std::uint32_t a, std::uint32_t b) {
      return list.userRatio(a) != list.userRatio(b) ? list.userRatio(a) > list.userRatio(b)
                                                    : list.recordNumber(a) < list.recordNumber(b);
    });
  }
  const std::size_t count = listing.callers.size();
  const auto placeOf = [&sorted](std::size_t shownAt) -> std::size_t {
    return sorted.empty() ? shownAt : sorted[shownAt];
  };

  lines({titleAttribute, centred(shape.title.value_or(defaultBulletinTitle(listing)))});
  addItems(lines, textAttribute,
           ReportHeader::settingsLineItems(listing.ratioLimit, listing.reportTitle,
                                           dateTextOf(when), timeTextOf(when)));
  lines({textAttribute, ""});
  lines(
      {textAttribute, marks == nullptr ? ReportHeader::columnHeaderText() : markedColumnHeader()});
  lines({textAttribute, ""});
  const std::size_t shown =
      shape.limit ? std::min(count, static_cast<std::size_t>(*shape.limit)) : count;
  for (std::size_t i = 0; i < shown; ++i) {
    const std::size_t place = placeOf(i);
    std::vector<std::string> items = bulletinDetailItems(listing.callers[place]);
    items[2] = displayName(items[2]);
    if (marks != nullptr && place < marks->callers.size()) {
      items.push_back(markItem(*marks, marks->callers[place]));
    }
    addItems(lines, textAttribute, items);
  }
  if (shown < count) {
    const int more = static_cast<int>(count - shown);
    lines({textAttribute, "      ... and " + std::to_string(more) +
                              (more == 1 ? " more caller" : " more callers")});
  }
  if (listing.exemptionAsked()) {
    lines({textAttribute, "      Exempt, not listed: " + callerCount(listing.callersExempted)});
  }
  lines({textAttribute, std::string(bulletinColumns, '_')});
  lines({textAttribute, countLineText(static_cast<float>(listing.recordsScanned))});
  if (marks != nullptr) {
    for (std::string& text : historyLines(listing, *marks, HistoryLinesFor::Bulletin)) {
      addItems(lines, textAttribute, {std::move(text)});
    }
  }
}

std::string bulletinBytes(const std::vector<BulletinLine>& lines, BulletinFormat format) {
  std::string bytes;
  for (const BulletinLine& line : lines) {
    appendLine(bytes, line, format);
  }
  bytes += closing(format);
  return bytes;
}

bool writeBulletin(const ReportListing& listing, const std::tm& when, BulletinOrder order,
                   BulletinFormat format, const BulletinShape& shape, const ByteSink& sink,
                   const ListingMarks* marks) {
  ByteStream out(sink);
  std::string bytes;
  forEachBulletinLine(
      listing, when, order, shape,
      [&](const BulletinLine& line) {
        bytes.clear();
        appendLine(bytes, line, format);
        out << bytes;
      },
      marks);
  out << closing(format);
  return out.flush();
}

}  // namespace quotaman
