// The whole record scan over a USERS file of any bytes and any settings:
// every whole record up to 9999 is examined in order, the partial one at the
// end is not, each selected record reaches the detail line with its own
// bytes, number and ratio, and the file is left as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz_check.h"
#include "fuzz_devices.h"
#include "records/posix_users_file.h"
#include "records/record_scanner.h"
#include "records/users_file.h"
#include "console/report_settings.h"

namespace {

using quotaman::UserRecord;

struct Selected {
  float recordNumber;
  UserRecord::Bytes bytes;
  float ratio;
};

std::string scratchDirectory;

void removeScratchDirectory() {
  ::rmdir(scratchDirectory.c_str());
}

// One scratch board for the whole fuzzing run, in memory when /dev/shm is
// there. Each input's file is removed after it; the directory at exit.
const std::string& boardDirectory() {
  if (scratchDirectory.empty()) {
    std::string pattern =
        (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::string("/tmp")) +
        "/quotaman-fuzz.XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "no scratch directory");
    scratchDirectory = pattern;
    std::atexit(removeScratchDirectory);
  }
  return scratchDirectory;
}

void writeBoard(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  FUZZ_CHECK(fd >= 0, "cannot write %s", path.c_str());
  FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
             "short write");
  ::close(fd);
}

std::string readBoard(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY);
  FUZZ_CHECK(fd >= 0, "cannot read %s", path.c_str());
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quotaman::fuzz::ByteReader in(data, size);
  quotaman::ReportSettings settings;
  settings.ratioLimit = in.setting();
  settings.lowLevel = in.setting();
  settings.newLevel = in.setting();
  quotaman::ReportChoice choice;
  choice.reportKind = in.setting();
  // The name in any case: the board's own system does not care.
  const char* const names[] = {"USERS", "users", "Users", "uSeRs"};
  const std::string name = names[in.byte() % 4];
  const std::string file = in.rest();

  const std::string path = boardDirectory() + "/" + name;
  writeBoard(path, file);

  quotaman::fuzz::FuzzConsole rig;
  quotaman::PosixUsersFile port(boardDirectory());
  quotaman::UsersFile users(port);
  users.open();
  FUZZ_CHECK(port.openedPath() == path, "opened %s", port.openedPath().c_str());
  std::vector<Selected> selected;
  const int scanned =
      quotaman::RecordScanner::run(rig.console, users, settings, choice,
                                   [&](float number, const UserRecord& record, float ratio) {
                                     selected.push_back(Selected{number, record.bytes(), ratio});
                                   });
  users.close();

  const std::size_t whole = file.size() / quotaman::userRecordLength;
  FUZZ_CHECK(scanned == static_cast<int>(std::min<std::size_t>(whole, 9999)), "scanned %d of %zu",
             scanned, whole);
  std::size_t next = 0;
  for (int i = 0; i < scanned; ++i) {
    UserRecord::Bytes bytes;
    std::memcpy(bytes.data(),
                file.data() + static_cast<std::size_t>(i) * quotaman::userRecordLength,
                bytes.size());
    const UserRecord record(bytes);
    const float ratio = quotaman::computeUserRatio(record);
    if (!quotaman::isSelected(choice.reportKind, record, ratio, settings)) continue;
    FUZZ_CHECK(next < selected.size(), "record %d was not reported", i + 1);
    const Selected& got = selected[next++];
    FUZZ_CHECK(got.recordNumber == static_cast<float>(i + 1), "record %d reported as %g", i + 1,
               static_cast<double>(got.recordNumber));
    FUZZ_CHECK(got.bytes == bytes && got.ratio == ratio,
               "record %d reported with other bytes or ratio", i + 1);
  }
  FUZZ_CHECK(next == selected.size(), "%zu records reported, %zu selected", selected.size(), next);
  FUZZ_CHECK(rig.tones.handedOver == 80, "%d burst tones", rig.tones.handedOver);
  FUZZ_CHECK(rig.console.screen().rowText(1).rfind("reading USERS file ....", 0) == 0,
             "no reading line");
  FUZZ_CHECK(rig.printer.bytes.empty(), "the scan printed");
  FUZZ_CHECK(readBoard(path) == file, "the scan changed USERS");
  ::unlink(path.c_str());
  return 0;
}
