#include "terminal/key_decoder.h"

#include <algorithm>

namespace quotaman {

namespace {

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
  // Only the first escapeTimeoutMs of a pause matter; a pause of any length
  // (the program stopped for days, say) must not overflow the count.
  waitedMs_ += std::clamp(elapsedMs, 0, escapeTimeoutMs);
  if (waitedMs_ >= escapeTimeoutMs) {
    resolvePending();
  }
}

void KeyDecoder::finish() {
  resolvePending();
}

int KeyDecoder::msUntilTimeout() const {
  if (state_ == State::Ground) {
    return -1;
  }
  return std::max(escapeTimeoutMs - waitedMs_, 0);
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
        return;
      }
      if (byte == 'O') {
        state_ = State::Ss3;
        sequenceHasParameters_ = false;
        return;
      }
      // Keys typed ahead arrive together, so an Esc followed at once by
      // another key is still the Esc key and that key.
      emit(KeyKind::Escape);
      state_ = State::Ground;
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
        return;
      }
      state_ = State::Ground;
      if (isFinalByte(byte)) {
        // ESC [ D and ESC O D are the Left arrow; with parameters
        // (Shift, Ctrl, Alt) it is another key, and so is every other
        // sequence.
        emit(byte == 'D' && !sequenceHasParameters_ ? KeyKind::Left : KeyKind::Other);
        return;
      }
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
  } else {
    // Tab, NUL, the other control bytes and 128 to 255 (also each byte of
    // a UTF-8 character) are keys the line editor ignores.
    emit(KeyKind::Other);
  }
}

}  // namespace quotaman
