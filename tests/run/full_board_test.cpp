// A whole run over the largest board the scan reads: 9999 callers, every one
// selected, to the screen and the printer, with every answer and every ENTER
// typed ahead before the run starts. The printer's bytes are compared as they
// arrive with the report built here from the sheet layout, and the heap is
// sampled at every key wait, so the test itself holds no growing copy of
// either.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/posix_users_file.h"
#include "run/run_driver.h"
#include "support/fake_devices.h"
#include "support/heap_usage.h"
#include "support/users_files.h"

namespace quotaman {
namespace {

constexpr int boardSize = 9999;
constexpr int callersPerSheet = 27;
constexpr int callersPerPage = 15;
constexpr int sheetLines = 66;

// Caller n has one upload and 2 to 91 downloads, so with a ratio limit of 0
// every caller is a violator and every field fits.
UserFields caller(int n) {
  return UserFields{"CALLER " + std::to_string(n), 10, n % 500, 1, 2 + n % 90};
}

std::string detailText(int n) {
  const UserFields c = caller(n);
  char text[96];
  std::snprintf(text, sizeof text, "%4d  %-25s%4d    %4d    %4d    %2d:1    %4d", n,
                c.userName.c_str(), c.uploads, c.downloads, c.securityLevel, c.downloads,
                c.timesOn);
  return text;
}

const std::string crlf = "\r\n";

std::string printerHeader() {
  return "                           QUOTAMAN  VERSION 2.12" + std::string(30, ' ') + crlf +
         "Users Ratio >  0 :1      AS OF 12-31-1999, 23:59:58" + crlf +
         "                     Download Violators Report Utility                         " + crlf +
         std::string(79, '_') + crlf + crlf +
         " NO.    USER                    U/L'S   D/L'S  LEVEL  RATIO   TIMES ON         " + crlf +
         crlf;
}

// The report on paper, sheet by sheet: an empty line and the header, then
// 27 callers each followed by an empty line (rows 9 to 62), rows 63 to 66
// empty. The last sheet has the rest of the callers and the count line, and
// the feed runs the paper to the top of the sheet after next.
std::string expectedPrinterBytes() {
  std::string bytes;
  bytes.reserve(1 << 21);
  int callersOnSheet = 0;
  for (int n = 1; n <= boardSize; ++n) {
    if (n > 1 && callersOnSheet == callersPerSheet) {
      for (int row = 63; row <= sheetLines; ++row) bytes += crlf;
      callersOnSheet = 0;
    }
    if (callersOnSheet == 0) bytes += crlf + printerHeader();
    bytes += detailText(n) + crlf + crlf;
    ++callersOnSheet;
  }
  bytes += " 9999  USER records scanned." + crlf;
  const int linesOnLastSheet = 8 + 2 * callersOnSheet + 1;
  for (int line = linesOnLastSheet; line < 2 * sheetLines; ++line) bytes += crlf;
  return bytes;
}

// Compares every byte with the expected report as it comes; keeps nothing
// but the place of the first difference.
class ComparingPrinter : public PrinterPort {
 public:
  explicit ComparingPrinter(const std::string& expected) : expected_(expected) {}

  PrinterResult send(std::span<const std::uint8_t> bytes) override {
    for (std::size_t i = 0; i < bytes.size() && !differs_; ++i) {
      const std::size_t at = received_ + i;
      if (at >= expected_.size() || expected_[at] != static_cast<char>(bytes[i])) {
        differs_ = true;
        firstDifference_ = at;
        receivedThere_.assign(reinterpret_cast<const char*>(bytes.data()) + i, bytes.size() - i);
      }
    }
    received_ += bytes.size();
    return PrinterResult{bytes.size(), PrinterStatus::Ready};
  }
  void close() override {}

  std::size_t received() const { return received_; }
  // Empty when every byte so far was the expected one.
  std::string difference() const {
    if (!differs_) return "";
    const std::size_t lineStart = expected_.rfind('\n', firstDifference_);
    const std::size_t start = lineStart == std::string::npos ? 0 : lineStart + 1;
    const auto line = std::count(expected_.begin(), expected_.begin() + start, '\n') + 1;
    return "printer line " + std::to_string(line) + ": expected [" +
           expected_.substr(start, expected_.find('\r', start) - start) + "], from byte " +
           std::to_string(firstDifference_ - start) + " on got [" + receivedThere_ + "]";
  }

 private:
  const std::string& expected_;
  std::size_t received_ = 0;
  bool differs_ = false;
  std::size_t firstDifference_ = 0;
  std::string receivedThere_;
};

class QuietDisplay : public Display {
 public:
  void present(const PcScreen&, DrawReason) override {}
};

// The scripted keys, with a look at every wait: the heap then, the page
// number of a page prompt, and the screen at the trailer's prompt.
class WatchingKeyboard : public testing::ScriptedKeyboard {
 public:
  WatchingKeyboard() {
    heapAtPagePrompt.reserve(1024);
    pagePrompts.reserve(1024);
  }

