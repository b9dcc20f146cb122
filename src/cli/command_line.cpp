#include "cli/command_line.h"

#include <array>
#include <charconv>
#include <deque>
#include <optional>
#include <utility>

#include "cli/argument_scanner.h"
#include "cli/version.h"
#include "console/console.h"
#include "console/entry_rules.h"
#include "console/run_error.h"
#include "console/shell_quote.h"
#include "run/settings_dialog.h"

namespace quotaman::CommandLine {

namespace {

constexpr std::string_view programName = "quotaman";

// An answer of one letter. Built whole and moved in: GCC 12 at -O3 warns
// falsely (-Wrestrict) on a literal assigned over a string.
std::string letter(char answer) {
  return std::string(1, answer);
}

// Starts from a fresh Request, so no answer or file from the options already read goes along with
// the refusal.
Request refused(std::string_view mistake, std::string_view suggestion = {}) {
  Request request;
  request.action = Action::Refuse;
  request.refusal = ArgumentScanner::refusal(programName, mistake, suggestion);
  return request;
}

// Changes only the ASCII letters, whatever the locale: "UTF-8" becomes "utf-8", and bytes above
// 127 stay as they are.
std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

// What a value must be, for the message that refuses another.
struct Question {
  std::string_view name;   // "the ratio limit question"
  std::string_view takes;  // "a number, such as 10"
};

// Builds, for example, "--ratio 'abc': the ratio limit question takes a number, such as 10". A
// reason in `why` is put straight before the question's name, so it must bring its own separator,
// as "too large; " does.
std::string refusalOf(const ArgumentScanner::Item& item, const Question& question,
                      std::string_view why = {}) {
  return item.spelling + " " + shellQuoted(item.value) + ": " + std::string(why) +
         std::string(question.name) + " takes " + std::string(question.takes);
}

// A number answer must be one the number entry rule reads whole: the dialog
// would take "1O" as 1 and "abc" as 0 without a word, which an answer given
// blind must not do. It is typed as given, so it must fit an entry too.
std::optional<std::string> numberMistake(const ArgumentScanner::Item& item,
                                         const Question& question) {
  // The length is tested before the number is read, so an overlong value is refused as not being
  // an answer at all, never as too large.
  if (item.value.size() > static_cast<std::size_t>(Console::maxEntryLength)) {
    return refusalOf(item, question);
  }
  // A RunError from the entry rule is taken to mean a number out of range and becomes a refusal
  // like the others. Any other exception passes through to the caller of parse.
  try {
    if (!numberEntryReadsWhole(item.value)) {
      return refusalOf(item, question);
    }
  } catch (const RunError&) {
    return refusalOf(item, question, "too large; ");
  }
  return std::nullopt;
}

// The output as the question takes it: P, S or B in either case, typed as
// given, or the word, typed as its capital letter.
std::optional<std::string> outputAnswer(std::string_view value) {
  const std::string word = lowerCase(value);
  if (word == "printer") {
    return "P";
  }
  if (word == "screen") {
    return "S";
  }
  if (word == "both") {
    return "B";
  }
  // The dialog's own test decides on the letters, so both accept the same ones. It gets the value
  // as typed, not lowered, and "p" stays "p" where "Printer" becomes "P".
  if (SettingsDialog::acceptsOutputAnswer(value)) {
    return std::string(value);
  }
  return std::nullopt;
}

// The report's number as the menu takes it; the menu itself reads any
// other number as report 1, which an answer given blind must not rely on.
std::optional<std::string> reportAnswer(std::string_view value) {
  // The whole value must match: "LOW" gives "2", while "1.0", "01" or "4" give nothing and are
  // refused by parse.
  const std::string word = lowerCase(value);
  if (word == "1" || word == "violators") {
    return "1";
  }
  if (word == "2" || word == "low") {
    return "2";
  }
  if (word == "3" || word == "new") {
    return "3";
  }
  return std::nullopt;
}

// An option that takes one of a few words, in any case: the terminal, the
// glyphs, the printer's character set, the sound, the bulletin's form and
// order.
template <typename Choice, std::size_t count>
struct Setting {
  std::string_view name;   // "the terminal"
  std::string_view takes;  // "ansi-bbs or unicode"
  // The spellings here must be in lower case, since the value is lowered before it is compared;
  // one with a capital could never be chosen.
  std::array<std::pair<std::string_view, Choice>, count> words;
};

// Writes `choice` only when a word matches and otherwise leaves it alone. For "--sound loud" the
// message ends "the sound is auto, device, bell or off".
template <typename Choice, std::size_t count>
std::optional<std::string> settingMistake(const ArgumentScanner::Item& item,
                                          const Setting<Choice, count>& setting, Choice& choice) {
  const std::string word = lowerCase(item.value);
  for (const auto& [spelling, meaning] : setting.words) {
    if (word == spelling) {
      choice = meaning;
      return std::nullopt;
    }
  }
  return item.spelling + " " + shellQuoted(item.value) + ": " + std::string(setting.name) + " is " +
         std::string(setting.takes);
}

constexpr Setting<TerminalKind, 2> terminalSetting{
    "the terminal",
    "ansi-bbs or unicode",
    {{{"ansi-bbs", TerminalKind::AnsiBbs}, {"unicode", TerminalKind::Unicode}}}};
constexpr Setting<GlyphWidth, 2> glyphsSetting{
    "the glyphs' width",
    "unicode or narrow",
    {{{"unicode", GlyphWidth::Unicode}, {"narrow", GlyphWidth::Narrow}}}};
constexpr Setting<PrinterCharset, 2> printerCharsetSetting{
    "the printer's character set",
    "cp437 or utf-8",
    {{{"cp437", PrinterCharset::Cp437}, {"utf-8", PrinterCharset::Utf8}}}};
constexpr Setting<SoundChoice, 4> soundSetting{"the sound",
                                               "auto, device, bell or off",
                                               {{{"auto", SoundChoice::Automatic},
                                                 {"device", SoundChoice::Device},
                                                 {"bell", SoundChoice::Bell},
                                                 {"off", SoundChoice::Off}}}};
constexpr Setting<BulletinFormat, 4> bulletinFormatSetting{"the bulletin's form",
                                                           "pcboard, ansi, plain or html",
                                                           {{{"pcboard", BulletinFormat::PcBoard},
                                                             {"ansi", BulletinFormat::Ansi},
                                                             {"plain", BulletinFormat::Plain},
                                                             {"html", BulletinFormat::Html}}}};
constexpr Setting<BulletinOrder, 2> bulletinOrderSetting{
    "the bulletin's order",
    "report or ratio",
    {{{"report", BulletinOrder::Report}, {"ratio", BulletinOrder::Ratio}}}};

// These texts serve the refusals only. The numbers in them are examples, neither defaults nor
// limits.
constexpr Question ratioQuestion{"the ratio limit question", "a number, such as 10"};
constexpr Question lowQuestion{"the LOW level question", "a number, such as 10"};
constexpr Question newQuestion{"the NEW level question", "a number, such as 20"};
constexpr Question outputQuestion{"the output question", "printer, screen or both (P, S or B)"};
constexpr Question reportQuestion{"the report menu", "1, 2 or 3 (violators, low or new)"};

// The files asked for, as the options left them (each given twice takes the
// last), or the mistake among them.
struct FileOptions {
  std::optional<std::string> bulletin;
  std::optional<BulletinFormat> bulletinFormat;
  std::optional<BulletinOrder> bulletinOrder;
  std::optional<std::string> csv;
  std::optional<std::string> json;
  std::string bulletinFormatSpelling;  // the option as written, for a refusal
  std::string bulletinSortSpelling;
  // What the sysop puts into the bulletin, and the first option of it as
  // written, for the refusal of one without a bulletin.
  BulletinDress dress;
  std::string dressSpelling;

