// The console holds printer items back and sends them together. Whatever
// the printer does, the run must then look exactly as it does when every
// item goes out on its own: the same screens in the same order, the same
// exit status and failure, the same printer bytes, the same tones and key
// waits. Each case below plays a whole run twice, batched and item by item,
// with the printer failing (or Ctrl-Break pressed) at one position, and
// compares everything that can be seen.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/run_driver.h"
#include "support/fake_devices.h"
#include "support/fake_users_file.h"
#include "support/users_files.h"

namespace quotaman {
namespace {

// A digest of everything a screen shows: cells, cursor, current colours.
// The cells stand in one array, row by row.
std::uint64_t screenDigest(const PcScreen& screen) {
  static_assert(sizeof(Cell) == 2);
  const auto* cells = reinterpret_cast<const char*>(&screen.cell(1, 1));
  const std::string_view all(cells, sizeof(Cell) * screenRows * screenColumns);
  return std::hash<std::string_view>{}(all) ^
         (static_cast<std::uint64_t>(screen.cursorRow()) << 48) ^
         (static_cast<std::uint64_t>(screen.cursorColumn()) << 40) ^
         (static_cast<std::uint64_t>(screen.attribute()) << 32);
}

// The screens presented, in order, whether the display would draw them at
// once or a little later: each by its revision, which counts every change
// of a cell or the cursor, so that along the same run the same revision is
// the same screen; and the digest of the screens drawn at a wait, which the
// sysop sees for certain.
class ScreenSequence : public Display {
 public:
  void present(const PcScreen& screen, DrawReason reason) override {
    if (screen.revision() != lastRevision_) {
      lastRevision_ = screen.revision();
      revisions_.push_back(lastRevision_);
    }
    if (reason == DrawReason::Wait && screen.revision() != lastWaitRevision_) {
      lastWaitRevision_ = screen.revision();
      waitDigests_.push_back(screenDigest(screen));
    }
  }
  const std::vector<std::uint64_t>& revisions() const { return revisions_; }
  const std::vector<std::uint64_t>& waitDigests() const { return waitDigests_; }

 private:
  std::uint64_t lastRevision_ = ~std::uint64_t{0};
  std::uint64_t lastWaitRevision_ = ~std::uint64_t{0};
  std::vector<std::uint64_t> revisions_;
  std::vector<std::uint64_t> waitDigests_;
};

// The scripted keys, with Ctrl-Break pressed just before the console's
// n-th look for it: every text, number and field item looks once, so this
// is Ctrl-Break at the n-th item of the run.
class BreakAtItemKeyboard : public testing::ScriptedKeyboard {
 public:
  explicit BreakAtItemKeyboard(std::optional<int> breakAt) : breakAt_(breakAt) {}
  bool breakPending() override {
    if (breakAt_ && ++looks_ == *breakAt_) {
      noteBreak();
    }
    return ScriptedKeyboard::breakPending();
  }
  int looks() const { return looks_; }

