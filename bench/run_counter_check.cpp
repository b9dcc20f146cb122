// A program whose writes and allocations are known exactly, for the test of
// the run counter (run_counter_test.py), which preloads the counter into it:
//
//   quotaman-bench-counter-check PRINTER-PATH
//
// To standard output: 3 write() calls of 5, 7 and 0 bytes, then 1 writev()
// of 2 parts, 4 + 6 bytes, which is one call. To the printer file, opened
// twice, 2 calls of 10 bytes each time; in between, /dev/null is opened on
// the descriptor number the printer had, and gets 1 call of 3 bytes. And
// 64 KiB allocated, a 1 MiB block allocated and freed, and the 64 KiB freed:
// a peak of at least 1 MiB + 64 KiB over what the libraries hold.
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool writeAll(int fd, const char* text, std::size_t length) {
  return ::write(fd, text, length) == static_cast<ssize_t>(length);
}

bool printTwice(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    return false;
  }
  const bool written = writeAll(fd, "0123456789", 10) && writeAll(fd, "abcdefghij", 10);
  return ::close(fd) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PRINTER-PATH\n", argv[0]);
    return 2;
  }
  void* small = std::malloc(64 * 1024);
  void* large = std::malloc(1024 * 1024);
  if (small == nullptr || large == nullptr) {
    return 1;
  }
  // Through a volatile pointer, so that the compiler keeps the allocations.
  void* volatile seen = large;
  std::memset(seen, 1, 1024 * 1024);
  seen = small;
  std::free(large);
  std::free(small);

  bool ok = writeAll(STDOUT_FILENO, "hello", 5) && writeAll(STDOUT_FILENO, "frame 2", 7) &&
            writeAll(STDOUT_FILENO, "", 0);
  char first[] = "four";
  char second[] = "six ch";
  const iovec parts[] = {{first, 4}, {second, 6}};
  ok = ok && ::writev(STDOUT_FILENO, parts, 2) == 10;

  ok = ok && printTwice(argv[1]);
  // The printer's descriptor number now leads elsewhere.
  const int other = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ok = ok && other >= 0 && writeAll(other, "xyz", 3) && ::close(other) == 0;
  ok = ok && printTwice(argv[1]);
  return ok ? 0 : 1;
}