  Key waitKey() override {
    const std::size_t heap = testing::liveHeapBytes();
    const std::string_view prompt = "Press ENTER for page no.     ";
    const std::string row = screen->rowText(23);
    if (row.compare(0, prompt.size(), prompt) == 0 && screen->cursorRow() == 24) {
      heapAtPagePrompt.push_back(heap);
      pagePrompts.push_back(std::stoi(row.substr(prompt.size())));
    }
    if (keysLeft() == 1) {
      atTrailer = *screen;
      heapAtTrailer = heap;
    }
    return ScriptedKeyboard::waitKey();
  }

  const PcScreen* screen = nullptr;
  std::vector<std::size_t> heapAtPagePrompt;
  std::vector<int> pagePrompts;
  PcScreen atTrailer;
  std::size_t heapAtTrailer = 0;
};

TEST(FullBoard, NineThousandNineHundredNinetyNineCallersToBothOutputsTypedAhead) {
  testing::TempDir board;
  {
    std::string users;
    users.reserve(boardSize * userRecordLength);
    for (int n = 1; n <= boardSize; ++n) users += testing::recordText(caller(n));
    testing::writeFile(board.file("USERS"), users);
  }
  const std::string expected = expectedPrinterBytes();
  // The layout itself: whole sheets of 66 lines, one header for each sheet
  // that has callers, every caller once.
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 372 * sheetLines);
  std::size_t headers = 0;
  for (std::size_t at = expected.find("QUOTAMAN"); at != std::string::npos;
       at = expected.find("QUOTAMAN", at + 1)) {
    ++headers;
  }
  ASSERT_EQ(headers, 371u) << "9999 callers on sheets of 27";

  WatchingKeyboard keyboard;
  ComparingPrinter printer(expected);
  testing::FakeToneOutput tones;
  testing::FixedClock clock;
  QuietDisplay display;
  Console console(ConsolePorts{display, keyboard, printer, tones, clock});
  keyboard.screen = &console.screen();
  PosixUsersFile usersFile(board.path());
  RunDriver driver(console, usersFile);

  // Monochrome, the title's ENTER, limit 0, levels 10 and 20, both outputs,
  // confirmed, report 1; then one ENTER for each of pages 2 to 667 and one
  // for the trailer, all before the run begins.
  keyboard.typeLine("N").typeLine("").typeLine("0").typeLine("10").typeLine("20");
  keyboard.typeLine("B").typeLine("Y").typeLine("1");
  const int pages = (boardSize + callersPerPage - 1) / callersPerPage;
  ASSERT_EQ(pages, 667);
  for (int page = 2; page <= pages + 1; ++page) keyboard.typeLine("");

  std::optional<int> status;
  {
    testing::UnchangedFileGuard unchanged(board.file("USERS"));
    status = driver.run().exitStatus;
  }
  EXPECT_EQ(status, exitCompleted);
  EXPECT_EQ(keyboard.keysLeft(), 0u);

  // The printer: exactly the expected bytes, none missing, none extra.
  EXPECT_EQ(printer.difference(), "");
  EXPECT_EQ(printer.received(), expected.size());

  // The screen: 667 pages, each after its own prompt, and the last page's
  // nine callers under the header with the trailer below them.
  EXPECT_EQ(driver.counters().screenPage, pages);
  std::vector<int> expectedPrompts;
  for (int page = 2; page <= pages; ++page) expectedPrompts.push_back(page);
  EXPECT_EQ(keyboard.pagePrompts, expectedPrompts);
  const PcScreen& trailer = keyboard.atTrailer;
  for (int n = 9991; n <= boardSize; ++n) {
    EXPECT_EQ(trailer.rowText(8 + n - 9991), detailText(n) + std::string(80 - 67, ' '));
  }
  EXPECT_EQ(trailer.rowText(17), std::string(79, '_') + " ");
  EXPECT_EQ(trailer.rowText(18).substr(0, 29), " 9999  USER records scanned. ");
  EXPECT_EQ(trailer.rowText(20).substr(0, 25), "press ENTER to continue? ");
  EXPECT_EQ(tones.tones().size(), 82u) << "two beeps and the burst";

  // Flat memory: from the prompt for page 2 to the trailer the heap holds
  // the same, while 9984 more callers go to paper and screen. A few
  // kilobytes of slack for the allocator's own bookkeeping; a cost of even
  // a byte per caller or page kept would be 10 KB.
  ASSERT_EQ(keyboard.heapAtPagePrompt.size(), static_cast<std::size_t>(pages - 1));
  const std::size_t baseline = keyboard.heapAtPagePrompt.front();
  std::size_t highest = keyboard.heapAtTrailer;
  for (const std::size_t heap : keyboard.heapAtPagePrompt) highest = std::max(highest, heap);
  EXPECT_LE(highest - baseline, 4096u)
      << "heap at page 2: " << baseline << " bytes, at most later: " << highest;
}

}  // namespace
}  // namespace quotaman
