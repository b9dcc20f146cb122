// A file of the report written beside it (a bulletin, a CSV or JSON file):
// checked before the run starts, written once the scan has ended, a piece
// at a time as its bytes are made, whole or not at all as
// posix_atomic_file.h writes a file (its old permissions and owner kept, a
// link followed, nothing left beside it by a failure or a signal).
// Operating-system adapter: POSIX lstat, stat, fstat, realpath and access;
// the writing through posix_atomic_file.
//
// FILE is never the board's USERS, nor the printer's LPT1, by any link,
// hard link or case of the name, nor named USERS or LPT1 in any directory
// (another board's), nor a file the run's standard input, output or error
// is open on (/dev/stdout, /dev/fd/2, a log that 2>> appends to), nor
// anything but a regular file (a terminal, the screen's among them, a
// directory, a pipe).
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posix/posix_atomic_file.h"
#include "posix/posix_board_files.h"
#include "report_files/report_files.h"

namespace quotaman {

// Why FILE cannot be written, in words that follow its name ("the directory
// 'news' does not exist", "is the board's USERS file"), or nothing when it
// can, as far as can be told before it is written.
std::optional<std::string> reportFileRefusal(const std::string& path, const BoardFiles& board);

// The file FILE leads to, by the path of its directory without links and
// its name there, so that two names of one file give the same path. For a
// FILE that reportFileRefusal takes.
std::string reportFileTarget(const std::string& path);

// Writes `bytes` as FILE, checked again first. Nothing when it is in place,
// else why not, as the system said it ("No space left on device"); the old
// FILE is then untouched and no temporary file is left, whatever ends the
// program meanwhile.
std::optional<std::string> writeReportFile(const std::string& path, std::string_view bytes,
                                           const BoardFiles& board,
                                           TemporaryFile temporary = TemporaryFile::Unnamed);
// The same with the bytes made as they are written (the made ones may be
// asked for twice, should the file be made again under a name).
std::optional<std::string> writeReportFile(const std::string& path, const FileBytes& bytes,
                                           const BoardFiles& board,
                                           TemporaryFile temporary = TemporaryFile::Unnamed);

// The writer of the run's files (ReportFiles::Writer): each file written
// beside its name and renamed into place (writeReportFile), standard
// output's (-) written to standard output a piece at a time as its bytes
// are made. A standard output whose reader went away (| head -c 10) where
// that ends the program (readerGoneEnds: SIGPIPE's action the default at
// the start) is no failure: readerGone() says so, for the program to end
// as the plain text in its place would, by the signal, once the run is
// over, without a word.
class ReportFileWriter {
 public:
  static constexpr int standardOutputFd = 1;
  ReportFileWriter(BoardFiles board, bool readerGoneEnds, int outputFd = standardOutputFd);

  // Nothing when the file is written, else why not, as the system said it.
  std::optional<std::string> write(const ReportFileRequest& file, const FileBytes& bytes);
  bool readerGone() const { return readerGone_; }

 private:
  BoardFiles board_;
  bool readerGoneEnds_;
  int outputFd_;
  bool readerGone_ = false;
};

// The files asked for, checked before the screen is touched: each one that
// can be written, no two names of one file, and standard output only where
// it is no terminal (the screen would be drawn over it). One line for the
// first that cannot be.
std::optional<std::string> reportFilesRefusal(const std::vector<ReportFileRequest>& files,
                                              const BoardFiles& board, bool outputIsTerminal);

}  // namespace quotaman
