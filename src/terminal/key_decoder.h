// Turns the bytes a terminal sends for its keys into the keys the line editor
// knows. Pure: the caller feeds the bytes as they arrive and says how much
// time passed without any, which is how a lone Esc is told from the first
// byte of a key's escape sequence, and from Alt held with a key (ESC and the
// key's byte, sent together). It owns no file and reads no clock.
//
// Ctrl-C (0x03) is Ctrl-Break, a key in its place among the others: a file
// or pipe of keys has no other way to press it.
//
// A terminal's answer to a question about its cursor (ESC [ row ; column R,
// the answer to ESC [ 6 n) comes in among the keys; it is never a key, and
// is kept aside for takeCursorReport. The keys before and after it keep
// their order. While such an answer is due (expectCursorReport), the bytes
// that may begin it (ESC, ESC [ 1 ; 2 and so on) wait for the rest for as
// long as the question allows, not only the escape time, so that an answer
// split over a slow link is never taken for keys.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/devices.h"

namespace quotaman {

// Where the terminal said its cursor is, both from 1.
struct CursorReport {
  int row = 0;
  int column = 0;
  friend bool operator==(const CursorReport&, const CursorReport&) = default;
};

class KeyDecoder {
 public:
  // A terminal sends a key's escape sequence in one burst; an ESC followed
  // by nothing for this long was the Esc key itself. Long enough for a
  // sequence split over a slow network link, short enough not to be felt.
  static constexpr int escapeTimeoutMs = 50;

  // Bytes that arrived just now.
  void feed(std::string_view bytes);
  // Time that passed without bytes; a pending ESC or sequence resolves once
  // escapeTimeoutMs have passed since its last byte.
  void elapse(int elapsedMs);
  // The input has ended: whatever is pending resolves now.
  void finish();

  // Milliseconds until a pending ESC or sequence resolves by itself, or -1
  // when nothing is pending.
  int msUntilTimeout() const;

  // The next decoded key, oldest first.
  std::optional<Key> next();
  bool hasKey() const { return !keys_.empty(); }
  // Drops every decoded key and any sequence under way.
  void clear();

  // The latest cursor position report since the last call, if one came.
  std::optional<CursorReport> takeCursorReport();

  // An answer to a question about the cursor is due: until the next report
  // arrives, bytes that may begin one wait `waitMs` since their last byte
  // before they count as keys. 0: none is due, ESC waits the escape time.
  void expectCursorReport(int waitMs) { reportWaitMs_ = waitMs; }
  bool cursorReportDue() const { return reportWaitMs_ > 0; }

 private:
  enum class State {
    Ground,
    Escape,         // ESC seen
    Csi,            // ESC [ and perhaps parameters
    LinuxFunction,  // ESC [ [ : the Linux console's F1 to F5 end with one more byte
    Ss3,            // ESC O
  };

  void decode(unsigned char byte);
  void decodeGround(unsigned char byte);
  void emitSs3Key(unsigned char byte);
  void emit(KeyKind kind, unsigned char character = 0);
  void resolvePending();
  void endControlSequence(unsigned char finalByte);
  // The bytes pending may be the start of a cursor report.
  bool mayBeCursorReport() const;
  // How long the bytes pending wait for more before they count as keys.
  int pendingTimeoutMs() const;

  State state_ = State::Ground;
  bool sequenceHasParameters_ = false;
  // The parameter bytes of the control sequence under way, as many as a
  // cursor report can have; a longer run is no report.
  std::string parameters_;
  bool afterCarriageReturn_ = false;
  int waitedMs_ = 0;
  std::deque<Key> keys_;
  std::optional<CursorReport> cursorReport_;
  int reportWaitMs_ = 0;
};

}  // namespace quotaman
