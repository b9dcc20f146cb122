/*
 * Converts callers between three forms: the text list, Caller values and the bytes of a USERS
 * file. parseCallers splits, trims and decodes each line and throws DescriptionError at the first
 * bad one, while describeCallers writes a list that parses back to the same callers. makeUsersFile
 * joins one record per caller, each filled with junk before the fields are written over it.
 * randomCallers invents callers from a seed. One hash, mix64, supplies both the junk and the
 * random draws, so equal input gives equal output.
 */
#include "users_maker.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "console/shell_quote.h"

namespace quotaman::mkusers {

namespace {

// SplitMix64's mixing step: a cheap hash with every input bit reaching
// every output bit, used for the junk and, stepped, for random boards.
std::uint64_t mix64(std::uint64_t z) {
  // The shifts and odd multipliers can each be undone, so different inputs give different results.
  // Unsigned overflow simply wraps and is part of the hash.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// A small generator whose whole sequence follows from its seed. Each call of its methods takes
// exactly one number from the sequence.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : state_(seed) {}
  // The step is odd, so the state runs through all 64-bit values before it repeats.
  std::uint64_t next() { return mix64(state_ += 0x9E3779B97F4A7C15u); }
  // A whole number from low to high, both included.
  int between(int low, int high) {
    // Needs low <= high. For 0 to 15 the remainder is taken by 16, which gives 0 to 15, and low is
    // added.
    return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
  }
  // chance(15) is true for 1 to 15 out of 1 to 100.
  bool chance(int percent) { return between(1, 100) <= percent; }
  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    // Entries have equal weight, so a value listed several times is picked that much more often.
    return items[next() % N];
  }

 private:
  std::uint64_t state_;
};

// The range covers a 16-bit field in both readings, signed and unsigned, so -1 and 65535 are both
// accepted and end up as the same two bytes.
constexpr int lowest16 = -32768;
constexpr int highest16 = 65535;

// Dropping \r lets lists with CRLF line ends parse. The result is a view into the caller's text,
// and is empty when there is nothing but blanks.
std::string_view trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Splits a line at the bars that are not escaped.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      // On a backslash at the very end this steps past the line and the loop stops; unescapeName
      // complains if that backslash ends the name.
      ++i;  // the escaped character is never a separator
    } else if (line[i] == '|') {
      fields.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  // The rest after the last bar is a field even when empty, so the count is the number of
  // unescaped bars plus one.
  fields.push_back(line.substr(start));
  return fields;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes \\, \|, \s and \xHH and copies everything else. The text must be trimmed already, so
// that a space written as \s is kept while the blanks around the field are not.
std::string unescapeName(std::string_view text, int lineNumber) {
  std::string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      name += text[i];
      continue;
    }
    if (i + 1 >= text.size()) {
      throw DescriptionError(lineNumber, "the name ends in a lone backslash");
    }
    const char kind = text[++i];
    if (kind == '\\' || kind == '|') {
      name += kind;
    } else if (kind == 's') {
      name += ' ';
    } else if (kind == 'x' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
               hexDigit(text[i + 2]) >= 0) {
      // For \xC9 this is 12 * 16 + 9 = 201. The two digits are then skipped, and the loop's own
      // step moves past the last one.
      name += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      throw DescriptionError(
          lineNumber, "unknown escape in the name: " + shellQuoted("\\" + std::string(1, kind)) +
                          " (use \\xHH, \\\\, \\| or \\s)");
    }
  }
  // Measured after decoding, since the limit is on stored bytes and not on characters typed.
  if (name.size() > userNameLength) {
    throw DescriptionError(lineNumber, "the name is " + std::to_string(name.size()) +
                                           " bytes long; at most 25 are stored");
  }
  return name;
}

// Reads a decimal int and checks it against low and high, both included. The two errors are kept
// apart: text that is not a number, and a number that does not fit.
int parseNumber(std::string_view text, const char* what, int low, int high, int lineNumber) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Stopping short of the end catches fractions: 3.5 stops at the point. A number too big for int
  // is consumed whole, so it passes this test and is reported as out of range below.
  if (text.empty() || error == std::errc::invalid_argument || stop != end) {
    throw DescriptionError(lineNumber,
                           std::string(what) + " is not a whole number: " + shellQuoted(text));
  }
  // The error code must be tested as well as the value: on overflow from_chars leaves value at 0,
  // which would pass as in range.
  if (error == std::errc::result_out_of_range || value < low || value > high) {
    throw DescriptionError(lineNumber, std::string(what) + " " + std::string(text) +
                                           " is outside " + std::to_string(low) + ".." +
                                           std::to_string(high));
  }
  return value;
}

