/*
 * Turns the arguments into one Request: what to do, the answers to give the dialog beforehand, the
 * settings and the files to write. The scanner first splits the arguments into items, then parse
 * takes the items in order and has small helpers check each value and store it. A helper reports
 * trouble as a message in an optional string, and an empty optional means the value was taken. The
 * first message ends the parse as a refusal, which carries none of what was gathered before it.
 * Rules that join several options, such as a bulletin format needing a bulletin, wait until all
 * items have been seen.
 */
#include "cli/command_line.h"

#include <array>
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

// Each enumerator is the index of its row in optionDefinitions, because the scanner hands back
// only that index: ratioOption is 5, and row 5 is "ratio". A new option goes at the same place in
// both lists, or every option after it is taken for its neighbour.
enum OptionIndex : std::size_t {
  directoryOption,
  helpOption,
  versionOption,
  colorOption,
  monoOption,
  ratioOption,
  lowOption,
  newOption,
  outputOption,
  reportOption,
  yesOption,
  pagesOption,
  bulletinOption,
  bulletinFormatOption,
  bulletinSortOption,
  csvOption,
  jsonOption,
  colourOption,
  quietOption,
  terminalOption,
  glyphsOption,
  printerCharsetOption,
  soundOption,
};

// A row is the long name, the letter (0 for none) and whether a value follows. The order also
// settles ties between suggestions: "--colur" is one edit from both "color" and "colour", and the
// earlier row, "color", is the one offered. Rows short of the count would be empty and match
// nothing, while one too many does not compile.
constexpr std::array<ArgumentScanner::OptionDefinition, 23> optionDefinitions = {{
    {"directory", 'C', true},
    {"help", 'h', false},
    {"version", 0, false},
    {"color", 0, false},
    {"mono", 0, false},
    {"ratio", 0, true},
    {"low", 0, true},
    {"new", 0, true},
    {"output", 0, true},
    {"report", 0, true},
    {"yes", 0, false},
    {"pages", 0, false},
    {"bulletin", 0, true},
    {"bulletin-format", 0, true},
    {"bulletin-sort", 0, true},
    {"csv", 0, true},
    {"json", 0, true},
    // The spelling of the screen's own texts ("COLOR mode") is the option's;
    // the manual's prose spells it the other way, which is taken as well.
    {"colour", 0, false},
    {"quiet", 'q', false},
    {"terminal", 0, true},
    {"glyphs", 0, true},
    {"printer-charset", 0, true},
    {"sound", 0, true},
}};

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

// The `takes` text of each setting repeats its words by hand, and so does usage(): a word added to
// one of these tables has to be added in both places too.
constexpr Setting<TerminalKind, 2> terminalSetting{
    "the terminal",
    "ansi-bbs or unicode",
    {{{"ansi-bbs", TerminalKind::ansiBbs}, {"unicode", TerminalKind::unicode}}}};
constexpr Setting<GlyphWidth, 2> glyphsSetting{
    "the glyphs' width",
    "unicode or narrow",
    {{{"unicode", GlyphWidth::unicode}, {"narrow", GlyphWidth::narrow}}}};
constexpr Setting<PrinterCharset, 2> printerCharsetSetting{
    "the printer's character set",
    "cp437 or utf-8",
    {{{"cp437", PrinterCharset::cp437}, {"utf-8", PrinterCharset::utf8}}}};
constexpr Setting<SoundChoice, 4> soundSetting{"the sound",
                                               "auto, device, bell or off",
                                               {{{"auto", SoundChoice::automatic},
                                                 {"device", SoundChoice::device},
                                                 {"bell", SoundChoice::bell},
                                                 {"off", SoundChoice::off}}}};
