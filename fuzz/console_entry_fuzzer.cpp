// Console::inputText and Console::inputNumber over any stream of keys: the
// answer must be the entry rule applied to what a plain model of the line
// editor keeps, and the screen must show the prompt and the kept entry with
// the cursor right after it (or on the next row once the line has ended).
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/entry_rules.h"
#include "fuzz_check.h"
#include "fuzz_devices.h"

namespace {

using quotaman::Key;
using quotaman::KeyKind;
using quotaman::PromptForm;

// Bytes below 128 type that character (control codes and DEL included, which
// the editor must ignore); the others are editing keys, or a character
// above 127 taken from the next byte.
Key keyOf(quotaman::fuzz::ByteReader& in) {
  const std::uint8_t b = in.byte();
  if (b < 0x80) return Key{KeyKind::Character, b};
  switch (b & 7) {
    case 0:
    case 7:
      return Key{KeyKind::Enter, 0};
    case 1:
      return Key{KeyKind::Backspace, 0};
    case 2:
      return Key{KeyKind::Left, 0};
    case 3:
      return Key{KeyKind::Escape, 0};
    case 4:
      return Key{KeyKind::Other, 0};
    case 5:
      return Key{KeyKind::Break, 0};
    default:
      return Key{KeyKind::Character, static_cast<std::uint8_t>(in.byte() | 0x80)};
  }
}

// What the entry holds when Enter comes, or nullopt when the keys run out
// or Ctrl-Break comes first. Consumes the keys of the entry.
std::optional<std::string> modelEntry(std::deque<Key>& keys) {
  std::string entry;
  while (!keys.empty()) {
    const Key key = keys.front();
    keys.pop_front();
    switch (key.kind) {
      case KeyKind::Character:
        if (key.character >= 32 && key.character <= 126 && entry.size() < 255)
          entry += static_cast<char>(key.character);
        break;
      case KeyKind::Backspace:
      case KeyKind::Left:
        if (!entry.empty()) entry.pop_back();
        break;
      case KeyKind::Escape:
        entry.clear();
        break;
      case KeyKind::Enter:
        return entry;
      case KeyKind::Break:
      case KeyKind::InputEnd:
        return std::nullopt;
      case KeyKind::Other:
        break;
    }
  }
  return std::nullopt;
}

void checkScreen(const quotaman::PcScreen& screen, const std::string& shown, PromptForm form) {
  // The screen was cleared and nothing scrolled: a prompt of at most 300
  // characters and an entry of at most 255 fill fewer than 24 rows.
  for (std::size_t i = 0; i < shown.size() + 256; ++i) {
    const int row = static_cast<int>(i / 80) + 1;
    const int column = static_cast<int>(i % 80) + 1;
    const char expected = i < shown.size() ? shown[i] : ' ';
    FUZZ_CHECK(screen.cell(row, column).character == static_cast<std::uint8_t>(expected),
               "cell %d,%d holds %d, expected %d", row, column, screen.cell(row, column).character,
               expected);
  }
  const std::size_t end = shown.size();
  int row = static_cast<int>(end / 80) + 1;
  int column = static_cast<int>(end % 80) + 1;
  if (form != PromptForm::SameLine) {
    row += 1;
    column = 1;
  }
  FUZZ_CHECK(screen.cursorRow() == row && screen.cursorColumn() == column,
             "cursor at %d,%d, expected %d,%d", screen.cursorRow(), screen.cursorColumn(), row,
             column);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quotaman::fuzz::ByteReader in(data, size);
  const std::uint8_t setup = in.byte();
  const PromptForm form = static_cast<PromptForm>(setup % 3);
  const bool number = (setup & 0x80) != 0;
  const std::size_t promptLength = in.byte();
  const std::string prompt(promptLength + in.byte() % 45, 'P');  // 0..299: wraps at times

  quotaman::fuzz::FuzzConsole rig;
  while (!in.empty()) {
    rig.keyboard.keys.push_back(keyOf(in));
  }
  std::deque<Key> model = rig.keyboard.keys;

  // One entry after another until the keys run out or Ctrl-Break comes.
  for (;;) {
    rig.console.clearScreen();
    const std::optional<std::string> entry = modelEntry(model);
    try {
      if (number) {
        std::optional<float> expected;
        if (entry) {
          try {
            expected = quotaman::numberEntryRule(*entry);
          } catch (const quotaman::RunError&) {
          }
        }
        try {
          const float actual = rig.console.inputNumber(prompt, form);
          FUZZ_CHECK(entry.has_value(), "an answer without Enter");
          FUZZ_CHECK(expected.has_value() && actual == *expected, "number %g",
                     static_cast<double>(actual));
        } catch (const quotaman::RunError& error) {
          FUZZ_CHECK(entry && !expected && error.number() == 6, "error %d", error.number());
        }
      } else {
        const std::string actual = rig.console.inputText(prompt, form);
        FUZZ_CHECK(entry.has_value(), "an answer without Enter");
        FUZZ_CHECK(actual == quotaman::textEntryRule(*entry), "text [%s]", actual.c_str());
      }
    } catch (const quotaman::ProgramEnd& end) {
      FUZZ_CHECK(!entry.has_value(), "the program ended in an entry that had its Enter");
      FUZZ_CHECK(end.exitStatus == 0, "exit status %d", end.exitStatus);
      break;
    }
    const std::string questionMark = form == PromptForm::Question ? "? " : "";
    checkScreen(rig.console.screen(), prompt + questionMark + *entry, form);
    FUZZ_CHECK(rig.keyboard.keys.size() == model.size(), "the console took %zu keys, the model %zu",
               rig.keyboard.keys.size(), model.size());
  }
  FUZZ_CHECK(rig.printer.bytes.empty() && rig.tones.handedOver == 0, "an entry printed or sounded");
  return 0;
}
