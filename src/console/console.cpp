#include "console/console.h"

#include <algorithm>
#include <cstdint>

#include "console/clock_text.h"
#include "console/entry_rules.h"
#include "console/number_form.h"

namespace quotaman {

namespace {

// The print zones of the screen are 14 columns wide; a zone that would start
// in column 71 is never used, so from column 57 on a zone step ends the line.
constexpr int zoneWidth = 14;
constexpr int lastZoneStart = 57;

constexpr double longestToneTicks = 67108864.0;  // 2^26 clock ticks
constexpr double lowestFrequencyHz = 37.0;

// Out of paper is examined first, then the I/O error, then the time-out:
// the port reports the first of them that holds.
ErrorNumber printerErrorNumber(PrinterStatus status) {
  switch (status) {
    case PrinterStatus::OutOfPaper:
      return ErrorNumber::PrinterOutOfPaper;
    case PrinterStatus::IoError:
      return ErrorNumber::DeviceIoError;
    case PrinterStatus::TimeOut:
    case PrinterStatus::Ready:
    case PrinterStatus::Interrupted:
      break;
  }
  return ErrorNumber::PrinterTimeOut;
}

// " 19 " as "19": the blanks at both ends cut.
std::string_view trimmed(std::string_view form) {
  const std::size_t first = form.find_first_not_of(' ');
  const std::size_t last = form.find_last_not_of(' ');
  return first == std::string_view::npos ? std::string_view()
                                         : form.substr(first, last - first + 1);
}

}  // namespace

Console::Console(ConsolePorts ports, std::size_t printerBatchBytes)
    : ports_(ports), printerBatchBytes_(printerBatchBytes) {
  printerBatch_.reserve(printerBatchBytes_ + startPrinterWidth + 4);
  // Room for a page of screen changes held with the printer's lines, had
  // from the start like the batch's.
  heldScreen_.reserve(heldScreenChanges);
  heldScreenBytes_.reserve(heldScreenChanges * 8);
}

void Console::beforePrinterWait(std::size_t sent) {
  printerHasWaited_ = true;
  ++waits_;
  showHeldScreen(printerBytesSent_ + sent);
  ports_.display.present(screen_, DrawReason::Wait);
}

void Console::setScreenText(ScreenText text) {
  if (!holdScreenChange(HeldKind::Text, {}, static_cast<std::uint8_t>(text))) {
    screen_.setText(text);
  }
}

bool Console::holdScreenChange(HeldKind kind, std::string_view bytes, std::uint8_t value) {
  if (printerBatch_.empty()) {
    return false;
  }
  heldScreen_.push_back(
      HeldScreenChange{kind, value, static_cast<std::uint32_t>(heldScreenBytes_.size()),
                       static_cast<std::uint32_t>(bytes.size()), printerBytesMade_});
  heldScreenBytes_ += bytes;
  return true;
}

void Console::showHeldScreen(std::uint64_t printed) {
  for (; heldScreenShown_ < heldScreen_.size(); ++heldScreenShown_) {
    const HeldScreenChange& change = heldScreen_[heldScreenShown_];
    if (change.printed > printed) {
      return;
    }
    switch (change.kind) {
      case HeldKind::Item:
        showScreenItem(std::string_view(heldScreenBytes_).substr(change.start, change.length));
        break;
      case HeldKind::Line:
        // Its items are held after it, made before the same printer bytes.
        heldScreenShown_ = showScreenLine(heldScreenShown_);
        break;
      case HeldKind::EndLine:
        showEndLine();
        break;
      case HeldKind::NextZone:
        showNextZone();
        break;
      case HeldKind::Clear:
        showClear();
        break;
      case HeldKind::Colors:
        screen_.setAttribute(change.value);
        break;
      case HeldKind::Text:
        screen_.setText(static_cast<ScreenText>(change.value));
        break;
    }
  }
  forgetHeldScreen();
}

void Console::forgetHeldScreen() {
  heldScreen_.clear();
  heldScreenShown_ = 0;
  heldScreenBytes_.clear();
}

// ---- Output items ----------------------------------------------------------

void Console::printText(OutputDevice device, std::string_view text) {
  writeItem(device, text);
}

void Console::printNumber(OutputDevice device, float value) {
  writeItem(device, numberForm(value));
}

void Console::printField(OutputDevice device, std::string_view pattern, float value) {
  writeItem(device, formattedField(static_cast<int>(pattern.size()), value));
}

void Console::writeItem(OutputDevice device, std::string_view bytes) {
  honourBreak();
  if (device == OutputDevice::Screen) {
    writeScreenItem(bytes);
  } else {
    writePrinterItem(bytes);
  }
}

void Console::printItems(OutputDevice device, std::span<const std::string_view> items) {
  if (device == OutputDevice::Screen) {
    printScreenItems(items);
  } else {
    printPrinterItems(items);
  }
}

namespace {

std::size_t totalSize(std::span<const std::string_view> items) {
  std::size_t total = 0;
  for (std::string_view item : items) {
    total += item.size();
  }
  return total;
}

}  // namespace

void Console::printScreenItems(std::span<const std::string_view> items) {
  if (printerBatch_.empty()) {
    // Shown now: where the items fit into the row with room to spare, none
    // of them moves to the next row, and they stand as their bytes would.
    const auto room = static_cast<std::size_t>(screenColumns - (screen_.cursorColumn() - 1));
    if (totalSize(items) >= room) {
      for (std::string_view item : items) {
        writeItem(OutputDevice::Screen, item);
      }
      return;
    }
    for (std::string_view item : items) {
      honourBreak();
      screen_.putText(item);
    }
    ports_.display.present(screen_, DrawReason::Output);
    return;
  }
  if (items.size() > heldLineItems) {
    for (std::string_view item : items) {
      writeItem(OutputDevice::Screen, item);
    }
    return;
  }
  // Held item by item, the first marked as the start of the line and
  // counting its items, so that a Ctrl-Break between two items leaves
  // those before it held; whether the line fits is told when it is shown,
  // where the cursor then stands.
  std::size_t first = heldScreen_.size();
  for (std::string_view item : items) {
    honourBreak();
    heldScreen_.push_back(
        HeldScreenChange{first == heldScreen_.size() ? HeldKind::Line : HeldKind::Item, 0,
                         static_cast<std::uint32_t>(heldScreenBytes_.size()),
                         static_cast<std::uint32_t>(item.size()), printerBytesMade_});
    heldScreenBytes_ += item;
    ++heldScreen_[first].value;
  }
}

std::size_t Console::showScreenLine(std::size_t first) {
  const HeldScreenChange& start = heldScreen_[first];
  const HeldScreenChange& last = heldScreen_[first + start.value - 1];
  const std::string_view bytes = std::string_view(heldScreenBytes_)
                                     .substr(start.start, last.start + last.length - start.start);
  const auto room = static_cast<std::size_t>(screenColumns - (screen_.cursorColumn() - 1));
  if (bytes.size() < room) {
    screen_.putText(bytes);
    ports_.display.present(screen_, DrawReason::Output);
  } else {
    for (std::size_t i = first; i < first + start.value; ++i) {
      showScreenItem(
          std::string_view(heldScreenBytes_).substr(heldScreen_[i].start, heldScreen_[i].length));
    }
  }
  return first + start.value - 1;
}

void Console::printPrinterItems(std::span<const std::string_view> items) {
  // Item by item where each item must go out on its own, or where the line
  // may end within the items; otherwise the batch is looked at once they
  // are all in it, which sends the same whole lines as after any one of
  // them (none of them ends a line).
  if (printerBatchBytes_ == 0 ||
      printerColumn_ + static_cast<long long>(totalSize(items)) >= printerWidth_) {
    for (std::string_view item : items) {
      writeItem(OutputDevice::Printer, item);
    }
    return;
  }
  for (std::string_view item : items) {
    honourBreak();
    appendPrinterText(printerBatch_, item, printerCharset_);
    printerColumn_ += static_cast<int>(item.size());
    printerBytesMade_ = printerBytesSent_ + printerBatch_.size();
  }
  holdForPrinter({});
}

void Console::writeScreenItem(std::string_view bytes) {
  // What went to the printer before this item is printed before it shows.
  if (!holdScreenChange(HeldKind::Item, bytes)) {
    showScreenItem(bytes);
  }
}

void Console::showScreenItem(std::string_view bytes) {
  // An item that does not fit into the rest of the row starts on the next
  // one, whole; even from column 1 when it is longer than a row.
  const auto room = static_cast<std::size_t>(screenColumns - (screen_.cursorColumn() - 1));
  if (bytes.size() > room) {
    screen_.endLine();
  }
  writeRaw(bytes);
  ports_.display.present(screen_, DrawReason::Output);
}

void Console::writeRaw(std::string_view bytes) {
  screen_.putText(bytes);
}

void Console::writePrinterItem(std::string_view bytes) {
  if (printerColumn_ + static_cast<int>(bytes.size()) > printerWidth_) {
    printerBatch_ += "\r\n";
    printerColumn_ = 0;
  }
  while (!bytes.empty()) {
    // As much as the line has room for; at least one character, as a line
    // that is already full still takes one before it ends.
    const auto room = static_cast<std::size_t>(std::max(1, printerWidth_ - printerColumn_));
    const std::string_view piece = bytes.substr(0, room);
    appendPrinterText(printerBatch_, piece, printerCharset_);
    printerColumn_ += static_cast<int>(piece.size());
    bytes.remove_prefix(piece.size());
    if (printerColumn_ >= printerWidth_) {
      // A character that fills the line ends it at once.
      printerBatch_ += "\r\n";
      printerColumn_ = 0;
    }
  }
  holdForPrinter({});
}

void Console::endLine(OutputDevice device) {
  if (device == OutputDevice::Screen) {
    if (!holdScreenChange(HeldKind::EndLine)) {
      showEndLine();
    }
    return;
  }
  printerColumn_ = 0;
  holdForPrinter("\r\n");
}

void Console::showEndLine() {
  screen_.endLine();
  ports_.display.present(screen_, DrawReason::Output);
}

void Console::holdForPrinter(std::string_view bytes) {
  printerBatch_ += bytes;
  printerBytesMade_ = printerBytesSent_ + printerBatch_.size();
  if (printerBatch_.size() >= printerBatchBytes_) {
    sendPrinterBytes(wholePrinterLinesBytes());
  }
}

// The bytes of a full batch up to the end of its last line that ends
// within printerBatchBytes_; all of them when none does (a line longer
// than a batch, or items sent one by one).
std::size_t Console::wholePrinterLinesBytes() const {
  const std::string_view batch(printerBatch_);
  const std::size_t lineEnd = batch.substr(0, printerBatchBytes_).rfind('\n');
  return lineEnd == std::string_view::npos ? batch.size() : lineEnd + 1;
}

void Console::flushPrinter() {
  sendPrinterBytes(printerBatch_.size());
}

void Console::sendPrinterBytes(std::size_t length) {
  if (length == 0) {
    return;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(printerBatch_.data());
  PrinterResult result = ports_.printer.send({data, length});
  if (result.status == PrinterStatus::Ready) {
    printerBatch_.erase(0, length);
    printerBytesSent_ += length;
    showHeldScreen(printerBytesSent_);
    return;
  }
  // Sent or not, none of it is sent again, nor anything held back after
  // it: a failure ends the run. The screen shows what it showed when the
  // printer met the failing byte; what was made after it never happened.
  const std::uint64_t reached = printerBytesSent_ + std::min(result.bytesSent, length);
  printerBatch_.clear();
  printerBytesSent_ = printerBytesMade_;
  showHeldScreen(reached);
  forgetHeldScreen();
  switch (result.status) {
    case PrinterStatus::Ready:
      return;
    case PrinterStatus::Interrupted:
      endOnBreak();
    case PrinterStatus::OutOfPaper:
    case PrinterStatus::IoError:
    case PrinterStatus::TimeOut:
      break;
  }
  // The failure goes out to the error trap, where every stretch of the
  // report it unwinds through has ended.
  screen_.setText(ScreenText::Dialog);
  throw RunError(printerErrorNumber(result.status), result.detail);
}

void Console::nextZone() {
  if (!holdScreenChange(HeldKind::NextZone)) {
    showNextZone();
  }
}

void Console::showNextZone() {
  const int column = screen_.cursorColumn();
  if (column >= lastZoneStart) {
    screen_.endLine();
  } else {
    const int target = (column - 1) / zoneWidth * zoneWidth + zoneWidth + 1;
    while (screen_.cursorColumn() < target) {
      screen_.putCharacter(' ');
    }
  }
  ports_.display.present(screen_, DrawReason::Output);
}

// ---- Screen ----------------------------------------------------------------

void Console::clearScreen() {
  if (!holdScreenChange(HeldKind::Clear)) {
    showClear();
  }
}

void Console::showClear() {
  screen_.clear();
  ports_.display.present(screen_, DrawReason::Output);
}

void Console::setColors(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    throw RunError(ErrorNumber::IllegalFunctionCall);
  }
  const int blink = foreground >= 16 ? 0x80 : 0;
  const auto attribute = static_cast<std::uint8_t>((background % 8) * 16 + foreground % 16 + blink);
  if (!holdScreenChange(HeldKind::Colors, {}, attribute)) {
    screen_.setAttribute(attribute);
  }
}

// ---- Tones -----------------------------------------------------------------

void Console::beep() {
  flushPrinter();
  ports_.display.present(screen_, DrawReason::Wait);
  ++waits_;
  ports_.tones.handOver(beepTone);
}

void Console::tone(double frequencyHz, double durationTicks) {
  if (!(frequencyHz >= lowestFrequencyHz) || !(durationTicks >= 0) ||
      durationTicks > longestToneTicks) {
    throw RunError(ErrorNumber::IllegalFunctionCall);
  }
  // The PC timer divides its clock by a whole number, so the pitch played is
  // 1193182 / trunc(1193182 / f); frequencies above the clock itself get the
  // smallest divider.
  const int divider = std::max(1, static_cast<int>(timerClockHz / frequencyHz));
  const std::int64_t units = std::max<std::int64_t>(1, nearestWhole(durationTicks * unitsPerTick));
  flushPrinter();
  ports_.display.present(screen_, DrawReason::Wait);
  ++waits_;
  ports_.tones.handOver(Tone{divider, units});
}

// ---- Clock -----------------------------------------------------------------

std::string Console::dateText() {
  if (printerHasWaited_) {
    flushPrinter();
  }
  return dateTextOf(ports_.clock.localTime());
}

std::string Console::timeText() {
  if (printerHasWaited_) {
    flushPrinter();
  }
  return timeTextOf(ports_.clock.localTime());
}

// ---- Printer ---------------------------------------------------------------

void Console::setPrinterWidth(std::string_view deviceName, int width) {
  if (deviceName == "LPT1:") {
    printerWidth_ = width;
  }
}

// ---- Entries ---------------------------------------------------------------

std::string Console::inputText(std::string_view prompt, PromptForm form,
                               std::string_view waitName) {
  return textEntryRule(readPromptedEntry(prompt, form, waitName));
}

float Console::inputNumber(std::string_view prompt, PromptForm form) {
  return numberEntryRule(readPromptedEntry(prompt, form));
}

std::string Console::readPromptedEntry(std::string_view prompt, PromptForm form,
                                       std::string_view waitName) {
  flushPrinter();
  writeRaw(prompt);
  if (form == PromptForm::Question) {
    writeRaw("? ");
  }
  std::string shownName(waitName.empty() ? prompt : waitName);
  if (waitName.empty() && form == PromptForm::Question) {
    shownName += '?';
  }
  ports_.keyboard.entryBegins(prompt);
  std::string entry = readEntry(trimmed(shownName));
  if (form != PromptForm::SameLine) {
    screen_.endLine();
  }
  ports_.display.present(screen_, DrawReason::Output);
  return entry;
}

std::string Console::readEntry(std::string_view waitName) {
  std::string entry;
  auto eraseLast = [&] {
    entry.pop_back();
    screen_.eraseBack();
  };
  for (;;) {
    if (ports_.keyboard.keyReady()) {
      ports_.display.keyTypedAhead();
    }
    ports_.display.present(screen_, DrawReason::Wait);
    if (!ports_.keyboard.keyReady()) {
      ++waits_;
    }
    const Key key = ports_.keyboard.waitKey();
    switch (key.kind) {
      case KeyKind::Character:
        if (entry.size() < maxEntryLength && key.character >= 32 && key.character <= 126) {
          entry += static_cast<char>(key.character);
          screen_.putCharacter(key.character);
        }
        break;
      case KeyKind::Backspace:
      case KeyKind::Left:
        if (!entry.empty()) {
          eraseLast();
        }
        break;
      case KeyKind::Escape:
        while (!entry.empty()) {
          eraseLast();
        }
        break;
      case KeyKind::Enter:
        return entry;
      case KeyKind::Break:
        endOnBreak();
      case KeyKind::InputEnd:
        endOnInputEnd(std::string(waitName));
      case KeyKind::Other:
        break;
    }
  }
}

// ---- Ends ------------------------------------------------------------------

void Console::honourBreak() {
  if (ports_.keyboard.breakPending()) {
    endOnBreak();  // the normal end prints what is held back first
  }
}

void Console::endOnBreak() {
  ports_.keyboard.discardTypeAhead();
  normalEnd(exitCompleted);
}

// The keys ran out: the run ends as Ctrl-Break ends it, the screen and the
// printer exactly as they are, but it is not a finished one, unless all its
// output was whole already.
void Console::endOnInputEnd(std::string waitName) {
  ports_.keyboard.discardTypeAhead();
  finishOutput();
  if (outputWhole_) {
    throw ProgramEnd{exitCompleted};
  }
  throw ProgramEnd{exitFailed, {}, std::move(waitName)};
}

void Console::finishOutput() {
  flushPrinter();
  ports_.display.present(screen_, DrawReason::Wait);
  ports_.tones.drain();
  ports_.printer.close();
  ports_.display.present(screen_, DrawReason::Wait);
}

ProgramEnd Console::finish(int exitStatus, std::string failure) {
  finishOutput();
  return ProgramEnd{exitStatus, std::move(failure)};
}

void Console::normalEnd(int exitStatus, std::string failure) {
  throw finish(exitStatus, std::move(failure));
}

void Console::fatalErrorReport(float errorNumber, float location, std::string_view cause) {
  flushPrinter();
  std::string failure = "error ";
  failure += trimmed(numberForm(errorNumber));
  failure += " at ";
  failure += trimmed(numberForm(location));
  if (!cause.empty()) {
    failure += ": ";
    failure += cause;
  }
  screen_.setAttribute(startAttribute);
  screen_.endLine();
  writeRaw("Error");
  writeRaw(numberForm(errorNumber));
  writeRaw(" at pgm-ctr:");
  writeRaw(numberForm(location));
  normalEnd(exitFailed, std::move(failure));
}

}  // namespace quotaman
