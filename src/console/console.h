// The console: everything the program shows, prints, sounds or reads goes
// through here. It decides every rule on the PC screen model and the printer
// state it keeps, and reaches the world only through the interfaces of
// devices.h, so a whole run can be played in-process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "console/pc_screen.h"
#include "shared/run_error.h"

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

  explicit Console(ConsolePorts ports);

  // ---- Output items; each is one item under the line-width rule ---------
  void printText(OutputDevice device, std::string_view text);
  void printNumber(OutputDevice device, float value);
  // pattern is "####" or "##": the field is as wide as the pattern.
  void printField(OutputDevice device, std::string_view pattern, float value);
  void endLine(OutputDevice device);
  // Screen only: on to the next print zone (columns 1, 15, 29, 43, 57).
  void nextZone();

  // ---- Screen ------------------------------------------------------------
  void clearScreen();
  // The function-key label line is off from the start; this keeps it so.
  void keyLineOff() {}
  // Foreground 0 to 31 (16 and up blink), background 0 to 15 (taken mod 8).
  void setColors(int foreground, int background);

  // ---- Tones -------------------------------------------------------------
  void beep();
  void tone(double frequencyHz, double durationTicks);

  // ---- Clock -------------------------------------------------------------
  std::string dateText();  // MM-DD-YYYY
  std::string timeText();  // HH:MM:SS

  // ---- Printer -----------------------------------------------------------
  void setPrinterWidth(std::string_view deviceName, int width);

  // ---- Entries -----------------------------------------------------------
  std::string inputText(std::string_view prompt, PromptForm form);
  float inputNumber(std::string_view prompt, PromptForm form);

  // ---- Ends --------------------------------------------------------------
  // Plays out the queued tones, closes the printer, draws the last frame and
  // throws ProgramEnd with the status for main to exit with.
  [[noreturn]] void normalEnd(int exitStatus = exitCompleted);
  // "Error 19  at pgm-ctr: 5196 " in light grey on black on a new row, then
  // the normal end with the failed-run status.
  [[noreturn]] void fatalErrorReport(float errorNumber, float location);

  const PcScreen& screen() const { return screen_; }
  int printerColumn() const { return printerColumn_; }

 private:
  // A pending Ctrl-Break ends the program at the next item or key wait.
  void honourBreak();
  [[noreturn]] void endOnBreak();
  void writeItem(OutputDevice device, std::string_view bytes);
  void writeScreenItem(std::string_view bytes);
  void writePrinterItem(std::string_view bytes);
  void sendToPrinter(std::string_view bytes);
  void writeRaw(std::string_view bytes);  // at the cursor, no line-width rule
  std::string readEntry();
  std::string readPromptedEntry(std::string_view prompt, PromptForm form);

  ConsolePorts ports_;
  PcScreen screen_;
  int printerColumn_ = 0;
  int printerWidth_ = startPrinterWidth;
};

}  // namespace quotaman
