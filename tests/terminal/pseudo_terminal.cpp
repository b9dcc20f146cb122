/*
 * Opens a connected pair of terminal ends and plays the person at the keyboard: bytes written to
 * the master come out as input on the slave, and what a program writes to the slave is collected
 * from the master. The constructor puts the slave into known shell-like settings, so a test can
 * compare the settings before and after a program has changed them. Settings are read and written
 * through the slave descriptor, which stays open for the object's lifetime.
 */
#include "terminal/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace quotaman::testing {

PseudoTerminal::PseudoTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The slave cannot be opened until it has been granted and unlocked, so both come before the
  // open below.
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const char* name = ptsname(master_);
  if (name == nullptr) {
    throw std::runtime_error("no pseudo-terminal name");
  }
  // Copied at once, as ptsname returns a buffer that a later call may overwrite.
  slavePath_ = name;
  // Holding this end open keeps the master from reporting a hangup when a child closes its own
  // copy, so output can still be read after the child has ended.
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    throw std::runtime_error("cannot open " + slavePath_);
  }
  set(cookedSettings(settings()));
}

PseudoTerminal::~PseudoTerminal() {
  ::close(slave_);
  ::close(master_);
}

void PseudoTerminal::type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written <= 0) {
      throw std::runtime_error("cannot type on the pseudo-terminal");
    }
    // A write may take only part: of 5 bytes with 3 taken, the last 2 go round again.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PseudoTerminal::typeAndWait(std::string_view bytes) {
  // Counted before typing, so that older unread bytes are not mistaken for new ones: 2 waiting and
  // 3 typed means waiting for 5.
  const int before = unread();
  type(bytes);
  const int expected = before + static_cast<int>(bytes.size());
  pollfd ready{slave_, POLLIN, 0};
  // This returns at the first readable byte; the loop below waits for the rest in steps of 1 ms.
  poll(&ready, 1, 2'000);
  for (int waitedMs = 0; unread() < expected; ++waitedMs) {
    if (waitedMs >= 2'000) {
      throw std::runtime_error("typed keys never arrived");
    }
    poll(nullptr, 0, 1);
  }
}

int PseudoTerminal::unread() const {
  int count = 0;
  ioctl(slave_, FIONREAD, &count);
  return count;
}

std::string PseudoTerminal::output() {
  std::string got;
  pollfd ready{master_, POLLIN, 0};
  // The zero timeout takes only what is there already, and a hangup without data ends the loop.
  while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
    char bytes[4096];
    const ssize_t n = ::read(master_, bytes, sizeof bytes);
    if (n <= 0) {
      break;
    }
    got.append(bytes, static_cast<std::size_t>(n));
  }
  return got;
}

std::string PseudoTerminal::readTyped(std::size_t count, int timeoutMs) {
  std::string got;
  pollfd ready{slave_, POLLIN, 0};
  // The timeout starts anew for each chunk, and count is no upper limit: asked for 5 with 8
  // waiting, it returns 8.
  while (got.size() < count && poll(&ready, 1, timeoutMs) > 0) {
    char bytes[256];
    const ssize_t n = ::read(slave_, bytes, sizeof bytes);
    if (n <= 0) {
      break;
    }
    got.append(bytes, static_cast<std::size_t>(n));
  }
  return got;
}

termios PseudoTerminal::settings() const {
  termios now{};
  if (tcgetattr(slave_, &now) != 0) {
    throw std::runtime_error("tcgetattr");
  }
  return now;
}

void PseudoTerminal::set(const termios& settings) {
  if (tcsetattr(slave_, TCSANOW, &settings) != 0) {
    throw std::runtime_error("tcsetattr");
  }
}

termios cookedSettings(const termios& from) {
  // Starting from a copy keeps the flags not named here, such as those in c_cflag.
  termios cooked = from;
  cooked.c_iflag |= ICRNL | IXON | BRKINT;
  cooked.c_oflag |= OPOST | ONLCR;
  cooked.c_lflag |= ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  cooked.c_lflag &= ~static_cast<tcflag_t>(NOFLSH);
  cooked.c_cc[VINTR] = 0x03;
  cooked.c_cc[VQUIT] = 0x1C;
  cooked.c_cc[VERASE] = 0x7F;
  cooked.c_cc[VKILL] = 0x15;
  cooked.c_cc[VEOF] = 0x04;
  cooked.c_cc[VSUSP] = 0x1A;
  cooked.c_cc[VMIN] = 1;
  cooked.c_cc[VTIME] = 0;
  return cooked;
}

std::string describeSettings(const termios& settings) {
  char text[200];
  // Tests compare settings by this text, so a change in a field left out, such as VEOF or c_cflag,
  // does not count as a difference.
  std::snprintf(text, sizeof text,
                "iflag %#o oflag %#o lflag %#o intr %d quit %d susp %d erase %d min %d time %d",
                static_cast<unsigned>(settings.c_iflag), static_cast<unsigned>(settings.c_oflag),
                static_cast<unsigned>(settings.c_lflag), settings.c_cc[VINTR], settings.c_cc[VQUIT],
                settings.c_cc[VSUSP], settings.c_cc[VERASE], settings.c_cc[VMIN],
                settings.c_cc[VTIME]);
  return text;
}

}  // namespace quotaman::testing
