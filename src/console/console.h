// The console: everything the program shows, prints, sounds or reads goes
// through here. It decides every rule on the PC screen model and the printer
// state it keeps, and reaches the world only through the interfaces of
// devices.h, so a whole run can be played in-process.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/devices.h"
#include "console/pc_screen.h"
#include "console/run_error.h"

namespace quotaman {

enum class OutputDevice { Screen, Printer };

// How a prompt is shown and ended: the question form adds "? " and ends the
// line after the entry, the plain form only ends the line, the same-line form
// leaves the cursor right after the typed text.
enum class PromptForm { Question, Plain, SameLine };

struct ConsolePorts {
  Display& display;
  Keyboard& keyboard;
  PrinterPort& printer;
  ToneOutput& tones;
  Clock& clock;
};

class Console {
 public:
  static constexpr int maxEntryLength = 255;
  static constexpr int startPrinterWidth = 80;
  // The beep of the PC: divider 1492 (about 799.7 Hz) for 4.5 clock ticks.
  // The tone its bell sounds, so a terminal's bell stands for it.
  static constexpr Tone beepTone{1492, 144};
  // Printer items are held back and sent together: at the latest when this
  // many bytes are waiting, and always before anything can be heard, before
  // a wait for a key, before USERS is opened and at the end (flushPrinter).
  // One page of a pipe: a spooler gets its lines promptly, and the program
  // runs at most a page ahead of a printer that fails. What is put on the
  // screen while printer bytes are held is held with them, in order, and
  // shown as the printer takes the bytes made before it; a printer that
  // fails takes the screen's changes after the failing byte with it, so the
  // screen looks exactly as if every item had gone out on its own.
  // A batch sent because it is full ends at the end of its last whole line
  // (the rest waits for the next one), unless a single line is longer than
  // a batch: two runs appending to one LPT1 at once then interleave by
  // whole lines, since one append of a page or less is never split.
  static constexpr std::size_t defaultPrinterBatchBytes = 4096;

  // A printerBatchBytes of 0 sends every item on its own.
  explicit Console(ConsolePorts ports, std::size_t printerBatchBytes = defaultPrinterBatchBytes);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // ---- Output items; each is one item under the line-width rule ---------
  void printText(OutputDevice device, std::string_view text);
  void printNumber(OutputDevice device, float value);
  // pattern is "####" or "##": the field is as wide as the pattern.
  void printField(OutputDevice device, std::string_view pattern, float value);
  void endLine(OutputDevice device);
  // The items of one line, one after another: exactly as printText prints
  // them, item by item, Ctrl-Break looked for before each. Items that fit
  // together into the rest of the row (or of the printer's line) go there
  // at once, and the screen is presented once for all of them.
  void printItems(OutputDevice device, std::span<const std::string_view> items);
  // Screen only: on to the next print zone (columns 1, 15, 29, 43, 57).
  void nextZone();

  // ---- Screen ------------------------------------------------------------
  void clearScreen();
  // The function-key label line is off from the start; this keeps it so.
  void keyLineOff() {}
  // Foreground 0 to 31 (16 and up blink), background 0 to 15 (taken mod 8).
  void setColors(int foreground, int background);
  // Whether the screen items from now on are the report itself (ReportLines
  // below sets it for a stretch of the report).
  void setScreenText(ScreenText text);

  // ---- Tones -------------------------------------------------------------
  void beep();
  void tone(double frequencyHz, double durationTicks);

  // ---- Clock -------------------------------------------------------------
  std::string dateText();  // MM-DD-YYYY
  std::string timeText();  // HH:MM:SS

  // ---- Printer -----------------------------------------------------------
  void setPrinterWidth(std::string_view deviceName, int width);
  // The PC's bytes (from the start) or the same glyphs in UTF-8.
  void setPrinterCharset(PrinterCharset charset) { printerCharset_ = charset; }
  // Sends the printer items held back. A printer that fails raises its
  // RunError here, as it would have at the item that failed; nothing of the
  // items after that byte goes out. Ctrl-Break pressed while the program
  // waits for a busy printer ends the program (normalEnd, status 0).
  void flushPrinter();
  // The printer is about to keep the program waiting (a busy printer calls
  // this through the hook the program gives it, once per send): what the
  // screen shows by then is drawn, to stay visible during the wait, and
  // from then on a clock reading waits for the printer items held back.
  // `sent`: the bytes of the send under way the printer has taken so far;
  // the screen changes made after them are still held.
  void beforePrinterWait(std::size_t sent = 0);

  // ---- Entries -----------------------------------------------------------
  // When the keys from a file or pipe run out during an entry, the program
  // ends (the normal end, with the failed-run status) and the ProgramEnd
  // names the wait: `waitName` when given (for a prompt that is blank, such
  // as a page's), otherwise the prompt as shown, with the question form's
  // question mark, without the blanks at its ends.
  std::string inputText(std::string_view prompt, PromptForm form, std::string_view waitName = {});
  float inputNumber(std::string_view prompt, PromptForm form);
  // Every output of the run is whole from here on (no more report lines,
  // no printer to come): keys from a file or pipe that run out at a later
  // wait end the run as a complete one, with status 0 and no wait named.
  void outputIsWhole() { outputWhole_ = true; }

