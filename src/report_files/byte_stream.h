// The bytes of a report file as they are made: a sink takes them piece by
// piece, and a ByteStream gathers the small texts a listing is made of into
// pieces of a few kilobytes for it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quotaman {

// Takes a file's bytes piece by piece, in order; false when they could not
// be taken (errno then says why).
using ByteSink = std::function<bool(std::string_view bytes)>;
// Gathers what is made into pieces of about pieceBytes for a sink, so that
// the sink is called a few times a file, not once a field.
class ByteStream {
 public:
  static constexpr std::size_t pieceBytes = 16384;
  explicit ByteStream(const ByteSink& sink) : sink_(sink) { piece_.reserve(pieceBytes + 4096); }
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;
  ByteStream& operator<<(std::string_view bytes) {
    piece_ += bytes;
    if (piece_.size() >= pieceBytes) {
      flush();
    }
    return *this;
  }
  ByteStream& operator<<(char byte) {
    piece_ += byte;
    return *this;
  }
  // Hands over what is gathered; whether everything so far was taken.
  bool flush() {
    if (ok_ && !piece_.empty()) {
      ok_ = sink_(piece_);
    }
    piece_.clear();
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  const ByteSink& sink_;
  std::string piece_;
  bool ok_ = true;
};

}  // namespace quotaman
