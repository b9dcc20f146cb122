#include "run/run_driver.h"

#include <optional>

#include "records/record_scanner.h"
#include "records/users_file.h"
#include "report/detail_line.h"
#include "report/final_paper_feed.h"
#include "report/printer_pager.h"
#include "report/report_output.h"
#include "report/report_trailer.h"
#include "run/closing_screen.h"
#include "run/empty_count.h"
#include "run/report_menu.h"
#include "run/settings_dialog.h"
#include "run/title_screen.h"

namespace quotaman {

RunDriver::RunDriver(Console& console, UsersFilePort& usersFile, ReportListener* listener)
    : console_(console), usersFilePort_(usersFile), listener_(listener) {}

RunDriver::RunDriver(Console& console, UsersFilePort& usersFile, ReportListener* listener,
                     const CallerExemption* exemption)
    : console_(console), usersFilePort_(usersFile), listener_(listener), exemption_(exemption) {}

ProgramEnd RunDriver::run() {
  try {
    // A rejected summary starts everything over from the clearing of the
    // screen; the answers stand until they are asked again.
    try {
      do {
        startUp();
        SettingsDialog::askColor(console_, settings_);
        TitleScreen(console_, settings_);
      } while (!SettingsDialog::askSettings(console_, settings_));
      return produceReport();
    } catch (const RunError& error) {
      errorTrap(error);
    }
  } catch (const ProgramEnd& end) {
    return end;
  }
}

void RunDriver::startUp() {
  console_.clearScreen();
  console_.keyLineOff();
  // The two beeps are queued back to back and sound as one long tone while
  // the colour question is already on the screen.
  console_.beep();
  emptyCount(startUpPauseCount);
  console_.beep();
}

ProgramEnd RunDriver::produceReport() {
  ReportMenu::chooseReport(console_, settings_, choice_);
  const ReportOutput output{console_, settings_, choice_, counters_};
  PrinterPager::firstHeader(output);
  // The header is on paper before USERS is opened (or made), and a printer
  // that fails there fails before it.
  console_.flushPrinter();

  // USERS is opened only now, after the menu, whatever the output; the file
  // closes itself should the run end early.
  UsersFile usersFile(usersFilePort_);
  usersFile.open();
  // The callers are listed beside the report only for a listener, after
  // their line has been printed, so the report's own output is the same
  // with or without one.
  std::optional<ReportListing> listing;
  if (listener_ != nullptr) {
    listing = ReportListing{choice_.reportKind,
                            choice_.reportTitle,
                            settings_.ratioLimit,
                            settings_.lowLevel,
                            settings_.newLevel,
                            {},
                            0};
    if (exemption_ != nullptr) {
      listing->callersExempted = 0;
    }
    // Room for the largest board, which the system gives as it is used.
    listing->callers.reserve(static_cast<std::size_t>(RecordScanner::lastRecordNumber));
  }
  const int recordsScanned = RecordScanner::run(
      console_, usersFile, settings_, choice_,
      [&](float recordNumber, const UserRecord& record, float userRatio) {
        // An exempt caller is scanned and counted, and listed nowhere.
        if (exemption_ != nullptr && exemption_->exempts(record)) {
          if (listing) {
            ++listing->callersExempted;
          }
          return;
        }
        DetailLine(output, recordNumber, record, userRatio);
        if (listing) {
          listing->callers.push_back(listCaller(recordNumber, record, userRatio));
        }
      },
      listener_ != nullptr && listener_->wantsEveryRecord()
          ? RecordScanner::RecordSeen([this](float recordNumber, const UserRecord& record) {
              listener_->recordScanned(static_cast<int>(recordNumber), record);
            })
          : RecordScanner::RecordSeen());
  if (listing) {
    listing->recordsScanned = recordsScanned;
    listener_->scanEnded(*listing);
    listing.reset();
  }
  ReportTrailer(output, static_cast<float>(recordsScanned));
  ClosingScreen(console_, settings_);
  usersFile.close();
  FinalPaperFeed(output);
  // The one end that throws nothing: a complete run, the common one, takes
  // no unwinding.
  return console_.finish(exitCompleted);
}

void RunDriver::errorTrap(const RunError& error) {
  // Printer lines the console still holds were printed before the failure
  // as far as the run goes: should the printer fail in them, that failure
  // came first and is the one handled.
  std::optional<RunError> printerFailure;
  try {
    console_.flushPrinter();
  } catch (const RunError& failure) {
    printerFailure = failure;
  }
  const RunError& first = printerFailure ? *printerFailure : error;
  if (first.error() == ErrorNumber::DeviceIoError) {
    console_.printText(OutputDevice::Screen, "Cannot be executed while shelled to DOS");
    console_.endLine(OutputDevice::Screen);
    console_.normalEnd(exitFailed, first.what());
  }
  // The trap has nothing to do for any other error, and a handler that ends
  // without resuming is itself an error: the program stops with its report.
  console_.fatalErrorReport(static_cast<float>(ErrorNumber::HandlerEndedWithoutResume),
                            trapEndLocation, first.what());
}

}  // namespace quotaman
