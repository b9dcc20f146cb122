// The two ways a run stops early: a failure with its error number, and the
// end of the program, which unwinds to main so that it can be observed in
// tests instead of ending the process.
#pragma once

#include <stdexcept>
#include <string>

namespace quotaman {

// A failure of a console or file operation, carrying the error number the
// error trap sorts it by (57 is the printer's I/O error, 6 an overflow, ...).
class RunError : public std::runtime_error {
 public:
  explicit RunError(int number, const std::string& what = {})
      : std::runtime_error(what.empty() ? "run error " + std::to_string(number) : what),
        number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// Thrown by Console::normalEnd once the tones have played and the files are
// closed. main turns it into the process's exit status.
struct ProgramEnd {
  int exitStatus = 0;
};

// Exit statuses. A run that ended in the error trap is a failed run.
inline constexpr int exitCompleted = 0;
inline constexpr int exitFailed = 1;

}  // namespace quotaman
