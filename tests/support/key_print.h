// Keys in tests: short names to write them, and readable keys in failure
// messages. GoogleTest finds PrintTo by argument-dependent lookup, so it
// stands in the namespace of Key.
#pragma once

#include <ostream>

#include "console/devices.h"

namespace quotaman {

inline void PrintTo(const Key& key, std::ostream* out) {
  switch (key.kind) {
    case KeyKind::Character:
      *out << "'" << static_cast<char>(key.character) << "'";
      return;
    case KeyKind::Enter:
      *out << "Enter";
      return;
    case KeyKind::Backspace:
      *out << "Backspace";
      return;
    case KeyKind::Left:
      *out << "Left";
      return;
    case KeyKind::Escape:
      *out << "Escape";
      return;
    case KeyKind::Other:
      *out << "Other";
      return;
    case KeyKind::Break:
      *out << "Break";
      return;
    case KeyKind::InputEnd:
      *out << "InputEnd";
      return;
  }
}

namespace testing::keys {

inline Key chr(char c) {
  return Key{KeyKind::Character, static_cast<std::uint8_t>(c)};
}
inline const Key enter{KeyKind::Enter, 0};
inline const Key backspace{KeyKind::Backspace, 0};
inline const Key left{KeyKind::Left, 0};
inline const Key escape{KeyKind::Escape, 0};
inline const Key other{KeyKind::Other, 0};
inline const Key breakKey{KeyKind::Break, 0};
inline const Key inputEnd{KeyKind::InputEnd, 0};

}  // namespace testing::keys

}  // namespace quotaman
