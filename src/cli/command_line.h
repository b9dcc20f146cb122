// What the command line asks of quotaman: show the usage or the version, or
// run, in which directories and with which answers, or refuse the line with
// a message. Pure: the arguments come in as text, nothing is printed here,
// and no directory is entered.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "exports/report_files.h"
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
  // -q: the plain text of a standard output that is no terminal holds the
  // report alone (page headers, detail lines, the count line).
  bool quiet = false;
  // --terminal and --glyphs; none: chosen at the start from the terminal's
  // name, the locale and, for the glyphs, how the terminal draws one.
  std::optional<TerminalKind> terminal;
  std::optional<GlyphWidth> glyphs;
  // --printer-charset.
  PrinterCharset printerCharset = PrinterCharset::cp437;
  // How the tones are heard (--sound).
  SoundChoice sound = SoundChoice::automatic;
  // For Refuse: the lines for standard error.
  std::string refusal;
};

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

}  // namespace quotaman::CommandLine
