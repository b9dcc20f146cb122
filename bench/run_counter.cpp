// A library preloaded into the program (LD_PRELOAD) by scripts/benchmark.sh
// to count, from inside the process, what a run costs:
//
//   - every write() and writev() call, split by where it goes: the terminal
//     (what standard output was when the process started), the printer file
//     (the path in QUOTAMAN_BENCH_PRINTER), anything else;
//   - the bytes of every call to the terminal, kept one record per call, so
//     that the benchmark can replay the frames onto a screen model;
//   - the live bytes of the malloc heap, and their peak.
//
// Why a preloaded library and not strace: strace stops the process twice
// for every traced system call, which made the 9999-caller run three to six
// times slower, and the program's frame pacing depends on the clock. Here a
// counted call costs a look-up in a table (and an fstat() the first time a
// descriptor is written); the heap accounting a few atomic additions per
// allocation. What a preloaded library cannot see is a call that does not
// go through the dynamic symbol (stdio's own writes inside the C library, a
// raw syscall()); the benchmark therefore compares the total with the
// kernel's own count of write calls (/proc/PID/io, syscw), and the bytes of
// each destination with what arrived there, and says so when they differ.
//
// The library never calls write() itself: the log is a file mapped into
// memory, so its own output is no write call and cannot be counted with the
// program's. Nothing is logged unless QUOTAMAN_BENCH_LOG names that file,
// which must not exist yet.
//
// The log file, all fields little-endian as the machine has them:
//   header (logHeaderBytes): LogHeader below, written when the process ends
//     through exit() (then complete = 1);
//   records, one per terminal call: u32 byte count, u32 0, u64 CLOCK_MONOTONIC
//     nanoseconds when the call returned, then the bytes the call wrote.
//
// Only the C library is used here, never the C++ one: allocation functions
// must not allocate, and the library must work before anything else in the
// process has been set up.
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// glibc's own allocator under its internal names: calling these, rather than
// looking up the next "malloc" with dlsym (which itself allocates), keeps the
// accounting out of any recursion.
extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* pointer);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// ---- The log ------------------------------------------------------------------

constexpr char logMagic[8] = {'Q', 'M', 'B', 'E', 'N', 'C', 'H', '1'};
constexpr std::size_t logHeaderBytes = 4096;
// Space for the records. The file is sparse, so only what is written takes
// disk; today's run needs about 2 MB.
constexpr std::size_t logRecordBytes = std::size_t{256} << 20;

struct LogHeader {
  char magic[8];
  std::uint64_t complete;  // 1 once the process has ended through exit()
  std::uint64_t recordBytes;
  std::uint64_t overflowed;  // 1 when records did not fit and were dropped
  std::uint64_t terminalCalls;
  std::uint64_t terminalBytes;
  std::uint64_t printerCalls;
  std::uint64_t printerBytes;
  std::uint64_t otherCalls;
  std::uint64_t otherBytes;
  std::uint64_t heapPeakBytes;
  std::uint64_t heapLiveBytesAtEnd;
  std::uint64_t allocationCalls;
};
static_assert(sizeof(LogHeader) <= logHeaderBytes);

struct RecordHead {
  std::uint32_t byteCount;
  std::uint32_t zero;
  std::uint64_t monotonicNs;
};

// Zero-initialised statics only: the allocation functions may be called
// before this library's constructor has run.
std::atomic<std::uint64_t> terminalCalls{0};
std::atomic<std::uint64_t> terminalBytes{0};
std::atomic<std::uint64_t> printerCalls{0};
std::atomic<std::uint64_t> printerBytes{0};
std::atomic<std::uint64_t> otherCalls{0};
std::atomic<std::uint64_t> otherBytes{0};
std::atomic<std::int64_t> heapLiveBytes{0};
std::atomic<std::int64_t> heapPeakBytes{0};
std::atomic<std::uint64_t> allocationCalls{0};

