#include "terminal/key_decoder.h"

#include <algorithm>
#include <utility>

namespace quotaman {

namespace {

constexpr unsigned char ctrlCByte = 0x03;
constexpr unsigned char backspaceByte = 0x08;
constexpr unsigned char lineFeedByte = 0x0A;
constexpr unsigned char carriageReturnByte = 0x0D;
constexpr unsigned char escapeByte = 0x1B;
constexpr unsigned char deleteByte = 0x7F;

// The byte classes of an ECMA-48 control sequence.
bool isParameterByte(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool isIntermediateByte(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool isFinalByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
// The bytes of a key that Alt can be held with: the printable characters
// and the bytes above 127 (the first byte of a UTF-8 character among them).
// ESC [ and ESC O start sequences instead.
bool isAltKeyByte(unsigned char byte) {
  return (byte >= 0x20 && byte <= 0x7E && byte != '[' && byte != 'O') || byte >= 0x80;
}
// Enter and Backspace as a terminal sends them (CR; DEL or BS), which Alt
// held with them sends after an ESC. LF is left out: it is Enter in a file
// of keys and on a terminal in its usual mode, where the Esc key typed
// before it cannot be told from Alt by the time it arrives, and must keep
// rubbing out the answer.
bool isAltEditingByte(unsigned char byte) {
  return byte == carriageReturnByte || byte == deleteByte || byte == backspaceByte;
}

// The largest row or column a report can say; more digits are no report.
constexpr std::size_t maxReportDigits = 5;
constexpr std::size_t maxReportParameters = 2 * maxReportDigits + 1;

// "row;column", each in decimal digits.
std::optional<CursorReport> cursorReportOf(std::string_view parameters) {
  const std::size_t separator = parameters.find(';');
  if (separator == std::string_view::npos) {
    return std::nullopt;
  }
  const auto number = [](std::string_view digits) -> std::optional<int> {
    if (digits.empty() || digits.size() > maxReportDigits) {
      return std::nullopt;
    }
    int value = 0;
    for (const char digit : digits) {
      if (digit < '0' || digit > '9') {
        return std::nullopt;
      }
      value = value * 10 + (digit - '0');
    }
    return value;
  };
  const auto row = number(parameters.substr(0, separator));
  const auto column = number(parameters.substr(separator + 1));
  if (!row || !column) {
    return std::nullopt;
  }
  return CursorReport{*row, *column};
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  for (char byte : bytes) {
    decode(static_cast<unsigned char>(byte));
  }
  waitedMs_ = 0;
}

void KeyDecoder::elapse(int elapsedMs) {
  if (state_ == State::Ground) {
    return;
  }
  // Only the first moments of a pause matter; a pause of any length (the
  // program stopped for days, say) must not overflow the count.
  const int timeoutMs = pendingTimeoutMs();
  waitedMs_ += std::clamp(elapsedMs, 0, timeoutMs);
  if (waitedMs_ >= timeoutMs) {
    resolvePending();
  }
}

bool KeyDecoder::mayBeCursorReport() const {
  if (state_ == State::Escape) {
    return true;
  }
  if (state_ != State::Csi || parameters_.size() > maxReportParameters) {
    return false;
  }
  int separators = 0;
  for (const char c : parameters_) {
    if (c == ';') {
      ++separators;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return separators <= 1;
}

int KeyDecoder::pendingTimeoutMs() const {
  return reportWaitMs_ > escapeTimeoutMs && mayBeCursorReport() ? reportWaitMs_ : escapeTimeoutMs;
}

void KeyDecoder::finish() {
  resolvePending();
}

int KeyDecoder::msUntilTimeout() const {
  if (state_ == State::Ground) {
    return -1;
  }
  return std::max(pendingTimeoutMs() - waitedMs_, 0);
}

std::optional<Key> KeyDecoder::next() {
  if (keys_.empty()) {
    return std::nullopt;
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::clear() {
  keys_.clear();
  state_ = State::Ground;
  afterCarriageReturn_ = false;
  waitedMs_ = 0;
}

std::optional<CursorReport> KeyDecoder::takeCursorReport() {
  return std::exchange(cursorReport_, std::nullopt);
}

void KeyDecoder::emit(KeyKind kind, unsigned char character) {
  keys_.push_back(Key{kind, character});
}

void KeyDecoder::resolvePending() {
  switch (state_) {
    case State::Ground:
      return;
    case State::Escape:
      emit(KeyKind::Escape);
      break;
    case State::Csi:
    case State::LinuxFunction:
    case State::Ss3:
      // A sequence that stopped half-way is some key this program ignores.
      emit(KeyKind::Other);
      break;
  }
  state_ = State::Ground;
  waitedMs_ = 0;
}

void KeyDecoder::decode(unsigned char byte) {
  switch (state_) {
    case State::Ground:
      decodeGround(byte);
      return;

    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
        sequenceHasParameters_ = false;
        parameters_.clear();
        return;
      }
      if (byte == 'O') {
        state_ = State::Ss3;
        sequenceHasParameters_ = false;
        parameters_.clear();
        return;
      }
      state_ = State::Ground;
      if (isAltKeyByte(byte) || isAltEditingByte(byte)) {
        // Alt held with a key: a terminal sends ESC and the key's byte at
        // once. The PC gives such a key no character, so it is one ignored
        // key, never an Esc that would rub out the answer, nor an Enter or
        // Backspace that would end or change it. Alt with the Enter of a
        // CR LF pair takes the LF with it.
        afterCarriageReturn_ = byte == carriageReturnByte;
        emit(KeyKind::Other);
        return;
      }
      // Esc followed at once by another control key (another Esc, Ctrl-J,
      // Tab) is the Esc key and that key.
      emit(KeyKind::Escape);
      decodeGround(byte);
      return;

    case State::Csi:
    case State::Ss3:
      if (state_ == State::Csi && byte == '[' && !sequenceHasParameters_) {
        state_ = State::LinuxFunction;
        return;
      }
      if (isParameterByte(byte) || isIntermediateByte(byte)) {
        sequenceHasParameters_ = true;
        // A report has parameter bytes alone, and few of them: anything
        // else is kept as one byte too many, which no report has.
        if (parameters_.size() <= maxReportParameters) {
          parameters_ += isParameterByte(byte) ? static_cast<char>(byte) : '\0';
        }
        return;
      }
      if (isFinalByte(byte)) {
        endControlSequence(byte);
        state_ = State::Ground;
        return;
      }
      state_ = State::Ground;
      // A byte that cannot be part of a sequence cuts it short; the
      // fragment is ignored and the byte counts on its own.
      emit(KeyKind::Other);
      decodeGround(byte);
      return;

    case State::LinuxFunction:
      state_ = State::Ground;
      emit(KeyKind::Other);
      if (!isFinalByte(byte)) {
        decodeGround(byte);
      }
      return;
  }
}

void KeyDecoder::endControlSequence(unsigned char finalByte) {
  if (state_ == State::Csi && finalByte == 'R') {
    if (const auto report = cursorReportOf(parameters_)) {
      cursorReport_ = report;
      reportWaitMs_ = 0;  // the answer that was due
      return;
    }
  }
  // With parameters (Shift, Ctrl, Alt) every sequence is a key the line
  // editor ignores.
  if (sequenceHasParameters_) {
    emit(KeyKind::Other);
  } else if (state_ == State::Ss3) {
    emitSs3Key(finalByte);
  } else {
    emit(finalByte == 'D' ? KeyKind::Left : KeyKind::Other);
  }
}

void KeyDecoder::emitSs3Key(unsigned char byte) {
  // ESC O D is the Left arrow in the terminal's application cursor mode.
  if (byte == 'D') {
    emit(KeyKind::Left);
    return;
  }
  // The numeric keypad in the terminal's application keypad mode (left on
  // by an earlier program with ESC =): ESC O M is its Enter, ESC O p to
  // ESC O y its digits 0 to 9, ESC O j to ESC O o its * + , - . / and
  // ESC O X its =, the same bytes in the same order as in ASCII, so that
  // the keypad types what the PC's keypad types.
  if (byte == 'M') {
    emit(KeyKind::Enter);
  } else if (byte >= 'j' && byte <= 'y') {
    emit(KeyKind::Character, static_cast<unsigned char>(byte - 'j' + '*'));
  } else if (byte == 'X') {
    emit(KeyKind::Character, '=');
  } else {
    emit(KeyKind::Other);
  }
}

void KeyDecoder::decodeGround(unsigned char byte) {
  // Enter is CR on a terminal and LF in a file of keys; a CR LF pair, as a
  // file written on a PC has it, is one Enter.
  const bool swallow = afterCarriageReturn_ && byte == lineFeedByte;
  afterCarriageReturn_ = byte == carriageReturnByte;
  if (swallow) {
    return;
  }
  if (byte >= 32 && byte <= 126) {
    emit(KeyKind::Character, byte);
  } else if (byte == carriageReturnByte || byte == lineFeedByte) {
    emit(KeyKind::Enter);
  } else if (byte == deleteByte || byte == backspaceByte) {
    emit(KeyKind::Backspace);
  } else if (byte == escapeByte) {
    state_ = State::Escape;
    waitedMs_ = 0;
  } else if (byte == ctrlCByte) {
    // Ctrl-C is the PC's Ctrl-Break, in a file or pipe of keys as typed:
    // at its place among the keys, after those before it have answered
    // their waits. (A terminal's comes as a signal or is taken before the
    // decoder, at once.)
    emit(KeyKind::Break);
  } else {
    // Tab, NUL, the other control bytes and 128 to 255 (also each byte of
    // a UTF-8 character) are keys the line editor ignores.
    emit(KeyKind::Other);
  }
}

}  // namespace quotaman