  void dressedBy(const ArgumentScanner::Item& item) {
    if (dressSpelling.empty()) {
      dressSpelling = item.spelling;
    }
  }
};

// The longest bulletin limit: a board has at most 9999 callers.
constexpr int mostBulletinCallers = 9999;

std::optional<int> bulletinLimitOf(std::string_view text) {
  int limit = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, limit);
  if (text.empty() || text.front() == '-' || text.front() == '+' || error != std::errc() ||
      stop != end || limit < 1 || limit > mostBulletinCallers) {
    return std::nullopt;
  }
  return limit;
}

// A title typed in UTF-8 as the PC's bytes the bulletin is written in: each
// character one byte of the PC's character set that a caller's terminal
// prints (no control byte, no glyph of one), at most one line of the
// bulletin. None when a character has no such byte or the text is no UTF-8.
std::optional<std::string> pcTitleOf(std::string_view text) {
  std::string bytes;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || at + length > text.size()) {
      return std::nullopt;
    }
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) {
        return std::nullopt;
      }
      point = (point << 6) | (next & 0x3F);
    }
    at += length;
    std::optional<char> byte;
    for (int b = 0x20; b <= 0xFF && !byte; ++b) {
      if (b != 0x7F && cp437CodePoint(static_cast<std::uint8_t>(b)) == point) {
        byte = static_cast<char>(b);
      }
    }
    if (!byte) {
      return std::nullopt;
    }
    bytes += *byte;
  }
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(bulletinColumns)) {
    return std::nullopt;
  }
  return bytes;
}

