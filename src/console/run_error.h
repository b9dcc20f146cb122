// The two ways a run stops early: a failure with its error number, and the
// end of the program, which unwinds to main so that it can be observed in
// tests instead of ending the process.
#pragma once

#include <stdexcept>
#include <string>

namespace quotaman {

// Every error number the program can raise, by what it means here. The
// numbers are those of the PC's BASIC run time, which the error trap sorts
// failures by: 57 alone gets a line of its own, every other one ends in the
// report for 19.
enum class ErrorNumber : int {
  IllegalFunctionCall = 5,         // a colour or tone outside its range
  Overflow = 6,                    // a number entry beyond single precision
  HandlerEndedWithoutResume = 19,  // the error trap ended without resuming the run
  PrinterTimeOut = 24,             // the printer took nothing for too long
  PrinterOutOfPaper = 27,          // the printer (a full disk or device) is out of paper
  OtherFileRefusal = 51,           // any refusal of the file calls without a number of its own
  DeviceIoError = 57,              // the device failed: a general failure, an unknown unit
  NoFreeFileHandle = 67,           // no file handle left
  DiskWriteProtected = 70,         // the disk is write-protected
  DiskNotReady = 71,               // no medium in the drive
  DiskMediaFault = 72,             // bad media
  FileAccessDenied = 75,           // no right to open or create the file
  PathNotFound = 76,               // the path does not lead to the file
};

// A failure of a console or file operation, carrying its error number to
// the error trap.
class RunError : public std::runtime_error {
 public:
  explicit RunError(ErrorNumber error, const std::string& what = {})
      : std::runtime_error(what.empty() ? "run error " + std::to_string(static_cast<int>(error))
                                        : what),
        error_(error) {}
  ErrorNumber error() const { return error_; }
  int number() const { return static_cast<int>(error_); }

 private:
  ErrorNumber error_;
};

// How the run ended, once the tones have played and the files are closed:
// given back by Console::finish at the end of a complete report, thrown by
// Console::normalEnd from anywhere else. main turns it into the process's
// exit status, and after an error ending tells what failed where the screen
// cannot be seen.
struct ProgramEnd {
  int exitStatus = 0;
  // "error 19 at 5196: LPT1: No space left on device"; empty after a
  // complete run and after Ctrl-Break.
  std::string failure = {};
  // The wait at which the keys from a file or pipe ran out, as the screen
  // names it ("Are these choices correct (Y or N ) ?"); empty unless they
  // did. Such a run is unfinished, whoever reads its status.
  std::string inputEndedAt = {};
};

// Exit statuses. A run that ended in the error trap is a failed run, and so
// is one whose keys ran out before it ended.
inline constexpr int exitCompleted = 0;
inline constexpr int exitFailed = 1;

}  // namespace quotaman
