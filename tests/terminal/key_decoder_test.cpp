/*
 * Feeds scripted bytes and pauses to a KeyDecoder and compares what comes out with expected keys.
 * play hands every Step to feed or elapse in order, drain then takes the finished keys from
 * next(), and cursor reports are fetched apart from them through takeCursorReport. Time exists
 * here only as the numbers given to elapse, so the cases on either side of a time-out are exact
 * and nothing sleeps. The table tests use a fresh decoder for each case; the last two tests work
 * one decoder by hand to watch the time left and the effects of finish and clear.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "support/key_print.h"

namespace quotaman {

namespace {

// One step of input: bytes arriving, or time passing without any.
struct Step {
  // Empty bytes mark the step as a pause, so elapsedMs counts only then; a step cannot carry both.
  std::string bytes;
  int elapsedMs = 0;
};
// A literal passed here becomes a std::string that ends at its first NUL. The NUL case therefore
// passes std::string(1, '\0'), which holds one byte and so still counts as input and not as a
// pause.
Step bytes(std::string text) {
  return Step{std::move(text), 0};
}
Step wait(int ms) {
  return Step{"", ms};
}

using namespace testing::keys;

// Gives the decoder the bytes and the pauses, in order.
void play(KeyDecoder& decoder, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    // The choice rests on the bytes and not on elapsedMs, so even wait(0) would reach elapse and
    // never feed an empty string.
    if (step.bytes.empty()) {
      decoder.elapse(step.elapsedMs);
    } else {
      decoder.feed(step.bytes);
    }
  }
}

// Takes keys until next() has none. An escape or sequence still waiting for more input is not
// resolved by this: ESC followed by 49 ms drains as no key at all.
std::vector<Key> drain(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (const auto key = decoder.next()) keys.push_back(*key);
  return keys;
}

// The pairs of cases around 50 ms fix the escape time from both sides: 49 leaves ESC pending, 50
// makes it a key, and 30 then 20 add up to the same. The pause of INT_MAX after 49 is there
// because a plain int sum of the two would overflow.
TEST(KeyDecoder, BytesAndPausesBecomeKeys) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // What is ready once the last step is played, in order. A case that ends in an unfinished
    // sequence needs a closing wait(50) to get a key from it.
    std::vector<Key> keys;
  };
  // Literals are split where a hex digit follows an escape, as in the Alt-5 case: "\x1b5" in one
  // piece would be read as a single, longer hex escape. Bytes above 7F yield one ignored key
  // apiece, so the two bytes of a UTF-8 letter give two; after ESC the first byte joins it as Alt
  // and the second stands alone, again two.
  const std::vector<Case> cases = {
      // Printable characters
      {"letters as typed", {bytes("aZ")}, {chr('a'), chr('Z')}},
      {"blank and tilde, the ends of the range", {bytes(" ~")}, {chr(' '), chr('~')}},
      {"digits and punctuation", {bytes("1,&")}, {chr('1'), chr(','), chr('&')}},
      // Enter
      {"CR is Enter", {bytes("\r")}, {enter}},
      {"LF is Enter", {bytes("\n")}, {enter}},
      {"CR LF is one Enter", {bytes("a\r\nb")}, {chr('a'), enter, chr('b')}},
      {"CR LF split over two reads", {bytes("\r"), wait(5), bytes("\n")}, {enter}},
      {"LF CR is two", {bytes("\n\r")}, {enter, enter}},
      {"CR CR LF is two", {bytes("\r\r\n")}, {enter, enter}},
      {"LF LF is two", {bytes("\n\n")}, {enter, enter}},
      // Backspace and Left
      {"DEL is Backspace", {bytes("\x7f")}, {backspace}},
      {"BS is Backspace", {bytes("\x08")}, {backspace}},
      {"CSI D is Left", {bytes("\x1b[D")}, {left}},
      {"SS3 D is Left", {bytes("\x1bOD")}, {left}},
      {"Left split over reads",
       {bytes("\x1b"), wait(10), bytes("["), wait(10), bytes("D")},
       {left}},
      // Esc
      {"lone ESC after the time-out", {bytes("\x1b"), wait(50)}, {escape}},
      {"lone ESC not yet timed out", {bytes("\x1b"), wait(49)}, {}},
      {"time-out reached in parts", {bytes("\x1b"), wait(30), wait(20)}, {escape}},
      {"a pause of any length after part of one",
       {bytes("\x1b"), wait(49), wait(INT_MAX)},
       {escape}},
      {"a negative pause is none", {bytes("\x1b"), wait(-5), wait(49)}, {}},
      {"ESC ESC: one Esc, the other pending", {bytes("\x1b\x1b")}, {escape}},
      {"ESC then Enter after the pause", {bytes("\x1b"), wait(50), bytes("\r")}, {escape, enter}},
      {"ESC then Backspace after the pause",
       {bytes("\x1b"), wait(50), bytes("\x7f")},
       {escape, backspace}},
      {"ESC then a key after the pause",
       {bytes("\x1b"), wait(60), bytes("[D")},
       {escape, chr('['), chr('D')}},
      {"ESC then LF at once: Esc and Enter", {bytes("\x1b\n")}, {escape, enter}},
      {"ESC then Tab at once: Esc and Tab", {bytes("\x1b\t")}, {escape, other}},
      // Alt with a key: ESC and the key's byte before the time-out
      {"Alt-Y, then Enter", {bytes("\x1bY\r")}, {other, enter}},
      {"Alt-5 in an entry",
       {bytes("12\x1b"
              "5")},
       {chr('1'), chr('2'), other}},
      {"Alt with blank and tilde", {bytes("\x1b \x1b~")}, {other, other}},
      {"Alt-x split over reads", {bytes("\x1b"), wait(10), bytes("x")}, {other}},
      {"Alt-x, then the same letter alone", {bytes("\x1bxx")}, {other, chr('x')}},
      {"Alt with a UTF-8 letter", {bytes("\x1b\xc3\xa9")}, {other, other}},
      // Alt with Enter or Backspace: ignored whole, the answer neither
      // rubbed out nor ended nor changed
      {"Alt-Enter after 10", {bytes("10\x1b\r")}, {chr('1'), chr('0'), other}},
      {"Alt-Backspace (DEL)", {bytes("10\x1b\x7f")}, {chr('1'), chr('0'), other}},
      {"Alt-Backspace (BS)", {bytes("10\x1b\x08")}, {chr('1'), chr('0'), other}},
      {"Alt-Enter split over reads", {bytes("\x1b"), wait(49), bytes("\r")}, {other}},
      {"Alt-Enter, then Enter", {bytes("\x1b\r\r")}, {other, enter}},
      {"Alt with a CR LF Enter", {bytes("\x1b\r\nx")}, {other, chr('x')}},
      {"Alt-Enter then LF alone later", {bytes("\x1b\r"), bytes("x\n")}, {other, chr('x'), enter}},
      {"Alt-Backspace, then LF", {bytes("\x1b\x7f\n")}, {other, enter}},
      // The numeric keypad in application mode
      {"keypad Enter", {bytes("\x1bOM")}, {enter}},
      {"keypad digits 0 to 9",
       {bytes("\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy")},
       {chr('0'), chr('1'), chr('2'), chr('3'), chr('4'), chr('5'), chr('6'), chr('7'), chr('8'),
        chr('9')}},
      {"keypad * + , - . / and =",
       {bytes("\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX")},
       {chr('*'), chr('+'), chr(','), chr('-'), chr('.'), chr('/'), chr('=')}},
      {"keypad answer 15 and Enter", {bytes("\x1bOq\x1bOu\x1bOM")}, {chr('1'), chr('5'), enter}},
      {"keypad digit split over reads", {bytes("\x1bO"), wait(10), bytes("w")}, {chr('7')}},
      {"keypad Enter with a modifier", {bytes("\x1bO2M")}, {other}},
      {"CSI M is no Enter", {bytes("\x1b[M")}, {other}},
      // Other keys and sequences are one ignored key each
      {"Up arrow", {bytes("\x1b[A")}, {other}},
      {"Right and Down, SS3 form", {bytes("\x1bOC\x1bOB")}, {other, other}},
      {"Ctrl-Left has parameters", {bytes("\x1b[1;5D")}, {other}},
      {"Delete key", {bytes("\x1b[3~")}, {other}},
      {"F5", {bytes("\x1b[15~")}, {other}},
      {"F12 with Shift", {bytes("\x1b[24;2~x")}, {other, chr('x')}},
      {"F1 SS3 form", {bytes("\x1bOP")}, {other}},
      {"Linux console F1", {bytes("\x1b[[A")}, {other}},
      {"bracketed private sequence", {bytes("\x1b[?1h!")}, {other, chr('!')}},
      {"sequence cut short by a control byte", {bytes("\x1b[1\r")}, {other, enter}},
      {"sequence cut short by time", {bytes("\x1b[1;"), wait(50)}, {other}},
      {"ESC [ alone after time", {bytes("\x1b["), wait(50)}, {other}},
      {"keys around a sequence", {bytes("a\x1b[Bb")}, {chr('a'), other, chr('b')}},
      // Bytes the line editor ignores
      {"Tab", {bytes("\t")}, {other}},
      {"NUL", {bytes(std::string(1, '\0'))}, {other}},
      // Ctrl-C: Ctrl-Break, in its place among the keys
      {"Ctrl-C byte from a file", {bytes("\x03")}, {breakKey}},
      {"Ctrl-C after keys and before more",
       {bytes("1\x03\n2")},
       {chr('1'), breakKey, enter, chr('2')}},
      {"ESC then Ctrl-C at once: Esc and Ctrl-Break", {bytes("\x1b\x03")}, {escape, breakKey}},
      {"other controls", {bytes("\x01\x1f")}, {other, other}},
      {"high bytes", {bytes("\x80\xff")}, {other, other}},
      {"a UTF-8 letter", {bytes("\xc3\xa9")}, {other, other}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new decoder for each case, since it remembers things between feeds: a pending ESC, or a CR
    // whose LF must be swallowed, would change the keys of the next case.
    KeyDecoder decoder;
    play(decoder, c.steps);
    // An EXPECT and not an ASSERT, so one failing row does not hide the rows after it; the trace
    // above names the row.
    EXPECT_EQ(drain(decoder), c.keys);
  }
}

// The terminal's answer to ESC [ 6 n comes among the keys: it is kept
// aside, never a key, and the keys around it keep their order. Anything that
// only looks like it is a key as before.
TEST(KeyDecoder, SwallowsACursorPositionReport) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Key> keys;
    // std::nullopt where the bytes only resemble a report; those cases expect one ignored key in
    // its place, so the input is neither lost nor typed out as characters.
    std::optional<CursorReport> report;
  };
  // No report was announced in this table, so the ordinary escape time applies: the split report
  // survives its 20 ms pause, while the one followed by 50 ms becomes a key. The limit on digits
  // is met from both sides, with 99999 accepted and 123456 refused.
  const std::vector<Case> cases = {
      {"a report alone", {bytes("\x1b[1;3R")}, {}, CursorReport{1, 3}},
      {"keys typed before and after it keep their order",
       {bytes("ab\x1b[25;80Rc\r")},
       {chr('a'), chr('b'), chr('c'), enter},
       CursorReport{25, 80}},
      {"a report split over reads, with a pause",
       {bytes("x\x1b[1"), wait(20), bytes(";2"), bytes("R")},
       {chr('x')},
       CursorReport{1, 2}},
      {"a report after an Esc key that timed out",
       {bytes("\x1b"), wait(50), bytes("\x1b[3;1R")},
       {escape},
       CursorReport{3, 1}},
      {"the latest of two reports", {bytes("\x1b[1;2R\x1b[1;3R")}, {}, CursorReport{1, 3}},
      {"large numbers", {bytes("\x1b[99999;12345R")}, {}, CursorReport{99999, 12345}},
      {"too many digits is no report", {bytes("\x1b[1;123456R")}, {other}, std::nullopt},
      {"one number is no report (F3 on some terminals)", {bytes("\x1b[3R")}, {other}, std::nullopt},
      {"a private form is no report", {bytes("\x1b[?1;2R")}, {other}, std::nullopt},
      {"an intermediate byte makes it no report", {bytes("\x1b[1; 2R")}, {other}, std::nullopt},
      {"three numbers are no report", {bytes("\x1b[1;2;3R")}, {other}, std::nullopt},
      {"an empty number is no report", {bytes("\x1b[;2R")}, {other}, std::nullopt},
      {"SS3 R is F3", {bytes("\x1bOR")}, {other}, std::nullopt},
      {"a report cut short by time is a key", {bytes("\x1b[1;2"), wait(50)}, {other}, std::nullopt},
      {"another sequence with the same numbers", {bytes("\x1b[1;2D")}, {other}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    play(decoder, c.steps);
    EXPECT_EQ(drain(decoder), c.keys);
    EXPECT_EQ(decoder.takeCursorReport(), c.report);
    // Taking a report also removes it. Without this check a decoder that kept handing out an old
    // position would pass, and a caller asking again could mistake it for the new answer.
    EXPECT_EQ(decoder.takeCursorReport(), std::nullopt) << "taken once";
  }
}

// While the answer to a question about the cursor is due, the bytes that
// may begin it wait for the rest as long as the question allows: an answer
// split over a slow link is never typed as keys. Everything else, and
// everything once the answer has come or its time is up, is as ever.
TEST(KeyDecoder, AnAnswerThatIsDueIsWaitedForWhole) {
  struct Case {
    const char* name;
    std::vector<Step> steps;  // after expectCursorReport(200)
    std::vector<Key> keys;
    std::optional<CursorReport> report;
  };
  // In the case of three pieces the pauses come to 240 ms, more than the 200 asked for, and the
  // report is still expected whole: the allowance is not one total counted from the question. The
  // SS3 and [?1 cases resolve after only 50 ms, because their bytes already rule out a report and
  // the longer wait would merely delay a key.
  const std::vector<Case> cases = {
      {"ESC, then the rest 100 ms later, then keys",
       {bytes("\x1b"), wait(100), bytes("[1;2R12\r")},
       {chr('1'), chr('2'), enter},
       CursorReport{1, 2}},
      {"cut after the first number",
       {bytes("\x1b[1;"), wait(150), bytes("2R")},
       {},
       CursorReport{1, 2}},
      {"in three pieces",
       {bytes("\x1b["), wait(120), bytes("25;8"), wait(120), bytes("0R")},
       {},
       CursorReport{25, 80}},
      {"an Esc key whose answer never comes, once the time is up",
       {bytes("\x1b"), wait(200)},
       {escape},
       std::nullopt},
      {"Alt with a key is no answer", {bytes("\x1b"), wait(10), bytes("x")}, {other}, std::nullopt},
      {"SS3 is no answer: the escape time", {bytes("\x1bO"), wait(50)}, {other}, std::nullopt},
      {"a sequence that cannot be one: the escape time",
       {bytes("\x1b[?1"), wait(50)},
       {other},
       std::nullopt},
      {"after the answer, an Esc key is one again",
       {bytes("\x1b[1;2R\x1b"), wait(50)},
       {escape},
       CursorReport{1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    // This has to come before the steps are played, as it decides how long the first ESC among
    // them may stay pending.
    decoder.expectCursorReport(200);
    play(decoder, c.steps);
    EXPECT_EQ(drain(decoder), c.keys);
    EXPECT_EQ(decoder.takeCursorReport(), c.report);
  }
  // With no answer due, ESC and a pause of 100 ms is the Esc key, and what
  // follows is typed: the answer split in transit that the due answer's
  // wait keeps whole.
  KeyDecoder decoder;
  // The same start as the table's first case, but without expectCursorReport. The 100 ms exceed
  // the escape time, so ESC is settled inside elapse and the bracket that follows begins no
  // sequence.
  decoder.feed("\x1b");
  decoder.elapse(100);
  decoder.feed("[1;2R");
  EXPECT_EQ(drain(decoder),
            (std::vector<Key>{escape, chr('['), chr('1'), chr(';'), chr('2'), chr('R')}));
}

// The time left is what a caller would use to limit its wait for input, with -1 for no limit, as
// poll takes it. Asking for it consumes nothing: the Left key is still there at the end.
TEST(KeyDecoder, ReportsTheTimeLeftForAPendingEscape) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.msUntilTimeout(), -1) << "nothing pending";
  decoder.feed("\x1b");
  EXPECT_EQ(decoder.msUntilTimeout(), KeyDecoder::escapeTimeoutMs);
  decoder.elapse(20);
  EXPECT_EQ(decoder.msUntilTimeout(), KeyDecoder::escapeTimeoutMs - 20);
  // The bracket arrives with 30 ms left, and the count goes back to the full time instead of
  // running on from 30.
  decoder.feed("[");
  EXPECT_EQ(decoder.msUntilTimeout(), KeyDecoder::escapeTimeoutMs) << "restarts with each byte";
  // The final byte completes the sequence, so nothing is pending even though the key has not been
  // taken yet.
  decoder.feed("D");
  EXPECT_EQ(decoder.msUntilTimeout(), -1);
  EXPECT_EQ(drain(decoder), std::vector<Key>{left});
}

TEST(KeyDecoder, FinishResolvesWhatIsPendingAndClearDropsEverything) {
  KeyDecoder decoder;
  // The a is a key at once, while ESC has to wait. finish then settles it with no time passed, as
  // is needed when no more input can come.
  decoder.feed("a\x1b");
  decoder.finish();
  EXPECT_EQ(drain(decoder), (std::vector<Key>{chr('a'), escape}));

  // Leaves both kinds of state behind, two finished keys in the queue and a sequence cut in the
  // middle, so that clear has to drop the one as well as the other.
  decoder.feed("xy\x1b[1");
  decoder.clear();
  EXPECT_EQ(decoder.msUntilTimeout(), -1);
  EXPECT_EQ(drain(decoder), std::vector<Key>{});
  // Were ESC [ 1 still held, this D would end that sequence instead of being typed as a letter.
  decoder.feed("D");
  EXPECT_EQ(drain(decoder), std::vector<Key>{chr('D')}) << "the cleared sequence is gone";
}

}  // namespace
}  // namespace quotaman
