// The key decoder on any stream of bytes with any pauses between them: lone
// ESCs, broken and overlong sequences, NUL, bytes above 127. Besides the
// shape of every key, the keys must not depend on how the bytes were split
// into reads: the same input fed in the fuzzer's chunks, all at once and
// byte by byte decodes alike.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "terminal/key_decoder.h"

namespace {

using quotaman::Key;
using quotaman::KeyDecoder;
using quotaman::KeyKind;

enum class Op { Feed, Elapse, Finish, Clear };

struct Step {
  Op op;
  std::string bytes;  // Feed
  int elapsedMs = 0;  // Elapse
};

void drain(KeyDecoder& decoder, std::vector<Key>& keys) {
  while (const auto key = decoder.next()) {
    keys.push_back(*key);
  }
}

int anyElapsed(quotaman::fuzz::ByteReader& in) {
  const std::uint8_t kind = in.byte();
  switch (kind % 4) {
    case 0:
      return kind / 4;  // 0..63: around the 50 ms of a lone ESC
    case 1:
      return static_cast<int>(in.u32());  // anything, negative too
    case 2:
      return INT_MAX - kind / 4;
    default:
      return KeyDecoder::escapeTimeoutMs - 1;
  }
}

// Plays the steps, feeding each Feed's bytes in pieces of `piece` bytes (0:
// whole), checking what must hold after every step.
std::vector<Key> play(const std::vector<Step>& steps, std::size_t piece) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  std::size_t bytesFed = 0;
  for (const Step& step : steps) {
    switch (step.op) {
      case Op::Feed:
        for (std::size_t at = 0; at < step.bytes.size();) {
          const std::size_t n =
              piece == 0 ? step.bytes.size() : std::min(piece, step.bytes.size() - at);
          decoder.feed(std::string_view(step.bytes).substr(at, n));
          at += n;
          FUZZ_CHECK(decoder.msUntilTimeout() == -1 ||
                         decoder.msUntilTimeout() == KeyDecoder::escapeTimeoutMs,
                     "fresh bytes restart the wait: %d", decoder.msUntilTimeout());
        }
        bytesFed += step.bytes.size();
        break;
      case Op::Elapse: {
        const int before = decoder.msUntilTimeout();
        decoder.elapse(step.elapsedMs);
        const int after = decoder.msUntilTimeout();
        if (before == -1 || step.elapsedMs >= before) {
          FUZZ_CHECK(after == -1, "still pending %d ms after %d ms of %d", after, step.elapsedMs,
                     before);
        } else {
          FUZZ_CHECK(after == before - std::max(step.elapsedMs, 0), "%d ms left after %d of %d",
                     after, step.elapsedMs, before);
        }
        break;
      }
      case Op::Finish:
        decoder.finish();
        FUZZ_CHECK(decoder.msUntilTimeout() == -1, "pending after the end of input");
        break;
      case Op::Clear:
        drain(decoder, keys);
        decoder.clear();
        FUZZ_CHECK(!decoder.next(), "a key after clear");
        FUZZ_CHECK(decoder.msUntilTimeout() == -1, "pending after clear");
        break;
    }
    const int left = decoder.msUntilTimeout();
    FUZZ_CHECK(left >= -1 && left <= KeyDecoder::escapeTimeoutMs, "msUntilTimeout %d", left);
    drain(decoder, keys);
    FUZZ_CHECK(keys.size() <= bytesFed, "%zu keys from %zu bytes", keys.size(), bytesFed);
  }
  for (const Key& key : keys) {
    if (key.kind == KeyKind::Character) {
      FUZZ_CHECK(key.character >= 32 && key.character <= 126, "character key %d", key.character);
    } else {
      FUZZ_CHECK(key.character == 0, "kind %d with character %d", static_cast<int>(key.kind),
                 key.character);
    }
  }
  return keys;
}

// Without ESC every byte is a key of its own, a CR LF pair one Enter.
std::vector<Key> plainKeys(const std::vector<Step>& steps) {
  std::vector<Key> keys;
  bool afterCr = false;
  for (const Step& step : steps) {
    for (const char c : step.bytes) {
      const auto b = static_cast<std::uint8_t>(c);
      const bool swallow = afterCr && b == '\n';
      afterCr = b == '\r';
      if (swallow) continue;
      if (b >= 32 && b <= 126) {
        keys.push_back(Key{KeyKind::Character, b});
      } else if (b == '\r' || b == '\n') {
        keys.push_back(Key{KeyKind::Enter, 0});
      } else if (b == 0x7F || b == 0x08) {
        keys.push_back(Key{KeyKind::Backspace, 0});
      } else if (b == 0x03) {
        keys.push_back(Key{KeyKind::Break, 0});
      } else {
        keys.push_back(Key{KeyKind::Other, 0});
      }
    }
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quotaman::fuzz::ByteReader in(data, size);
  std::vector<Step> steps;
  bool anyEscape = false;
  bool anyClear = false;
  while (!in.empty()) {
    const std::uint8_t op = in.byte();
    if (op < 0xC0) {
      // Mostly bytes: op is the length of the read.
      Step step{Op::Feed, {}, 0};
      for (int i = 0; i < op % 24 + 1 && !in.empty(); ++i)
        step.bytes += static_cast<char>(in.byte());
      anyEscape = anyEscape || step.bytes.find('\x1b') != std::string::npos;
      steps.push_back(step);
    } else if (op < 0xF0) {
      steps.push_back(Step{Op::Elapse, {}, anyElapsed(in)});
    } else if (op < 0xFC) {
      steps.push_back(Step{Op::Finish, {}, 0});
    } else {
      steps.push_back(Step{Op::Clear, {}, 0});
      anyClear = true;
    }
  }

  const std::vector<Key> asRead = play(steps, 0);
  // Consecutive reads merged into one, and every byte read alone.
  std::vector<Step> merged;
  for (const Step& step : steps) {
    if (step.op == Op::Feed && !merged.empty() && merged.back().op == Op::Feed) {
      merged.back().bytes += step.bytes;
    } else {
      merged.push_back(step);
    }
  }
  FUZZ_CHECK(play(merged, 0) == asRead, "merging reads changed the keys");
  FUZZ_CHECK(play(steps, 1) == asRead, "byte-by-byte reads changed the keys");
  if (!anyEscape && !anyClear) {
    FUZZ_CHECK(asRead == plainKeys(steps), "the keys of plain bytes");
  }
  return 0;
}
