#include "console/shell_quote.h"

#include <cstdint>
#include <locale>
#include <optional>
#include <stdexcept>

namespace quotaman {

namespace {

// Which characters are printable is the C library's word in UTF-8, the
// program's own encoding on the terminal whatever the locale of the run.
// Without a UTF-8 locale every byte above 127 is escaped, as GNU tools do
// in the C locale.
const std::ctype<wchar_t>* utf8Characters() {
  static const std::ctype<wchar_t>* const characters = []() -> const std::ctype<wchar_t>* {
    try {
      static const std::locale utf8("C.UTF-8");
      return &std::use_facet<std::ctype<wchar_t>>(utf8);
    } catch (const std::runtime_error&) {
      return nullptr;
    }
  }();
  return characters;
}

bool printable(char32_t codePoint) {
  const std::ctype<wchar_t>* characters = utf8Characters();
  return characters != nullptr &&
         characters->is(std::ctype_base::print, static_cast<wchar_t>(codePoint));
}

// The length of the valid UTF-8 character at the start of `text` and its
// code point, or nothing: overlong forms, surrogates and code points past
// U+10FFFF are no characters.
struct Decoded {
  std::size_t length;
  char32_t codePoint;
};
std::optional<Decoded> decodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t codePoint = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0Fu;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07u;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return std::nullopt;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) {
      return std::nullopt;
    }
    codePoint = codePoint << 6 | (byte(i) & 0x3Fu);
  }
  return Decoded{length, codePoint};
}

// The printable characters that mean the same in C's and the shell's double
// quotes, where the text may stand in them whole.
bool isDoubleQuoteSafe(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') ||
         std::string_view(" %+,-.:@]_'").find(static_cast<char>(byte)) != std::string_view::npos;
}

void appendEscape(std::string& out, unsigned char byte) {
  out += '\\';
  switch (byte) {
    case '\0':
      out += '0';
      return;
    case '\a':
      out += 'a';
      return;
    case '\b':
      out += 'b';
      return;
    case '\f':
      out += 'f';
      return;
    case '\n':
      out += 'n';
      return;
    case '\r':
      out += 'r';
      return;
    case '\t':
      out += 't';
      return;
    case '\v':
      out += 'v';
      return;
    default:
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + (byte >> 3 & 7));
      out += static_cast<char>('0' + (byte & 7));
      return;
  }
}

}  // namespace

std::string shellQuoted(std::string_view text) {
  std::string out = "'";
  bool inEscapes = false;  // within a $'...' piece
  bool sawQuote = false;
  bool doubleQuoteSafe = true;
  // Bytes shown as escapes open a $'...' piece ('$' closes the '...' one);
  // the first byte shown as it is closes it again ('' opens a '...' one).
  const auto escape = [&](unsigned char byte) {
    if (!inEscapes) {
      out += "'$'";
      inEscapes = true;
    }
    appendEscape(out, byte);
    doubleQuoteSafe = false;
  };
  const auto plain = [&](std::string_view bytes) {
    if (inEscapes) {
      out += "''";
      inEscapes = false;
    }
    out += bytes;
  };
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '\'') {
      // Out of the piece, an escaped quote, into a '...' piece again.
      out += "'\\''";
      inEscapes = false;
      sawQuote = true;
      ++at;
    } else if (byte >= 0x20 && byte < 0x7F) {
      plain(text.substr(at, 1));
      doubleQuoteSafe = doubleQuoteSafe && isDoubleQuoteSafe(byte);
      ++at;
    } else if (byte < 0x80) {
      escape(byte);
      ++at;
    } else if (const std::optional<Decoded> character = decodeUtf8(text.substr(at));
               character && printable(character->codePoint)) {
      plain(text.substr(at, character->length));
      at += character->length;
    } else {
      // A byte that starts no valid character is escaped alone, and so is
      // each byte of a character that is not printable.
      const std::size_t length = character ? character->length : 1;
      for (std::size_t i = 0; i < length; ++i) {
        escape(static_cast<unsigned char>(text[at + i]));
      }
      at += length;
    }
  }
  out += '\'';
  if (sawQuote && doubleQuoteSafe) {
    // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a
    // literal added in front of a string.
    std::string doubleQuoted(1, '"');
    doubleQuoted.append(text).push_back('"');
    return doubleQuoted;
  }
  return out;
}

}  // namespace quotaman