  // ---- Ends --------------------------------------------------------------
  // Sends what the printer still has to get, plays out the queued tones,
  // closes the printer and draws the last frame: the end of the run, with
  // the status for main to exit with and, after an error, what failed. A
  // complete report ends here and returns its ProgramEnd up to main.
  [[nodiscard]] ProgramEnd finish(int exitStatus = exitCompleted, std::string failure = {});
  // The same end from anywhere in the run (Ctrl-Break at a wait, an error):
  // finishes, and throws the ProgramEnd.
  [[noreturn]] void normalEnd(int exitStatus = exitCompleted, std::string failure = {});
  // "Error 19  at pgm-ctr: 5196 " in light grey on black on a new row, then
  // the normal end with the failed-run status; `cause` is what failed, for
  // the ProgramEnd ("error 19 at 5196: " and the cause).
  [[noreturn]] void fatalErrorReport(float errorNumber, float location,
                                     std::string_view cause = {});

  const PcScreen& screen() const { return screen_; }
  int printerColumn() const { return printerColumn_; }
  // How often the program has waited so far: for a key not yet typed, for
  // a tone's room in the queue, for a busy printer. What was read from a
  // file before the latest wait may have changed on disk since; a key typed
  // ahead, or an answer given beforehand, is no wait.
  std::uint64_t waits() const { return waits_; }

 private:
  // A pending Ctrl-Break ends the program at the next item or key wait.
  void honourBreak();
  [[noreturn]] void endOnBreak();
  [[noreturn]] void endOnInputEnd(std::string waitName);
  // What every end does before it throws: the printer's held bytes sent,
  // the tones played out, the printer closed, the last frame drawn.
  void finishOutput();
  void writeItem(OutputDevice device, std::string_view bytes);
  void writeScreenItem(std::string_view bytes);
  void writePrinterItem(std::string_view bytes);
  void holdForPrinter(std::string_view bytes);
  std::size_t wholePrinterLinesBytes() const;
  void sendPrinterBytes(std::size_t length);

  // A change of the screen made while printer bytes are held, and shown
  // once the printer has taken them.
  enum class HeldKind : std::uint8_t { Item, Line, EndLine, NextZone, Clear, Colors, Text };
  struct HeldScreenChange {
    HeldKind kind;
    // Colors: the attribute; Text: the ScreenText; Line (the first item of
    // a line printItems printed): the line's items, this one and those
    // held right after it.
    std::uint8_t value;
    std::uint32_t start;  // Item, Line: its bytes in heldScreenBytes_
    std::uint32_t length;
    std::uint64_t printed;  // the printer bytes made before it
  };
  // The most items a line held as one change may have.
  static constexpr std::size_t heldLineItems = 255;
  // Holds the change when printer bytes are held; false: make it now.
  bool holdScreenChange(HeldKind kind, std::string_view bytes = {}, std::uint8_t value = 0);
  // Shows the held changes made before the first `printed` printer bytes;
  // with all of them, none is held any more.
  void showHeldScreen(std::uint64_t printed);
  void showScreenItem(std::string_view bytes);
  // The line whose first item is heldScreen_[first]: at once where it
  // fits. Gives the index of its last item.
  std::size_t showScreenLine(std::size_t first);
  void printScreenItems(std::span<const std::string_view> items);
  void printPrinterItems(std::span<const std::string_view> items);
  void forgetHeldScreen();
  void showEndLine();
  void showNextZone();
  void showClear();
  void writeRaw(std::string_view bytes);  // at the cursor, no line-width rule
  std::string readEntry(std::string_view waitName);
  std::string readPromptedEntry(std::string_view prompt, PromptForm form,
                                std::string_view waitName = {});

  ConsolePorts ports_;
  PcScreen screen_;
  int printerColumn_ = 0;
  int printerWidth_ = startPrinterWidth;
  PrinterCharset printerCharset_ = PrinterCharset::Cp437;
  std::size_t printerBatchBytes_;
  std::string printerBatch_;            // printer items not yet sent
  std::uint64_t printerBytesMade_ = 0;  // from the start, sent or held
  std::uint64_t printerBytesSent_ = 0;  // from the start: all but the batch
  static constexpr std::size_t heldScreenChanges = 512;
  std::vector<HeldScreenChange> heldScreen_;
  std::size_t heldScreenShown_ = 0;  // the first of heldScreen_ not yet shown
  std::string heldScreenBytes_;
  // The printer has kept the program waiting at least once: from then on
  // what is held back is sent before the clock is read, so that a slow
  // printer's header shows the time it is printed at.
  bool printerHasWaited_ = false;
  bool outputWhole_ = false;
  std::uint64_t waits_ = 0;
};

// While one lives, the screen items are the report's own lines (its page
// header, a detail line, the count line); the dialog's again once it goes,
// also when a failure or the end of the program unwinds through it.
class ReportLines {
 public:
  explicit ReportLines(Console& console) : console_(console) {
    console_.setScreenText(ScreenText::Report);
  }
  ~ReportLines() { console_.setScreenText(ScreenText::Dialog); }
  ReportLines(const ReportLines&) = delete;
  ReportLines& operator=(const ReportLines&) = delete;

 private:
  Console& console_;
};

}  // namespace quotaman
