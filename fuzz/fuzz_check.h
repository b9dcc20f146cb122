// What the fuzzers share: a check that stops the run with a message, so
// that libFuzzer keeps the input that broke a rule, and small readers of
// the fuzzer's bytes.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#define FUZZ_CHECK(condition, ...)                                                         \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "%s:%d: check failed: %s\n  ", __FILE__, __LINE__, #condition); \
      std::fprintf(stderr, __VA_ARGS__);                                                   \
      std::fprintf(stderr, "\n");                                                          \
      std::abort();                                                                        \
    }                                                                                      \
  } while (false)

namespace quotaman::fuzz {

// Takes bytes from the front of the input; past its end every read gives
// zeros, so that any input is a whole test case.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  std::size_t left() const { return empty() ? 0 : size_ - at_; }

  std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }

  std::uint32_t u32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      value |= static_cast<std::uint32_t>(byte()) << (8 * i);
    }
    return value;
  }

  float floatBits() {
    const std::uint32_t bits = u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // A setting as the sysop could have typed it: mostly a small whole number
  // (so that it can meet a security level), sometimes any finite value.
  float setting() {
    const std::uint8_t mode = byte();
    if (mode % 4 != 0) {
      return static_cast<float>(static_cast<int>(byte()) - (mode % 4 == 3 ? 128 : 0));
    }
    const float value = floatBits();
    return std::isfinite(value) ? value : 0.0f;
  }

  std::string rest() {
    std::string text;
    if (!empty()) {
      text.assign(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
      at_ = size_;
    }
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace quotaman::fuzz
