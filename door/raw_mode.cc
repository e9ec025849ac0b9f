/*
 * Switches terminal descriptors to raw mode and records each one's settings as first seen, so
 * RestoreAll, also run on destruction, puts them back newest first.
 */
#include "door/raw_mode.h"

#include <unistd.h>

namespace kt {

bool RawMode::Add(int fd, LineSettings settings) {
  // A negative or non-terminal descriptor succeeds untouched, so pipes and sockets may be passed.
  if (fd < 0 || !::isatty(fd)) return true;
  const Saved* held = nullptr;
  for (const Saved& s : saved_)
    if (s.fd == fd) held = &s;
  termios original;
  if (held) original = held->original;
  else if (::tcgetattr(fd, &original) != 0) return false;
  termios raw = original;
  // Raw input and output, the speed left as it was found.
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | INPCK);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
  raw.c_cflag |= CREAD | (settings.data_bits == 7 ? CS7 : CS8);
  if (settings.parity != Parity::kNone) {
    raw.c_cflag |= PARENB;
    if (settings.parity == Parity::kOdd) raw.c_cflag |= PARODD;
  }
  // A read then waits for at least one byte, with no timeout.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) return false;
  // Recorded only after tcsetattr succeeds; a failed first Add leaves nothing to restore.
  if (!held) saved_.push_back({fd, original});
  return true;
}

void RawMode::RestoreAll() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) ::tcsetattr(it->fd, TCSANOW, &it->original);
  saved_.clear();
}

}  // namespace kt
