// Readable keys in test failure messages. GoogleTest finds PrintTo by
// argument-dependent lookup, so it stands in the namespace of Key.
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
  }
}

}  // namespace quotaman