std::atomic<std::uint64_t> recordEnd{0};  // bytes of the record area taken
std::atomic<bool> overflowed{false};
unsigned char* logMemory = nullptr;  // header, then records; null when not logging

// What standard output was at the start, and the printer file once it exists.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
};
Identity terminal;
bool terminalIsTty = false;
std::atomic<bool> printerKnown{false};
Identity printer;
const char* printerPath = nullptr;

using WriteFunction = ssize_t (*)(int, const void*, std::size_t);
using WritevFunction = ssize_t (*)(int, const struct iovec*, int);
using CloseFunction = int (*)(int);
using Dup2Function = int (*)(int, int);
using Dup3Function = int (*)(int, int, int);
WriteFunction realWrite = nullptr;
WritevFunction realWritev = nullptr;
CloseFunction realClose = nullptr;
Dup2Function realDup2 = nullptr;
Dup3Function realDup3 = nullptr;

// The C library's function of that name, looked up on first use: another
// library's constructor may call it before this one's has run.
template <typename Function>
Function next(Function& cached, const char* name) {
  if (cached == nullptr) {
    cached = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
  }
  return cached;
}

// ---- Heap accounting --------------------------------------------------------------

// Live bytes are counted as malloc_usable_size() gives them, both when a
// block is taken and when it is given back, so that the two always match;
// that is the request rounded up to the allocator's granule (16 bytes).
void noteAllocated(void* pointer) {
  if (pointer == nullptr) {
    return;
  }
  allocationCalls.fetch_add(1, std::memory_order_relaxed);
  const auto size = static_cast<std::int64_t>(malloc_usable_size(pointer));
  const std::int64_t live = heapLiveBytes.fetch_add(size, std::memory_order_relaxed) + size;
  std::int64_t peak = heapPeakBytes.load(std::memory_order_relaxed);
  while (live > peak &&
         !heapPeakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

void noteFreed(void* pointer) {
  if (pointer == nullptr) {
    return;
  }
  const auto size = static_cast<std::int64_t>(malloc_usable_size(pointer));
  heapLiveBytes.fetch_sub(size, std::memory_order_relaxed);
}

// ---- Write accounting -------------------------------------------------------------

enum class Destination { Terminal, Printer, Other };

bool same(const Identity& identity, const struct stat& info) {
  return identity.known && identity.device == info.st_dev && identity.inode == info.st_ino;
}

// Where each descriptor leads, found once with fstat() and kept until the
// descriptor is closed or replaced (close, dup2, dup3 below): a descriptor
// number is only reused after one of those. 0 is not known yet.
constexpr int cachedDescriptors = 1024;
std::atomic<std::uint8_t> cachedDestination[cachedDescriptors];

void forget(int fd) {
  if (fd >= 0 && fd < cachedDescriptors) {
    cachedDestination[fd].store(0, std::memory_order_relaxed);
  }
}

Destination lookUp(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    return Destination::Other;
  }
  if (same(terminal, info)) {
    return Destination::Terminal;
  }
  // /dev/tty is the controlling terminal under another name.
  if (terminalIsTty && S_ISCHR(info.st_mode) && major(info.st_rdev) == 5 &&
      minor(info.st_rdev) == 0) {
    return Destination::Terminal;
  }
  if (printerPath != nullptr && !printerKnown.load(std::memory_order_acquire)) {
    // The printer file is made at the first printed byte: look for it until
    // it is there. It is never replaced during a run.
    struct stat printerInfo {};
    if (stat(printerPath, &printerInfo) == 0) {
      printer = Identity{printerInfo.st_dev, printerInfo.st_ino, true};
      printerKnown.store(true, std::memory_order_release);
    }
  }
  if (printerKnown.load(std::memory_order_acquire) && same(printer, info)) {
    return Destination::Printer;
  }
  return Destination::Other;
}

Destination destinationOf(int fd) {
  if (fd < 0 || fd >= cachedDescriptors) {
    return lookUp(fd);
  }
  const std::uint8_t cached = cachedDestination[fd].load(std::memory_order_relaxed);
  if (cached != 0) {
    return static_cast<Destination>(cached - 1);
  }
  const Destination found = lookUp(fd);
  // Something else, while the printer file does not exist yet, may still
  // turn out to be the printer: only what is certain is kept.
  if (found != Destination::Other || printerPath == nullptr ||
      printerKnown.load(std::memory_order_acquire)) {
    cachedDestination[fd].store(static_cast<std::uint8_t>(static_cast<int>(found) + 1),
                                std::memory_order_relaxed);
  }
  return found;
}

std::uint64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

// Reserves room for one record and returns where its bytes go, or null.
unsigned char* reserveRecord(std::size_t byteCount, std::uint64_t whenNs) {
  if (logMemory == nullptr) {
    return nullptr;
  }
  const std::size_t total = sizeof(RecordHead) + byteCount;
  const std::uint64_t start = recordEnd.fetch_add(total, std::memory_order_relaxed);
  if (start + total > logRecordBytes) {
    overflowed.store(true, std::memory_order_relaxed);
    return nullptr;
  }
  unsigned char* at = logMemory + logHeaderBytes + start;
  const RecordHead head{static_cast<std::uint32_t>(byteCount), 0, whenNs};
  std::memcpy(at, &head, sizeof head);
  return at + sizeof head;
}

void count(int fd, ssize_t written, const struct iovec* parts, int partCount) {
  if (written < 0) {
    written = 0;  // a failed call is still a call
  }
  const auto bytes = static_cast<std::uint64_t>(written);
  switch (destinationOf(fd)) {
    case Destination::Terminal: {
      terminalCalls.fetch_add(1, std::memory_order_relaxed);
      terminalBytes.fetch_add(bytes, std::memory_order_relaxed);
      // Only what the call really wrote: a terminal may take a frame in parts.
      unsigned char* to = reserveRecord(static_cast<std::size_t>(bytes), monotonicNs());
      if (to == nullptr) {
        break;
      }
      std::size_t left = static_cast<std::size_t>(bytes);
      for (int index = 0; index < partCount && left > 0; ++index) {
        const std::size_t take = parts[index].iov_len < left ? parts[index].iov_len : left;
        std::memcpy(to, parts[index].iov_base, take);
        to += take;
        left -= take;
      }
      break;
    }
    case Destination::Printer:
      printerCalls.fetch_add(1, std::memory_order_relaxed);
      printerBytes.fetch_add(bytes, std::memory_order_relaxed);
      break;
    case Destination::Other:
      otherCalls.fetch_add(1, std::memory_order_relaxed);
      otherBytes.fetch_add(bytes, std::memory_order_relaxed);
      break;
  }
}

// ---- Start and end of the process ---------------------------------------------------

__attribute__((constructor)) void startCounting() {
  struct stat info {};
  if (fstat(STDOUT_FILENO, &info) == 0) {
    terminal = Identity{info.st_dev, info.st_ino, true};
    terminalIsTty = isatty(STDOUT_FILENO) != 0;
  }
  printerPath = std::getenv("QUOTAMAN_BENCH_PRINTER");

  const char* logPath = std::getenv("QUOTAMAN_BENCH_LOG");
  if (logPath == nullptr) {
    return;
  }
  // O_EXCL: the log is the first process's. A program this one starts
  // inherits the environment, and must not take the log over.
  const int fd = open(logPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    return;
  }
  const std::size_t size = logHeaderBytes + logRecordBytes;
  if (ftruncate(fd, static_cast<off_t>(size)) == 0) {
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory != MAP_FAILED) {
      logMemory = static_cast<unsigned char*>(memory);
      std::memcpy(logMemory, logMagic, sizeof logMagic);
      // A forked child shares the mapping, but its calls are not the
      // process's, and its end must not write the header.
      pthread_atfork(nullptr, nullptr, [] { logMemory = nullptr; });
    }
  }
  close(fd);
}