constexpr Setting<BulletinFormat, 3> bulletinFormatSetting{"the bulletin's form",
                                                           "pcboard, ansi or plain",
                                                           {{{"pcboard", BulletinFormat::PcBoard},
                                                             {"ansi", BulletinFormat::Ansi},
                                                             {"plain", BulletinFormat::Plain}}}};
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
  // Left empty when the option was not given, which is not the same as giving the default:
  // fileRequests must tell a format that was asked for from one it has to choose by the file's
  // name.
  std::optional<std::string> bulletin;
  std::optional<BulletinFormat> bulletinFormat;
  std::optional<BulletinOrder> bulletinOrder;
  std::optional<std::string> csv;
  std::optional<std::string> json;
  std::string bulletinFormatSpelling;  // the option as written, for a refusal
  std::string bulletinSortSpelling;
};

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
  // Run once all options are in, so "--bulletin-sort ratio --bulletin FILE" is as good as the
  // other order. When both settings stand without a bulletin, the format is the one named.
  if (!options.bulletin && options.bulletinFormat) {
    return options.bulletinFormatSpelling + ": there is no --bulletin FILE to write";
  }
  if (!options.bulletin && options.bulletinOrder) {
    return options.bulletinSortSpelling + ": there is no --bulletin FILE to write";
  }
  if (options.bulletin) {
    // A format given as an option wins over the one the file's name suggests, and without an order
    // the callers stay in the report's.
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
  // The requests keep the kind and not the spelling, so the message about two files names the
  // options afresh.
  const auto optionOf = [](ReportFileKind kind) {
    return kind == ReportFileKind::Bulletin ? "--bulletin"
           : kind == ReportFileKind::Csv    ? "--csv"
                                            : "--json";
  };
  // Compares each pair once. It also catches "--csv - --json -", since two outputs cannot share
  // standard output. The loop covers the whole vector, so `requests` should come in empty, as it
  // does from parse.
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

// An option of the report's files, kept in `files`, or its mistake.
std::optional<std::string> fileOptionMistake(const ArgumentScanner::Item& item,
                                             FileOptions& files) {
  // The value is stored even when it is a mistake. That does no harm in parse, which drops `files`
  // along with everything else once a mistake comes back.
  std::optional<std::string> mistake;
  switch (item.option) {
    case bulletinOption:
      mistake = fileMistake(item);
      // Only the bulletin refuses "-"; for csv and json it passes as a name like any other.
      if (!mistake && item.value == standardOutputName) {
        mistake = item.spelling +
                  " '-': a bulletin is a file for the board; standard output is for --csv "
                  "and --json";
      }
      files.bulletin = std::string(item.value);
      break;
    case bulletinFormatOption:
      // emplace() makes a fresh value for settingMistake to fill through the reference. A repeated
      // option thus replaces the earlier one, and the spelling kept beside it is the latest as
      // well.
      mistake = settingMistake(item, bulletinFormatSetting, files.bulletinFormat.emplace());
      files.bulletinFormatSpelling = item.spelling;
      break;
    case bulletinSortOption:
      mistake = settingMistake(item, bulletinOrderSetting, files.bulletinOrder.emplace());
      files.bulletinSortSpelling = item.spelling;
      break;
    case csvOption:
      mistake = fileMistake(item);
      files.csv = std::string(item.value);
      break;
    case jsonOption:
      mistake = fileMistake(item);
      files.json = std::string(item.value);
      break;
    default:
      break;
  }
  return mistake;
}

Request parse(std::span<const std::string_view> arguments) {
  // The item values are views into `arguments`, which must stay alive during the parse. Answers
  // and file names are copied into strings of their own.
  const ArgumentScanner::Scan scan = ArgumentScanner::scan(arguments, optionDefinitions);
  Request request;
  PresetAnswers& answers = request.answers;
  // Help and version are only noted here and acted on at the end, so "--help --bogus" is still
  // refused.
  bool usageAsked = false;
  bool versionAsked = false;
  FileOptions files;
  // A question answered twice takes the last answer, as with most tools.
  const auto number = [](const ArgumentScanner::Item& item, const Question& question,
                         std::optional<std::string>& answer) -> std::optional<std::string> {
    if (auto mistake = numberMistake(item, question)) {
      return mistake;
    }
    answer = std::string(item.value);
    return std::nullopt;
  };
  for (const ArgumentScanner::Item& item : scan.items) {
    // No option-free argument has a meaning here, so the first one ends the parse, a lone "-"
    // included.
    if (item.isOperand()) {
      return refused("unexpected argument " + shellQuoted(item.spelling));
    }
    std::optional<std::string> mistake;
    switch (item.option) {
      case directoryOption:
        // Unlike the other options, a repeated -C adds to the list, in the order given, and
        // replaces nothing.
        request.directories.emplace_back(item.value);
        break;
      case helpOption:
        usageAsked = true;
        break;
      case versionOption:
        versionAsked = true;
        break;
      // Both spellings and --mono set the same answer, so the last one given counts: "--color
      // --mono" leaves N.
      case colorOption:
      case colourOption:
        answers.color = letter('Y');
        break;
      case monoOption:
        answers.color = letter('N');
        break;
      case ratioOption:
        mistake = number(item, ratioQuestion, answers.ratioLimit);
        break;
      case lowOption:
        mistake = number(item, lowQuestion, answers.lowLevel);
        break;
      case newOption:
        mistake = number(item, newQuestion, answers.newLevel);
        break;
      case outputOption:
        answers.output = outputAnswer(item.value);
        if (!answers.output) {
          mistake = refusalOf(item, outputQuestion);
        }
        break;
      case reportOption:
        answers.report = reportAnswer(item.value);
        if (!answers.report) {
          mistake = refusalOf(item, reportQuestion);
        }
        break;
      case yesOption:
        answers.confirm = letter('Y');
        break;
      case pagesOption:
        answers.pages = true;
        break;
      case bulletinOption:
      case bulletinFormatOption:
      case bulletinSortOption:
      case csvOption:
      case jsonOption:
        mistake = fileOptionMistake(item, files);
        break;
      case quietOption:
        request.quiet = true;
        break;
      case terminalOption:
        // The terminal and glyphs are optionals, so a request can show that neither was chosen.
        // The printer's character set and the sound are plain values that keep the Request's own
        // default when no option sets them.
        mistake = settingMistake(item, terminalSetting, request.terminal.emplace());
        break;
      case glyphsOption:
        mistake = settingMistake(item, glyphsSetting, request.glyphs.emplace());
        break;
      case printerCharsetOption:
        mistake = settingMistake(item, printerCharsetSetting, request.printerCharset);
        break;
      case soundOption:
        mistake = settingMistake(item, soundSetting, request.sound);
        break;
      // An option in the table without a case here would be accepted and do nothing.
      default:
        break;
    }
    if (mistake) {
      return refused(*mistake);
    }
  }
  // The scanner stops at its first mistake, and the items it had found stand before that point.
  // Checking it after the loop reports the leftmost trouble: "--ratio abc --bogus" complains of
  // "abc".
  if (!scan.mistake.empty()) {
    return refused(scan.mistake, scan.suggestion);
  }
  if (const auto mistake = fileRequests(files, request.files)) {
    return refused(*mistake);
  }
  // Help wins when both were asked for, in whichever order. With neither, the action stays as
  // Request sets it.
  if (usageAsked) {
    request.action = Action::ShowUsage;
  } else if (versionAsked) {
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

// Written by hand and tied to nothing: a change to the option table or to a setting's words must
// be repeated here. The text is returned, and printing it is left to the caller.
std::string usage() {
  return "usage: quotaman [OPTION]...\n"
         "List the callers of a PcBoard 14.0 board by their ratio of downloads to\n"
         "uploads, on an 80x25 PC screen, on the printer LPT1, or both.\n"
         "\n"
         "  -C, --directory DIR  run in DIR, the board's directory\n"
         "      --color, --mono  answer the colour question (and the title's ENTER)\n"
         "      --ratio N, --low N, --new N  answer the ratio limit and level questions\n"
         "      --output WHERE   printer, screen or both (P, S, B)\n"
         "      --report WHICH   1, 2 or 3 (violators, low, new)\n"
         "      --yes, --pages   answer Y to the summary; ENTER at every page and the end\n"
         "  -q, --quiet          in plain text, the report alone: no dialog, no screens\n"
         "      --bulletin FILE  the report's callers as a display file for the board\n"
         "      --bulletin-format pcboard|ansi|plain, --bulletin-sort report|ratio\n"
         "      --csv FILE, --json FILE  the callers for scripts (- standard output)\n"
         "      --terminal ansi-bbs|unicode, --glyphs unicode|narrow  the screen's kind\n"
         "      --printer-charset SET  cp437, the PC's bytes (the default), or utf-8\n"
         "      --sound HOW      auto, device, bell (the terminal's bell) or off\n"
         "  -h, --help, --version  show this help or the version and exit\n"
         "Questions without an option are asked; --colour is --color. Output that is\n"
         "no terminal gets the screens as plain text. Files in the current directory:\n"
         "USERS, the board's user file (never changed); LPT1, the printer (appended to).\n"
         "Keys: ENTER ends an answer, Backspace or Left arrow rubs out a character,\n"
         "Esc the whole answer, Ctrl-C ends the program. The manual: man quotaman\n";
}

std::string version() {
  return versionText(programName);
}

}  // namespace quotaman::CommandLine
