// What the command line asks of quotaman: show the usage or the version, or
// run, in which directories and with which answers, or refuse the line with
// a message. Pure: the arguments come in as text, nothing is printed here,
// and no directory is entered.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/argument_scanner.h"
#include "console/cp437.h"
#include "records/caller_exemption.h"
#include "report_files/report_files.h"
#include "run/preset_answers.h"
#include "sound/sound_mode.h"
#include "terminal/terminal_frame.h"

namespace quotaman::CommandLine {

// The exit status of a refused command line or of a directory that cannot
// be entered, as for other Unix tools: the program did not run.
inline constexpr int exitRefused = 2;

enum class Action { Run, ShowUsage, ShowVersion, Refuse };

struct Request {
  Action action = Action::Run;
  // -C DIR, in the order given: each is entered from the one before, as
  // make -C and git -C do.
  std::vector<std::string> directories;
  // The answers the options give, each as it is typed at its question.
  PresetAnswers answers;
  // The files written beside the report (--bulletin, --csv, --json), in
  // that order; no two of them have the same name.
  std::vector<ReportFileRequest> files;
  // --history FILE: the SQLite file the run is kept in, and compared with.
  std::optional<std::string> history;
  // -q: the plain text of a standard output that is no terminal holds the
  // report alone (page headers, detail lines, the count line).
  bool quiet = false;
  // --terminal and --glyphs; none: chosen at the start from the terminal's
  // name, the locale and, for the glyphs, how the terminal draws one.
  std::optional<TerminalKind> terminal;
  std::optional<GlyphWidth> glyphs;
  // --printer-charset.
  PrinterCharset printerCharset = PrinterCharset::Cp437;
  // How the tones are heard (--sound).
  SoundChoice sound = SoundChoice::Automatic;
  // --exempt and --exempt-names: the levels, and the file of names, read in
  // the board's directory before the run; none, nobody exempt.
  std::vector<LevelRange> exemptLevels;
  std::optional<std::string> exemptNamesPath;
  // --bulletin-title, --bulletin-limit, --bulletin-header, --bulletin-footer
  // (the files named here, read before the run).
  BulletinDress bulletinDress;
  // --read-only: USERS is opened for reading only, and one that is not
  // there is an error instead of a new empty file.
  bool readOnly = false;
  // For Refuse: the lines for standard error.
  std::string refusal;

  bool exemptsCallers() const { return !exemptLevels.empty() || exemptNamesPath.has_value(); }
};

// Reads a whole file for --options-file: its text, or why it cannot be read,
// as the system says it ("No such file or directory").
struct FileText {
  std::string text;
  std::string failure;  // empty when read
};
using FileReader = std::function<FileText(const std::string& path)>;

// --options-file FILE: the long options of FILE, one a line, a name and
// perhaps a value after blanks ("ratio 10", "bulletin BLT1"; the name may
// be written with its "--" too); "#" at the start of a line or after a blank
// begins a comment, blank lines are nothing. They are read as if typed on
// the command line before its own options, each file in its turn, with the
// same checks: a mistake names the file and the line. An options file
// names no other.
Request parse(std::span<const std::string_view> arguments, const FileReader& readFile);

// The arguments after the program's name. A mistake anywhere refuses the
// whole line (the first mistake is named); otherwise --help wins over
// --version, and either over running.
Request parse(std::span<const std::string_view> arguments);

// Whether ENTER is pressed at the pages and the trailer: asked for with
// --pages, and implied when every question is answered and either no key
// can come (standard input is no terminal: cron gives /dev/null, whose end
// would end the run at the first page) or no page prompt can be seen in
// time (standard output is no terminal, and its lines are written only as
// they leave the screen).
bool pressesPages(const PresetAnswers& answers, bool inputIsTerminal, bool outputIsTerminal);

// The text of --help and of --version, each ending in a line end.
std::string usage();
std::string version();

// Each option is one row of a table (ArgumentScanner::OptionRow): its
// names, its value, its line of --help and what it sets in the request
// being read (a Reading, known to the parse alone).
struct Reading;
using Option = ArgumentScanner::OptionRow<Reading>;

// Every option, as the scanner takes them.
std::span<const Option> options();

}  // namespace quotaman::CommandLine