__attribute__((destructor)) void finishCounting() {
  if (logMemory == nullptr) {
    return;
  }
  LogHeader header{};
  std::memcpy(header.magic, logMagic, sizeof logMagic);
  header.complete = 1;
  const std::uint64_t taken = recordEnd.load();
  header.recordBytes = taken < logRecordBytes ? taken : logRecordBytes;
  header.overflowed = overflowed.load() ? 1 : 0;
  header.terminalCalls = terminalCalls.load();
  header.terminalBytes = terminalBytes.load();
  header.printerCalls = printerCalls.load();
  header.printerBytes = printerBytes.load();
  header.otherCalls = otherCalls.load();
  header.otherBytes = otherBytes.load();
  header.heapPeakBytes = static_cast<std::uint64_t>(heapPeakBytes.load());
  header.heapLiveBytesAtEnd = static_cast<std::uint64_t>(heapLiveBytes.load());
  header.allocationCalls = allocationCalls.load();
  std::memcpy(logMemory, &header, sizeof header);
  // The mapping stays: a thread may still write after this. The kernel
  // keeps the file's pages when the process ends.
}

}  // namespace

// ---- The functions the process calls ---------------------------------------------------

extern "C" {

ssize_t write(int fd, const void* bytes, std::size_t byteCount) {
  const ssize_t written = next(realWrite, "write")(fd, bytes, byteCount);
  const int savedErrno = errno;
  const struct iovec part { const_cast<void*>(bytes), byteCount };
  count(fd, written, &part, 1);
  errno = savedErrno;
  return written;
}

ssize_t writev(int fd, const struct iovec* parts, int partCount) {
  const ssize_t written = next(realWritev, "writev")(fd, parts, partCount);
  const int savedErrno = errno;
  count(fd, written, parts, partCount);
  errno = savedErrno;
  return written;
}

int close(int fd) {
  const int result = next(realClose, "close")(fd);
  forget(fd);
  return result;
}

int dup2(int fd, int newFd) noexcept {
  const int result = next(realDup2, "dup2")(fd, newFd);
  forget(newFd);
  return result;
}

int dup3(int fd, int newFd, int flags) noexcept {
  const int result = next(realDup3, "dup3")(fd, newFd, flags);
  forget(newFd);
  return result;
}

void* malloc(std::size_t size) noexcept {
  void* pointer = __libc_malloc(size);
  noteAllocated(pointer);
  return pointer;
}

void free(void* pointer) noexcept {
  noteFreed(pointer);
  __libc_free(pointer);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  void* pointer = __libc_calloc(count, size);
  noteAllocated(pointer);
  return pointer;
}

void* realloc(void* pointer, std::size_t size) noexcept {
  // Counted as a free and an allocation: if the block cannot grow, the
  // allocator holds both for a moment anyway.
  noteFreed(pointer);
  void* moved = __libc_realloc(pointer, size);
  if (moved == nullptr && pointer != nullptr && size != 0) {
    noteAllocated(pointer);  // failed: the old block is still there
    return nullptr;
  }
  noteAllocated(moved);
  return moved;
}

void* reallocarray(void* pointer, std::size_t count, std::size_t size) noexcept {
  std::size_t total = 0;
  if (__builtin_mul_overflow(count, size, &total)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(pointer, total);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  void* pointer = __libc_memalign(alignment, size);
  noteAllocated(pointer);
  return pointer;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  return memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
    return EINVAL;
  }
  void* pointer = memalign(alignment, size);
  if (pointer == nullptr) {
    return ENOMEM;
  }
  *result = pointer;
  return 0;
}

void* valloc(std::size_t size) noexcept {
  return memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
}

void* pvalloc(std::size_t size) noexcept {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return memalign(page, (size + page - 1) / page * page);
}

}  // extern "C"