 private:
  std::optional<int> breakAt_;
  int looks_ = 0;
};

struct Fault {
  std::size_t failAtByte = 0;  // with a status other than Ready
  PrinterStatus status = PrinterStatus::Ready;
  std::optional<int> breakAtItem;
  long usersFailsFrom = 0;  // the read of this record and all after it fail
  ErrorNumber usersError = ErrorNumber::DeviceIoError;
};

struct Observed {
  std::optional<int> exitStatus;
  std::string failure;
  std::string printed;
  std::vector<std::uint64_t> screens;
  std::vector<std::uint64_t> waitScreens;
  std::uint64_t lastScreen = 0;
  std::vector<Tone> tones;
  int keyWaits = 0;
  int usersOpens = 0;
  int usersCloses = 0;
  bool operator==(const Observed&) const = default;
};

struct PlayedRun {
  Observed observed;
  std::vector<std::size_t> itemEnds;  // printer bytes after each send
  std::vector<int> itemLooks;         // the looks for Ctrl-Break by then
};

// 28 callers, all above the limit of 10: the 28th starts a second printer
// sheet, and the screen shows two pages. A larger board, of callers made
// the same way, fills several batches of a pipe's page.
constexpr int boardCallers = 28;
const std::string& boardBytes(int callers = boardCallers) {
  static std::map<int, std::string> boards;
  std::string& records = boards[callers];
  if (records.empty()) {
    for (int i = 1; i <= callers; ++i) {
      records += testing::recordText(UserFields{"CALLER " + std::to_string(i), 10 + i % 3 * 10, i,
                                                1 + i % 4, (1 + i % 4) * 20});
    }
  }
  return records;
}

PlayedRun playRun(const std::string& output, std::size_t printerBatchBytes, const Fault& fault,
                  int callers = boardCallers) {
  BreakAtItemKeyboard keyboard(fault.breakAtItem);
  keyboard.typeLine("N").typeLine("").typeLine("10").typeLine("10").typeLine("20");
  keyboard.typeLine(output).typeLine("Y").typeLine("1");
  if (output == "B") {
    keyboard.typeLine("").typeLine("");  // page 2 and the trailer
  }
  keyboard.setFailWhenExhausted(false);  // a run that ends early leaves keys
  testing::CapturePrinter printer;
  if (fault.status != PrinterStatus::Ready) {
    printer.failAfter(fault.failAtByte, fault.status, "LPT1: the test's fault");
  }
  PlayedRun run;
  printer.setAfterSend([&](std::size_t total) {
    run.itemEnds.push_back(total);
    run.itemLooks.push_back(keyboard.looks());
  });
  testing::FakeToneOutput tones;
  testing::FixedClock clock;
  ScreenSequence display;
  testing::FakeUsersFile board(boardBytes(callers));
  if (fault.usersFailsFrom > 0) {
    board.failReadFrom(fault.usersFailsFrom, fault.usersError);
  }
  Console console(ConsolePorts{display, keyboard, printer, tones, clock}, printerBatchBytes);
  RunDriver driver(console, board);
  const ProgramEnd end = driver.run();
  run.observed.exitStatus = end.exitStatus;
  run.observed.failure = end.failure;
  run.observed.printed = printer.bytes();
  run.observed.screens = display.revisions();
  run.observed.waitScreens = display.waitDigests();
  run.observed.lastScreen = screenDigest(console.screen());
  run.observed.tones = tones.tones();
  run.observed.keyWaits = keyboard.waits();
  run.observed.usersOpens = board.opens();
  run.observed.usersCloses = board.closes();
  return run;
}

std::string describe(const Observed& batched, const Observed& itemByItem) {
  std::string text;
  if (batched.exitStatus != itemByItem.exitStatus) text += " exit status;";
  if (batched.failure != itemByItem.failure) text += " failure [" + batched.failure + "];";
  if (batched.printed != itemByItem.printed) {
    text += " printer bytes " + std::to_string(batched.printed.size()) + " against " +
            std::to_string(itemByItem.printed.size()) + ";";
  }
  if (batched.screens != itemByItem.screens) {
    text += " screens " + std::to_string(batched.screens.size()) + " against " +
            std::to_string(itemByItem.screens.size()) + ";";
  }
  if (batched.waitScreens != itemByItem.waitScreens) text += " screens at waits;";
  if (batched.lastScreen != itemByItem.lastScreen) text += " last screen;";
  if (batched.tones != itemByItem.tones) text += " tones;";
  if (batched.keyWaits != itemByItem.keyWaits) text += " key waits;";
  if (batched.usersOpens != itemByItem.usersOpens) text += " USERS opens;";
  if (batched.usersCloses != itemByItem.usersCloses) text += " USERS closes;";
  return text;
}

TEST(PrinterBatches, EveryPrinterFaultAndCtrlBreakLooksAsItemByItem) {
  const PrinterStatus statuses[] = {PrinterStatus::OutOfPaper, PrinterStatus::IoError,
                                    PrinterStatus::TimeOut, PrinterStatus::Interrupted};
  // The default batch holds the whole printout of this board; batches of
  // 300 bytes fill up and are cut at a line's end over and over.
  const std::pair<std::string, std::size_t> plays[] = {{"P", Console::defaultPrinterBatchBytes},
                                                       {"B", Console::defaultPrinterBatchBytes},
                                                       {"P", 300},
                                                       {"B", 300}};
  for (const auto& [output, batchBytes] : plays) {
    SCOPED_TRACE("output " + output + ", batches of " + std::to_string(batchBytes));
    const PlayedRun clean = playRun(output, 0, Fault{});
    const PlayedRun cleanBatched = playRun(output, batchBytes, Fault{});
    ASSERT_EQ(clean.observed.exitStatus, exitCompleted);
    ASSERT_EQ(cleanBatched.observed, clean.observed);
    // Item by item every send is one item; batched, far fewer sends.
    const std::vector<std::size_t>& itemEnds = clean.itemEnds;
    ASSERT_GT(itemEnds.size(), 28u * 14u);
    EXPECT_LT(cleanBatched.itemEnds.size() * 10, itemEnds.size()) << "no batching to test";

    // The items of the first header, of the second detail line, of the
    // first sheet's fill, the second sheet's header and the 28th line, of
    // the count line and the start and end of the feed.
    const std::string& printed = clean.observed.printed;
    const std::size_t line1 = printed.find("   1  CALLER 1 ");
    const std::size_t line2 = printed.find("   2  CALLER 2 ");
    const std::size_t line3 = printed.find("   3  CALLER 3 ");
    // From the end of the 27th line: the fill, the header, the 28th line.
    const std::size_t sheetEnd = printed.find("\r\n\r\n", printed.find("  27  CALLER 27 ")) + 4;
    const std::size_t trailer = printed.find(" 28  USER records scanned.");
    ASSERT_NE(trailer, std::string::npos);
    std::vector<std::size_t> items;  // by index into itemEnds
    std::size_t trailerItems = 0;
    for (std::size_t i = 0; i < itemEnds.size(); ++i) {
      const std::size_t start = i == 0 ? 0 : itemEnds[i - 1];
      const bool feedEnd = i + 3 >= itemEnds.size();
      if (start < line1 || (start >= line2 && start < line3) ||
          (start >= sheetEnd && start < trailer) || (start >= trailer && trailerItems++ < 6) ||
          feedEnd) {
        items.push_back(i);
      }
    }

    // The printer fails at the first byte of one item, at the last of the
    // next, and so on, with each status in turn.
    std::vector<Fault> faults;
    for (std::size_t n = 0; n < items.size(); ++n) {
      const std::size_t i = items[n];
      const std::size_t start = i == 0 ? 0 : itemEnds[i - 1];
      faults.push_back(Fault{n % 2 == 0 ? start : itemEnds[i] - 1, statuses[n % 4], std::nullopt});
    }
    // The printer fails in the bytes on each side of the first cuts of the
    // batched run, where a full batch ended at a line's end and the rest
    // of its last item was held back for the next.
    const std::vector<std::size_t>& cuts = cleanBatched.itemEnds;
    for (std::size_t n = 0; n < 4 && n + 1 < cuts.size(); ++n) {
      faults.push_back(Fault{cuts[n] - 1, statuses[n % 4], std::nullopt});
      faults.push_back(Fault{cuts[n], statuses[(n + 1) % 4], std::nullopt});
    }
    // Ctrl-Break at each of those items, and at the screen's item that
    // follows the last printer item of a line on both outputs.
    std::set<int> looks;
    for (std::size_t i : items) {
      looks.insert(clean.itemLooks[i]);
      looks.insert(clean.itemLooks[i] + 1);
    }
    for (int look : looks) {
      faults.push_back(Fault{0, PrinterStatus::Ready, look});
    }
    // USERS fails to read the third or the 28th record while lines are
    // still held back, and the printer fails in every other of those items
    // before it (or not at all): the printer's failure came first.
    for (long record : {3L, 28L}) {
      for (std::size_t n = 0; n < items.size(); n += 2) {
        const std::size_t i = items[n];
        const std::size_t start = i == 0 ? 0 : itemEnds[i - 1];
        if (start >= (record == 3 ? line3 : trailer)) {
          break;
        }
        const ErrorNumber error =
            n % 4 == 0 ? ErrorNumber::DeviceIoError : ErrorNumber::DiskMediaFault;
        faults.push_back(Fault{start, statuses[n / 2 % 4], std::nullopt, record, error});
      }
      faults.push_back(Fault{0, PrinterStatus::Ready, std::nullopt, record});
    }
    int mismatches = 0;
    for (const Fault& fault : faults) {
      const Observed itemByItem = playRun(output, 0, fault).observed;
      const Observed batched = playRun(output, batchBytes, fault).observed;
      // The item-by-item run is what the printer alone decides.
      if (fault.status != PrinterStatus::Ready && fault.usersFailsFrom == 0) {
        ASSERT_EQ(itemByItem.printed, clean.observed.printed.substr(0, fault.failAtByte));
      }
      if (batched != itemByItem) {
        ADD_FAILURE() << (fault.breakAtItem
                              ? "Ctrl-Break at item " + std::to_string(*fault.breakAtItem)
                              : "printer fault " + std::to_string(static_cast<int>(fault.status)) +
                                    " at byte " + std::to_string(fault.failAtByte))
                      << ":" << describe(batched, itemByItem);
        if (++mismatches == 10) {
          return;
        }
      }
    }
  }
}

// Two runs appending to one LPT1 at once must interleave by whole lines:
// every batch the console sends because it is full ends at a line's end
// and holds at most a batch, so that each is one append no other append
// can split. Only a line longer than a batch is sent in more than one.
TEST(PrinterBatches, FullBatchesEndAtALineEnd) {
  struct Case {
    const char* name;
    std::string output;
    std::size_t batchBytes;
    int callers = boardCallers;
  };
  const std::vector<Case> cases = {
      {"pipe pages, printer only, 300 callers", "P", Console::defaultPrinterBatchBytes, 300},
      {"a few lines, printer only", "P", 300},
      {"a line and a half, both outputs", "B", 120},
      {"shorter than a line", "P", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayedRun itemByItem = playRun("P", 0, Fault{}, c.callers);
    const PlayedRun run = playRun(c.output, c.batchBytes, Fault{}, c.callers);
    ASSERT_EQ(run.observed.exitStatus, exitCompleted);
    EXPECT_EQ(run.observed.printed, itemByItem.observed.printed) << "the same bytes printed";
    const std::string_view printed = run.observed.printed;
    int longLineSends = 0;
    std::size_t start = 0;
    for (const std::size_t end : run.itemEnds) {
      const std::string_view sent = printed.substr(start, end - start);
      SCOPED_TRACE("the send of bytes " + std::to_string(start) + " to " + std::to_string(end));
      start = end;
      if (sent.substr(0, c.batchBytes).find('\n') == std::string_view::npos) {
        ++longLineSends;  // no line ends within a batch: it must be cut in a line
        continue;
      }
      EXPECT_EQ(sent.back(), '\n') << "a batch that ends inside a line";
      EXPECT_LE(sent.size(), c.batchBytes) << "more than a batch in one send";
    }
    EXPECT_EQ(start, printed.size());
    EXPECT_GT(printed.size(), 2 * c.batchBytes) << "no full batches to test";
    if (c.batchBytes > 80) {
      EXPECT_EQ(longLineSends, 0) << "no line of the report is longer than the batch";
      EXPECT_LT(run.itemEnds.size() * 3, itemByItem.itemEnds.size()) << "no batching to test";
    } else {
      EXPECT_GT(longLineSends, 0) << "the report's lines are longer than the batch";
    }
  }
}

// On both outputs the screen's lines no longer send the printer's: all the
// lines made between two waits for a key go out together (or in full
// batches that end at a line's end), and nothing is held while the program
// waits for a key.
TEST(PrinterBatches, BothOutputsPrintBetweenWaitsNotPerLine) {
  for (const int callers : {28, 300}) {
    SCOPED_TRACE(std::to_string(callers) + " callers");
    const PlayedRun itemByItem = playRun("B", 0, Fault{}, callers);
    const PlayedRun run = playRun("B", Console::defaultPrinterBatchBytes, Fault{}, callers);
    ASSERT_EQ(run.observed, itemByItem.observed);
    const std::size_t printed = run.observed.printed.size();
    // A send at each key wait that had lines to print, a full batch for
    // every 4 KB at the most, and the feed at the end.
    const std::size_t most = static_cast<std::size_t>(run.observed.keyWaits) +
                             printed / (Console::defaultPrinterBatchBytes - 200) + 2;
    EXPECT_LE(run.itemEnds.size(), most) << "sends: one per detail line?";
    EXPECT_LT(run.itemEnds.size() * 4, static_cast<std::size_t>(callers));
  }
}

}  // namespace
}  // namespace quotaman