// The reverse of unescapeName, escaping what the parser would otherwise trim, split at or take for
// a comment, along with bytes outside printable ASCII.
std::string escapeName(std::string_view name) {
  std::string text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const bool atAnEnd = i == 0 || i + 1 == name.size();
    if (byte == '\\' || byte == '|') {
      text += '\\';
      text += static_cast<char>(byte);
    } else if (byte == ' ' && atAnEnd) {
      // Inner spaces stay as they are; only the first and last would be lost to trimming.
      text += "\\s";
    } else if (byte < 0x20 || byte > 0x7E || (byte == '#' && i == 0)) {
      // Four characters such as \x09 and the terminating zero.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text;
}

}  // namespace

DescriptionError::DescriptionError(int lineNumber, const std::string& message)
    : std::runtime_error("line " + std::to_string(lineNumber) + ": " + message),
      lineNumber_(lineNumber) {}

// Reads one caller per line and keeps their order, which later decides the record numbers. The
// first bad line ends the parse with an exception, so no partial list is returned.
std::vector<Caller> parseCallers(std::string_view text) {
  std::vector<Caller> callers;
  int lineNumber = 0;
  while (!text.empty()) {
    const auto lineEnd = text.find('\n');
    const std::string_view line = text.substr(0, lineEnd);
    // Without a newline the rest is the last line, and the text becomes empty to end the loop. A
    // final newline does not produce an extra line.
    text = lineEnd == std::string_view::npos ? std::string_view{} : text.substr(lineEnd + 1);
    ++lineNumber;
    const std::string_view content = trimBlanks(line);
    // Blank and comment lines are skipped after being counted, so errors name the line as an
    // editor shows it.
    if (content.empty() || content.front() == '#') {
      continue;
    }
    const std::vector<std::string_view> fields = splitFields(line);
    if (fields.size() != 5) {
      throw DescriptionError(lineNumber,
                             "expected 5 fields (name | level | times on | uploads | "
                             "downloads), found " +
                                 std::to_string(fields.size()));
    }
    Caller caller;
    // Trimming comes before decoding; the other way round, the spaces that \s stands for would be
    // cut off.
    caller.userName = unescapeName(trimBlanks(fields[0]), lineNumber);
    caller.securityLevel = parseNumber(trimBlanks(fields[1]), "level", 0, 255, lineNumber);
    caller.timesOn =
        parseNumber(trimBlanks(fields[2]), "times on", lowest16, highest16, lineNumber);
    caller.uploads = parseNumber(trimBlanks(fields[3]), "uploads", lowest16, highest16, lineNumber);
    caller.downloads =
        parseNumber(trimBlanks(fields[4]), "downloads", lowest16, highest16, lineNumber);
    callers.push_back(std::move(caller));
  }
  return callers;
}

// Writes a header comment and one aligned line per caller. Names are escaped in a first pass
// because the column width must be known before the first line is written.
std::string describeCallers(const std::vector<Caller>& callers) {
  std::vector<std::string> names;
  std::size_t width = 0;
  for (const Caller& caller : callers) {
    names.push_back(escapeName(caller.userName));
    width = std::max(width, names.back().size());
  }
  std::string text = "# name | level | times on | uploads | downloads\n";
  for (std::size_t i = 0; i < callers.size(); ++i) {
    const Caller& c = callers[i];
    // Room for any int: four numbers of up to 11 characters, each after a three-character
    // separator, come to 56, plus the newline and the zero.
    char numbers[80];
    std::snprintf(numbers, sizeof numbers, " | %3d | %6d | %6d | %6d\n", c.securityLevel, c.timesOn,
                  c.uploads, c.downloads);
    // The padding goes after the escaped name and is trimmed away on reading, so it does not
    // become part of the name.
    text += names[i] + std::string(width - names[i].size(), ' ') + numbers;
  }
  return text;
}

// Tells the bytes that carry a caller's data from the junk. The counts take two bytes each. The
// name test has no lower bound and so relies on the name opening the record.
bool isFieldByte(std::size_t offset) {
  return offset < userNameOffset + userNameLength || offset == securityLevelOffset ||
         offset == timesOnOffset || offset == timesOnOffset + 1 || offset == uploadsOffset ||
         offset == uploadsOffset + 1 || offset == downloadsOffset || offset == downloadsOffset + 1;
}

