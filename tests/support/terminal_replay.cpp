#include "support/terminal_replay.h"

#include <gtest/gtest.h>

#include <charconv>

namespace quotaman::testing {

namespace {

std::vector<int> numbersOf(std::string_view parameters) {
  std::vector<int> numbers;
  while (!parameters.empty()) {
    const std::size_t end = std::min(parameters.find(';'), parameters.size());
    int value = 0;
    const auto [stop, error] = std::from_chars(parameters.data(), parameters.data() + end, value);
    if (error != std::errc{} || stop != parameters.data() + end) {
      ADD_FAILURE() << "bad parameter in \"" << parameters << "\"";
      return {};
    }
    numbers.push_back(value);
    parameters.remove_prefix(std::min(end + 1, parameters.size()));
  }
  return numbers;
}

}  // namespace

TerminalReplay::TerminalReplay(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

const TerminalReplay::Cell& TerminalReplay::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

void TerminalReplay::apply(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == 0x18) {  // CAN: nothing under way here, so nothing to cancel
      ++at;
      continue;
    }
    if (byte == 0x1B) {
      if (at + 1 >= bytes.size() || bytes[at + 1] != '[') {
        ADD_FAILURE() << "ESC not followed by [ at byte " << at;
        return;
      }
      std::size_t end = at + 2;
      while (end < bytes.size() &&
             (bytes[end] == '?' || bytes[end] == ';' || (bytes[end] >= '0' && bytes[end] <= '9'))) {
        ++end;
      }
      if (end >= bytes.size()) {
        ADD_FAILURE() << "unfinished sequence at byte " << at;
        return;
      }
      control(bytes.substr(at + 2, end - at - 2), bytes[end]);
      at = end + 1;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) {
      ADD_FAILURE() << "control byte " << int{byte} << " at byte " << at;
      return;
    }
    // UTF-8: the lead byte tells the length.
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (at + static_cast<std::size_t>(length) > bytes.size()) {
      ADD_FAILURE() << "cut UTF-8 character at byte " << at;
      return;
    }
    char32_t glyph = length == 1 ? byte : byte & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      glyph = (glyph << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
    }
    if (glyph >= 0x80 && glyph <= 0x9F) {
      ADD_FAILURE() << "C1 control at byte " << at;
      return;
    }
    put(glyph);
    at += static_cast<std::size_t>(length);
  }
}

void TerminalReplay::put(char32_t glyph) {
  if (wrapPending_) {
    wrapPending_ = false;
    column_ = 1;
    if (row_ == rows_) {
      ADD_FAILURE() << "the terminal would scroll";
    } else {
      ++row_;
    }
  }
  Cell& target = cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column_ - 1))];
  target = pen_;
  target.glyph = glyph;
  ++glyphsWritten_;
  // Like an xterm: at the last column the cursor waits for the next glyph.
  if (column_ == columns_) {
    wrapPending_ = true;
  } else {
    ++column_;
  }
}

void TerminalReplay::control(std::string_view parameters, char final) {
  if (parameters == "?25" && (final == 'l' || final == 'h')) {
    cursorVisible_ = final == 'h';
    return;
  }
  if (final == 'm') {
    selectGraphicRendition(parameters);
    return;
  }
  if (final == 'J' && parameters == "2") {
    Cell blank;
    blank.foreground = pen_.foreground;
    blank.background = pen_.background;
    std::fill(cells_.begin(), cells_.end(), blank);
    return;
  }
  if (final == 'H') {
    const std::vector<int> position = numbersOf(parameters);
    if (position.size() != 2 || position[0] < 1 || position[0] > rows_ || position[1] < 1 ||
        position[1] > columns_) {
      ADD_FAILURE() << "bad cursor position \"" << parameters << "\"";
      return;
    }
    row_ = position[0];
    column_ = position[1];
    wrapPending_ = false;
    return;
  }
  ADD_FAILURE() << "unexpected sequence CSI " << parameters << final;
}

void TerminalReplay::selectGraphicRendition(std::string_view parameters) {
  const std::vector<int> codes = numbersOf(parameters);
  if (codes.empty() || codes[0] != 0) {
    ADD_FAILURE() << "SGR without a leading reset: \"" << parameters << "\"";
    return;
  }
  pen_ = Cell{};
  for (std::size_t i = 1; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 5) {
      pen_.blink = true;
    } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
      pen_.foreground = code;
    } else if (code >= 40 && code <= 47) {
      pen_.background = code;
    } else {
      ADD_FAILURE() << "unexpected SGR code " << code;
    }
  }
}

}  // namespace quotaman::testing