// An empty value can come from "--csv=" or from an empty argument after "--csv". With nothing at
// all after "--csv", the scanner has already reported the missing value.
std::optional<std::string> fileMistake(const ArgumentScanner::Item& item) {
  if (item.value.empty()) {
    return item.spelling + " '': takes a file name";
  }
  return std::nullopt;
}

// The requests in the order bulletin, csv, json, or the mistake: a bulletin
// setting without a bulletin, or one name for two files.
std::optional<std::string> fileRequests(const FileOptions& options,
                                        std::vector<ReportFileRequest>& requests) {
  if (!options.bulletin && options.bulletinFormat) {
    return options.bulletinFormatSpelling + ": there is no --bulletin FILE to write";
  }
  if (!options.bulletin && options.bulletinOrder) {
    return options.bulletinSortSpelling + ": there is no --bulletin FILE to write";
  }
  if (!options.bulletin && !options.dressSpelling.empty()) {
    return options.dressSpelling + ": there is no --bulletin FILE to write";
  }
  if (options.bulletin) {
    requests.push_back({ReportFileKind::Bulletin, *options.bulletin,
                        options.bulletinFormat.value_or(bulletinFormatForName(*options.bulletin)),
                        options.bulletinOrder.value_or(BulletinOrder::Report)});
  }
  if (options.csv) {
    requests.push_back({ReportFileKind::Csv, *options.csv});
  }
  if (options.json) {
    requests.push_back({ReportFileKind::Json, *options.json});
  }
  const auto optionOf = [](ReportFileKind kind) {
    return kind == ReportFileKind::Bulletin ? "--bulletin"
           : kind == ReportFileKind::Csv    ? "--csv"
                                            : "--json";
  };
  for (std::size_t i = 0; i < requests.size(); ++i) {
    for (std::size_t j = i + 1; j < requests.size(); ++j) {
      if (requests[i].path == requests[j].path) {
        return std::string(optionOf(requests[i].kind)) + " and " + optionOf(requests[j].kind) +
               " " + shellQuoted(requests[i].path) + ": one file cannot take two of them";
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// The request as the options read so far have made it, and what they leave
// for the end: the report's files, and whether the help or the version is
// asked for.
struct Reading {
  Request request;
  FileOptions files;
  bool usageAsked = false;
  bool versionAsked = false;
};

namespace {

using Item = ArgumentScanner::Item;
using Mistake = std::optional<std::string>;

// A question answered twice takes the last answer, as with most tools.
Mistake number(const Item& item, const Question& question, std::optional<std::string>& answer) {
  if (auto mistake = numberMistake(item, question)) {
    return mistake;
  }
  answer = std::string(item.value);
  return std::nullopt;
}

// A file's name, kept as the row keeps it (a name, or perhaps none).
template <typename Path>
Mistake fileName(const Item& item, Path& path) {
  path = std::string(item.value);
  return fileMistake(item);
}

// The options, one a row, in the order --help names them (but for --help
// and --version, named in its closing lines); a row without a help line is
// named on the line before it. The scanner takes them in this order too: of
// two long names as near to a mistyped one, the first is suggested.
constexpr auto rows = std::to_array<Option>({
    {"directory", 'C', "DIR",
     "  -C, --directory DIR  run in DIR; --read-only: USERS read-only, must be there",
     [](const Item& item, Reading& reading) -> Mistake {
       reading.request.directories.emplace_back(item.value);
       return std::nullopt;
     }},
    // --help and --version stand after -C, where they have always stood for
    // the scanner: a mistyped name as near to one of them as to a later option
    // is taken for them ("--nemp" for --help, not --new). Their help line
    // opens the help's closing lines.
    {"help", 'h', "", "",
     [](const Item&, Reading& reading) -> Mistake {
       reading.usageAsked = true;
       return std::nullopt;
     }},
    {"version", 0, "", "",
     [](const Item&, Reading& reading) -> Mistake {
       reading.versionAsked = true;
       return std::nullopt;
     }},
    {"read-only", 0, "", "",
     [](const Item&, Reading& reading) -> Mistake {
       reading.request.readOnly = true;
       return std::nullopt;
     }},
    // Its files are read before every other option, in parse.
    {"options-file", 0, "FILE",
     "      --options-file FILE  FILE's long options first, one a line: ratio 10",
     [](const Item&, Reading&) -> Mistake { return std::nullopt; }},
    {"color", 0, "", "      --color, --mono  answer the colour question (and the title's ENTER)",
     [](const Item&, Reading& reading) -> Mistake {
       reading.request.answers.color = letter('Y');
       return std::nullopt;
     }},
    {"mono", 0, "", "",
     [](const Item&, Reading& reading) -> Mistake {
       reading.request.answers.color = letter('N');
       return std::nullopt;
     }},
    {"ratio", 0, "N",
     "      --ratio N, --low N, --new N  answer the ratio limit and level questions",
     [](const Item& item, Reading& reading) {
       return number(item, ratioQuestion, reading.request.answers.ratioLimit);
     }},
    {"low", 0, "N", "",
     [](const Item& item, Reading& reading) {
       return number(item, lowQuestion, reading.request.answers.lowLevel);
     }},
    {"new", 0, "N", "",
     [](const Item& item, Reading& reading) {
       return number(item, newQuestion, reading.request.answers.newLevel);
     }},
    {"output", 0, "printer|screen|both",
     "      --output printer|screen|both, --report 1|2|3 (violators, low, new)",
     [](const Item& item, Reading& reading) -> Mistake {
       reading.request.answers.output = outputAnswer(item.value);
       return reading.request.answers.output ? Mistake() : refusalOf(item, outputQuestion);
     }},
    {"report", 0, "1|2|3", "",
     [](const Item& item, Reading& reading) -> Mistake {
       reading.request.answers.report = reportAnswer(item.value);
       return reading.request.answers.report ? Mistake() : refusalOf(item, reportQuestion);
     }},
    {"yes", 0, "", "      --yes, --pages   answer Y to the summary; ENTER at every page and the end",
     [](const Item&, Reading& reading) -> Mistake {
       reading.request.answers.confirm = letter('Y');
       return std::nullopt;
     }},
    {"pages", 0, "", "",
     [](const Item&, Reading& reading) -> Mistake {
       reading.request.answers.pages = true;
       return std::nullopt;
     }},
    {"exempt", 0, "LEVELS",
     "      --exempt LEVELS, --exempt-names FILE  callers listed nowhere (100-255)",
     [](const Item& item, Reading& reading) -> Mistake {
       const auto levels = parseLevelList(item.value);
       if (!levels) {
         return item.spelling + " " + shellQuoted(item.value) +
                ": the exempt levels are levels from 0 to 255 and ranges such as 100-255, "
                "split by commas";
       }
       reading.request.exemptLevels = *levels;
       return std::nullopt;
     }},
    {"exempt-names", 0, "FILE", "",
     [](const Item& item, Reading& reading) {
       return fileName(item, reading.request.exemptNamesPath);
     }},
    {"quiet", 'q', "",
     "  -q, --quiet          in plain text, the report alone: no dialog, no screens",
     [](const Item&, Reading& reading) -> Mistake {
       reading.request.quiet = true;
       return std::nullopt;
     }},
    {"bulletin", 0, "FILE",
     "      --bulletin FILE  the report's callers as a display file for the board",
     [](const Item& item, Reading& reading) -> Mistake {
       if (auto mistake = fileName(item, reading.files.bulletin)) {
         return mistake;
       }
       if (item.value == standardOutputName) {
         return item.spelling +
                " '-': a bulletin is a file for the board; standard output is for --csv and "
                "--json";
       }
       return std::nullopt;
     }},
    {"bulletin-format", 0, "pcboard|ansi|plain|html",
     "      --bulletin-format pcboard|ansi|plain|html, --bulletin-sort report|ratio",
     [](const Item& item, Reading& reading) {
       reading.files.bulletinFormatSpelling = item.spelling;
       return settingMistake(item, bulletinFormatSetting, reading.files.bulletinFormat.emplace());
     }},
    {"bulletin-sort", 0, "report|ratio", "",
     [](const Item& item, Reading& reading) {
       reading.files.bulletinSortSpelling = item.spelling;
       return settingMistake(item, bulletinOrderSetting, reading.files.bulletinOrder.emplace());
     }},
    {"bulletin-limit", 0, "N",
     "      --bulletin-limit N, --bulletin-title TEXT  the first N callers; a title",
     [](const Item& item, Reading& reading) -> Mistake {
       reading.files.dressedBy(item);
       reading.files.dress.shape.limit = bulletinLimitOf(item.value);
       if (!reading.files.dress.shape.limit) {
         return item.spelling + " " + shellQuoted(item.value) +
                ": the bulletin's limit is a whole number of callers from 1 to 9999";
       }
       return std::nullopt;
     }},
    {"bulletin-title", 0, "TEXT", "",
     [](const Item& item, Reading& reading) -> Mistake {
       reading.files.dressedBy(item);
       reading.files.dress.shape.title = pcTitleOf(item.value);
       if (!reading.files.dress.shape.title) {
         return item.spelling + " " + shellQuoted(item.value) +
                ": the bulletin's title is 1 to 79 characters of the PC's character set, none a "
                "control";
       }
       return std::nullopt;
     }},
    {"bulletin-header", 0, "FILE",
     "      --bulletin-header FILE, --bulletin-footer FILE  the sysop's own, around",
     [](const Item& item, Reading& reading) {
       reading.files.dressedBy(item);
       return fileName(item, reading.files.dress.headerPath);
     }},
    {"bulletin-footer", 0, "FILE", "",
     [](const Item& item, Reading& reading) {
       reading.files.dressedBy(item);
       return fileName(item, reading.files.dress.footerPath);
     }},
    {"csv", 0, "FILE", "      --csv FILE, --json FILE  the callers for scripts (- standard output)",
     [](const Item& item, Reading& reading) { return fileName(item, reading.files.csv); }},
    {"json", 0, "FILE", "",
     [](const Item& item, Reading& reading) { return fileName(item, reading.files.json); }},
    {"history", 0, "FILE",
     "      --history FILE   keep each run in SQLite; mark who is new, who left",
     [](const Item& item, Reading& reading) { return fileName(item, reading.request.history); }},
    {"terminal", 0, "ansi-bbs|unicode",
     "      --terminal ansi-bbs|unicode, --glyphs unicode|narrow  the screen's kind",
     [](const Item& item, Reading& reading) {
       return settingMistake(item, terminalSetting, reading.request.terminal.emplace());
     }},
    {"glyphs", 0, "unicode|narrow", "",
     [](const Item& item, Reading& reading) {
       return settingMistake(item, glyphsSetting, reading.request.glyphs.emplace());
     }},
    {"printer-charset", 0, "SET",
     "      --printer-charset SET, --sound HOW  cp437|utf-8; auto|device|bell|off",
     [](const Item& item, Reading& reading) {
       return settingMistake(item, printerCharsetSetting, reading.request.printerCharset);
     }},
    {"sound", 0, "HOW", "",
     [](const Item& item, Reading& reading) {
       return settingMistake(item, soundSetting, reading.request.sound);
     }},
    // The spelling of the screen's own texts ("COLOR mode") is the option's;
    // the manual's prose spells it the other way, which is taken as well. The
    // help's closing lines name it.
    {"colour", 0, "", "",
     [](const Item&, Reading& reading) -> Mistake {
       reading.request.answers.color = letter('Y');
       return std::nullopt;
     }},
});

constexpr auto definitions = ArgumentScanner::definitionsOf(rows);

// The row whose files are read before every option; found as the program is
// compiled, which fails without it.
constexpr std::size_t optionsFileRow = [] {
  std::size_t row = 0;
  while (rows[row].longName != "options-file") {
    ++row;
  }
  return row;
}();

// One line of an options file as the argument it stands for ("--ratio=10",
// "--yes"), or nothing for a blank line or a comment.
std::optional<std::string> optionsFileArgument(std::string_view line) {
  constexpr std::string_view blanks = " \t\r";
  for (std::size_t hash = line.find('#'); hash != std::string_view::npos;
       hash = line.find('#', hash + 1)) {
    if (hash == 0 || blanks.find(line[hash - 1]) != std::string_view::npos) {
      line = line.substr(0, hash);
      break;
    }
  }
  const std::size_t first = line.find_first_not_of(blanks);
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  line = line.substr(first, line.find_last_not_of(blanks) - first + 1);
  const std::size_t nameEnd = line.find_first_of(blanks);
  std::string_view name = line.substr(0, nameEnd);
  if (name.starts_with("--")) {
    name.remove_prefix(2);
  }
  std::string argument = "--" + std::string(name);
  if (nameEnd != std::string_view::npos) {
    argument += '=';
    argument += line.substr(line.find_first_not_of(blanks, nameEnd));
  }
  return argument;
}

// The items of an options file, each spelled with the file and its line
// before the option, or the refusal of the file.
struct OptionsFileItems {
  std::vector<ArgumentScanner::Item> items;
  std::optional<Request> refusal;
};

OptionsFileItems optionsFileItems(const ArgumentScanner::Item& option, const FileReader& readFile,
                                  std::deque<std::string>& arguments) {
  OptionsFileItems result;
  const std::string path(option.value);
  const std::string named = option.spelling + " " + shellQuoted(path);
  if (path.empty()) {
    result.refusal = refused(option.spelling + " '': takes a file name");
    return result;
  }
  const FileText file = readFile ? readFile(path) : FileText{{}, "cannot be read here"};
  if (!file.failure.empty()) {
    result.refusal = refused(named + ": " + file.failure);
    return result;
  }
  std::string_view text = file.text;
  for (int lineNumber = 1; !text.empty(); ++lineNumber) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::optional<std::string> argument = optionsFileArgument(line);
    if (!argument) {
      continue;
    }
    const std::string where = named + " line " + std::to_string(lineNumber) + ": ";
    if (*argument == "--" || argument->starts_with("---") || argument->starts_with("--=")) {
      result.refusal = refused(where + shellQuoted(line) + ": takes an option's long name");
      return result;
    }
    arguments.push_back(*argument);
    const std::array<std::string_view, 1> one = {arguments.back()};
    ArgumentScanner::Scan scan = ArgumentScanner::scan(one, definitions);
    if (!scan.mistake.empty()) {
      result.refusal = refused(where + scan.mistake, scan.suggestion);
      return result;
    }
    for (ArgumentScanner::Item& item : scan.items) {
      if (item.option == optionsFileRow) {
        result.refusal = refused(where + item.spelling + ": an options file names no other");
        return result;
      }
      item.spelling = where + item.spelling;
      result.items.push_back(std::move(item));
    }
  }
  return result;
}

}  // namespace

Request parse(std::span<const std::string_view> arguments) {
  return parse(arguments, FileReader{});
}

Request parse(std::span<const std::string_view> arguments, const FileReader& readFile) {
  ArgumentScanner::Scan scan = ArgumentScanner::scan(arguments, definitions);
  // The options of the options files come first, as if typed before the
  // command line's own; their lines live in `fileArguments` for the parse.
  std::deque<std::string> fileArguments;
  std::vector<ArgumentScanner::Item> fileItems;
  for (const ArgumentScanner::Item& item : scan.items) {
    if (item.option == optionsFileRow) {
      OptionsFileItems file = optionsFileItems(item, readFile, fileArguments);
      if (file.refusal) {
        return *file.refusal;
      }
      fileItems.insert(fileItems.end(), file.items.begin(), file.items.end());
    }
  }
  scan.items.insert(scan.items.begin(), fileItems.begin(), fileItems.end());
  Reading reading;
  for (const ArgumentScanner::Item& item : scan.items) {
    if (item.isOperand()) {
      return refused("unexpected argument " + shellQuoted(item.spelling));
    }
    if (const auto mistake = rows[item.option].read(item, reading)) {
      return refused(*mistake);
    }
  }
  if (!scan.mistake.empty()) {
    return refused(scan.mistake, scan.suggestion);
  }
  Request& request = reading.request;
  if (const auto mistake = fileRequests(reading.files, request.files)) {
    return refused(*mistake);
  }
  request.bulletinDress = reading.files.dress;
  if (reading.usageAsked) {
    request.action = Action::ShowUsage;
  } else if (reading.versionAsked) {
    request.action = Action::ShowVersion;
  }
  return request;
}

// ENTER is pressed by itself when --pages asks for it, or when no question is left open and the
// input or the output is no terminal. With all answers given at a real terminal on both sides the
// pages still wait for a key, and with one question open a pipe alone is not enough.
bool pressesPages(const PresetAnswers& answers, bool inputIsTerminal, bool outputIsTerminal) {
  return answers.pages ||
         (answers.answersEveryQuestion() && (!inputIsTerminal || !outputIsTerminal));
}

std::string usage() {
  return "usage: quotaman [OPTION]...\n"
         "List the callers of a PcBoard 14.0 board by their ratio of downloads to\n"
         "uploads, on an 80x25 PC screen, on the printer LPT1, or both.\n" +
         ArgumentScanner::helpLines<Reading>(rows) +
         "  -h, --help, --version  show this help or the version and exit\n"
         "Unanswered questions are asked; --colour is --color. USERS: the board's user\n"
         "file (never changed); LPT1: the printer. Keys: ENTER, Backspace, Left arrow,\n"
         "Esc; Ctrl-C ends the program. Plain text off a terminal. Manual: man quotaman\n";
}

std::span<const Option> options() {
  return rows;
}

std::string version() {
  return versionText(programName);
}

}  // namespace quotaman::CommandLine