std::uint8_t junkByte(std::size_t recordNumber, std::size_t offset) {
  // The shift keeps the record number clear of any offset below 65536, so each pair of record and
  // offset feeds the hash a different value.
  const auto byte = static_cast<std::uint8_t>(mix64((recordNumber << 16) ^ offset) & 0xFFu);
  // Zero is replaced so that a junk byte cannot pass for an empty one.
  return byte != 0 ? byte : 0x5A;
}

// Fills the whole record with junk first and then writes the fields over it; in the reverse order
// the junk would wipe the fields.
UserRecord::Bytes makeRecord(const Caller& caller, std::size_t recordNumber) {
  UserRecord::Bytes bytes;
  for (std::size_t i = 0; i < userRecordLength; ++i) {
    bytes[i] = junkByte(recordNumber, i);
  }
  writeUserFields(bytes, caller);
  return bytes;
}

std::string makeUsersFile(const std::vector<Caller>& callers) {
  std::string file;
  file.reserve(callers.size() * userRecordLength);
  for (std::size_t i = 0; i < callers.size(); ++i) {
    // Record numbers start at 1, and the junk depends on them, so moving a caller changes its
    // filler bytes too.
    const UserRecord::Bytes bytes = makeRecord(callers[i], i + 1);
    file.append(bytes.begin(), bytes.end());
  }
  return file;
}

// Invents count callers from one Draw. Each choice uses up numbers from the same sequence, so
// adding, removing or moving a draw changes the callers that follow for a given seed. A count of 0
// gives an empty board.
std::vector<Caller> randomCallers(std::size_t count, std::uint64_t seed) {
  // Invented name parts; their combinations name nobody.
  static constexpr std::array<const char*, 16> firstParts = {
      "ZAR",  "QUIN", "MOR", "BEL", "TAV", "FEN",  "ORL", "LUM",
      "KESS", "VAN",  "DRU", "PIM", "SOL", "GRIM", "NEB", "WEX"};
  static constexpr std::array<const char*, 8> firstEnds = {"BY",  "WICK", "LO", "DRA",
                                                           "NIX", "ETTE", "O",  "ANDER"};
  static constexpr std::array<const char*, 16> lastNames = {
      "GRUMBLEWORTH", "FIZZWIT",   "QUOBBLE",  "MARMALADE", "SPROCKETT", "DINGLEFOOT",
      "WOBBLECOMBE",  "TRUNDLE",   "PEBBLEBY", "NOODLEMAN", "BRISKET",   "CRUMPLEHORN",
      "OBBLESTONE",   "PIFFLEWAY", "ZONK",     "GLIMMERTON"};
  // Repeats act as weights: 10 and 30 have three chances in ten each, 20 has two, 40 and 100 one.
  static constexpr std::array<int, 10> levels = {10, 10, 10, 20, 20, 30, 30, 30, 40, 100};

  Draw draw(seed);
  std::vector<Caller> callers;
  callers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Caller c;
    // The longest combination, such as KESS, ANDER and GRUMBLEWORTH, takes 4 + 5 + 1 + 12 = 22
    // bytes, within the 25 a record stores. Longer parts must keep to that limit.
    c.userName =
        std::string(draw.pick(firstParts)) + draw.pick(firstEnds) + " " + draw.pick(lastNames);
    // About one caller in twenty gets any level from 0 to 255 instead of a usual one.
    c.securityLevel = draw.chance(5) ? draw.between(0, 255) : draw.pick(levels);
    c.timesOn = draw.between(1, 3000);
    c.uploads = draw.chance(15) ? 0 : draw.between(1, 200);
    if (draw.chance(10)) {
      c.downloads = draw.between(0, 5000);  // a heavy downloader
    } else {
      // No uploads count as one here, so such a caller still gets 0 to 15 downloads instead of
      // always 0.
      c.downloads = std::min(32767, (c.uploads == 0 ? 1 : c.uploads) * draw.between(0, 15));
    }
    if (draw.chance(1)) {
      // Done after the downloads are set, so that they are worked out from the ordinary count.
      // 40000, for example, reads back as 40000 - 65536 = -25536.
      c.uploads = draw.between(32768, 65535);  // reads as a negative count
    }
    callers.push_back(std::move(c));
  }
  return callers;
}

}  // namespace quotaman::mkusers
