/*
 * Moves bytes between the door and the caller's descriptors without ever blocking on a write.
 * Output goes through Write (UTF-8 first, then telnet escaping) into out_. Push drains out_ as far
 * as the descriptor takes it, Stalled and Flush watch that progress, and LetGo hands over the rest
 * at the end of the call. Input goes through Fill, through the telnet filter when it is on, into
 * the KeyDecoder typed_, and DecodeTyped moves finished characters to pending_ for CharWaiting and
 * TakeChar. Reading, writing and the carrier test all share lost_, and once it is set every path
 * reports the line gone.
 */
#include "door/line.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <linux/sockios.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "door/action_scope.h"
#include "door/cp437.h"
#include "door/signals.h"

namespace kt {

namespace {

long long SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Maps the termios speed constant to its rate in bits per second; any speed not listed here
// reports 38400.
int SpeedValue(speed_t speed) {
  switch (speed) {
    case B0: return 0;
    case B50: return 50;
    case B75: return 75;
    case B110: return 110;
    case B134: return 134;
    case B150: return 150;
    case B200: return 200;
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B1800: return 1800;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 38400;
  }
}

}  // namespace

// isatty is asked first, so a terminal is never taken for a socket; a regular file, or anything
// that is neither, counts as a pipe.
LineKind KindOfDescriptor(int fd) {
  if (fd < 0) return LineKind::kNone;
  if (::isatty(fd)) return LineKind::kTerminal;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) return LineKind::kSocket;
  return LineKind::kPipe;
}

// The kind is judged from the input descriptor alone, once, here.
Line::Line(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd), kind_(KindOfDescriptor(in_fd)) {}

int Line::Rate() const {
  if (kind_ == LineKind::kNone) return 0;
  if (kind_ != LineKind::kTerminal) return kStreamLineRate;
  termios t;
  // A terminal whose settings can't be read is reported like a stream, at kStreamLineRate.
  if (::tcgetattr(in_fd_, &t) != 0) return kStreamLineRate;
  return SpeedValue(cfgetospeed(&t));
}

// A local (Unix) socket or a failed getsockname gives false.
bool IsTcpSocket(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
  return address.ss_family == AF_INET || address.ss_family == AF_INET6;
}

void Line::StartTelnet(bool known_client) {
  telnet_input_ = true;
  // Once the output speaks telnet it stays so; a later call with false doesn't turn it off.
  telnet_output_ = telnet_output_ || known_client;
  std::string opening = telnet_.Opening();
  // A terminal that is no telnet client shows the request as a few odd
  // characters: they are overwritten at once.
  if (!known_client && !opening.empty()) opening += "\r" + std::string(opening.size(), ' ') + "\r";
  WriteRaw(opening);
}

std::optional<std::string> Line::AskTerminalType(int wait_ms) {
  if (!telnet_input_ || in_fd_ < 0) return std::nullopt;
  WriteRaw(telnet_.AskTerminalType());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  // The answer arrives through Fill, which feeds the telnet filter; what the caller types
  // meanwhile lands in typed_ and is kept.
  while (!telnet_.TerminalType() && !lost_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p = {in_fd_, POLLIN, 0};
    // Waits only for the time left, so the whole call takes at most wait_ms; an interrupted poll
    // (EINTR) goes round again.
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) Fill();
  }
  return telnet_.TerminalType();
}

bool Line::Write(std::string_view bytes) {
  std::string translated;
  // Conversion comes before escaping, so the 255 bytes that get doubled are those actually sent,
  // the UTF-8 ones included.
  if (utf8_output_) {
    translated = Cp437ToUtf8(bytes);
    bytes = translated;
  }
  std::string escaped;
  if (telnet_output_) {
    escaped = EscapeTelnetOutput(bytes);
    bytes = escaped;
  }
  return WriteRaw(bytes);
}

bool Line::WriteRaw(std::string_view bytes) {
  if (out_fd_ < 0 || lost_) return false;
  out_.append(bytes);
  // While held, the bytes are only queued and the call reports success; a later Send or Flush
  // pushes them.
  return held_ || Push();
}

ssize_t WriteWithoutWaiting(int fd, LineKind kind, const char* data, size_t size) {
  // MSG_NOSIGNAL makes a write to a closed socket fail with an error instead of raising SIGPIPE.
  if (kind == LineKind::kSocket) return ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const ssize_t n = ::write(fd, data, size);
  // errno is saved across the fcntl that restores the flags, so the caller sees the write's own
  // error.
  const int error = errno;
  if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags);
  errno = error;
  return n;
}

bool Line::Push() {
  OutsideActionOnly("a write to the caller's line");
  size_t sent = 0;
  while (sent < out_.size() && !lost_) {
    const ssize_t n = WriteWithoutWaiting(out_fd_, kind_, out_.data() + sent, out_.size() - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A full descriptor is no failure: the rest stays queued for the next push.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // A write of zero bytes, or any other error, counts as a hang-up.
    lost_ = true;
  }
  // written_ counts every byte the descriptor accepted; Stalled subtracts what still sits in the
  // descriptor's own queue.
  written_ += static_cast<long long>(sent);
  out_.erase(0, sent);
  // Once the line is lost, the queued output is thrown away.
  if (lost_) out_.clear();
  return !lost_;
}

void Line::Send() {
  if (!out_.empty() && out_fd_ >= 0) Push();
}

bool Line::Stalled(double stall_seconds) {
  if (out_fd_ < 0 || lost_) return false;
  int queued = 0;  // in the descriptor's queue, not yet taken by the far end
  // A failed ioctl counts the descriptor's queue as empty.
  if (::ioctl(out_fd_, TIOCOUTQ, &queued) != 0 || queued < 0) queued = 0;
  const long long taken = written_ - queued;
  const long long now = SteadyMs();
  // The clock restarts on the first look, whenever the far end has taken more, or when nothing
  // waits anywhere. Example: with written_ 1000 and 400 queued, taken is 600; while later looks
  // still find 600 with output waiting, the time since progress_ms_ grows until it reaches
  // stall_seconds.
  if (progress_ms_ < 0 || taken != taken_seen_ || (out_.empty() && queued == 0)) {
    taken_seen_ = taken;
    progress_ms_ = now;
    return false;
  }
  if (static_cast<double>(now - progress_ms_) < stall_seconds * 1000) return false;
  lost_ = true;  // the line takes nothing: the caller is gone
  out_.clear();
  return true;
}

bool Line::Flush(double stall_seconds) {
  if (out_fd_ < 0) return false;
  for (;;) {
    // Each round pushes what the line takes and then waits up to 250 ms for room; a stall drops
    // the rest, while a pending signal keeps it.
    if (!Push()) return false;
    if (out_.empty()) return true;
    if (Stalled(stall_seconds)) return false;
    if (CurrentSignal() != PendingSignal::kNone) return false;
    pollfd p = {out_fd_, POLLOUT, 0};
    ::poll(&p, 1, 250);
  }
}

void Line::Fill() {
  if (in_fd_ < 0 || lost_) return;
  // Type-ahead is read in bounded amounts: the rest waits on the line.
  if (pending_.size() + typed_.Pending() >= kLineInputLimit) return;
  pollfd p = {in_fd_, POLLIN, 0};
  // A zero timeout: Fill never waits.
  int ready = ::poll(&p, 1, 0);
  if (ready <= 0) return;
  if (p.revents & POLLIN) {
    char buf[kLineInputLimit];
    ssize_t n = ::read(in_fd_, buf, sizeof buf);
    if (n > 0) {
      std::string_view bytes(buf, static_cast<size_t>(n));
      if (!telnet_input_) {
        typed_.Feed(bytes);
        return;
      }
      std::string typed, replies;
      telnet_.Receive(bytes, typed, replies);
      typed_.Feed(typed);
      // A caller who answers in telnet is a client, so the doubling of 255 starts and the opening
      // requests go out, once.
      if (telnet_.PeerSpeaksTelnet() && !telnet_output_) {
        telnet_output_ = true;
        replies += telnet_.Opening();
      }
      WriteRaw(replies);
      return;
    }
    // A read of 0 falls through to lost_ as the end of input.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    lost_ = true;  // end of input, or the device hung up (EIO)
    return;
  }
  // A hang-up or error reported without readable data also ends the line.
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) lost_ = true;
}

bool Line::CharWaiting() {
  // Reads ahead only when nothing is ready, so characters already decoded are taken first.
  if (pending_.empty()) {
    Fill();
    DecodeTyped();
  }
  return !pending_.empty();
}

void Line::DecodeTyped() {
  // idle turns true only once a held ESC has waited long enough or the line is gone; the next
  // round then has Next resolve it as an ESC key or drop the open sequence.
  bool idle = false;
  while (!typed_.Empty()) {
    const size_t before = typed_.Pending();
    const int key = typed_.Next(idle);
    if (key >= 0 && key <= 255) {
      pending_ += static_cast<char>(key);
      escape_since_ms_ = -1;
      continue;
    }
    // kNoKey with no byte consumed means the decoder is holding a possible sequence.
    if (key != kNoKey || typed_.Pending() != before) {  // another key's sequence, dropped
      escape_since_ms_ = -1;
      continue;
    }
    // An ESC that may start a sequence: the rest comes at once or not at
    // all. Nothing waits for it here; the input wait comes back in time.
    const long long now = SteadyMs();
    if (escape_since_ms_ < 0) escape_since_ms_ = now;
    // Returns with escape_since_ms_ still set, so EscapeWaitMs can tell the input wait how long is
    // left. Example: an ESC held for 30 ms on an open line returns here; at 100 ms the loop goes
    // on with idle true.
    if (!idle && PollFd() >= 0 && now - escape_since_ms_ < kLineEscapeWaitMs) return;
    idle = true;
  }
  // Reached only when typed_ is empty, so no ESC is waiting any more.
  escape_since_ms_ = -1;
}

int Line::EscapeWaitMs() const {
  if (escape_since_ms_ < 0) return -1;
  // Example: an ESC held for 30 ms leaves 70; past 100 ms the result is 0, never less.
  return static_cast<int>(std::max<long long>(0, kLineEscapeWaitMs - (SteadyMs() - escape_since_ms_)));
}

int Line::TakeChar() {
  if (!CharWaiting()) return -1;
  // Goes through unsigned char, so byte 255 comes out as 255, not -1.
  unsigned char c = static_cast<unsigned char>(pending_.front());
  pending_.erase(0, 1);
  return c;
}

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

bool Before(SteadyTime deadline) {
  // Every wait at the end of the call also stops as soon as a signal is pending.
  return std::chrono::steady_clock::now() < deadline && CurrentSignal() == PendingSignal::kNone;
}

// Sleeps 10 ms through poll, watching no descriptors.
void Nap() { ::poll(nullptr, 0, 10); }

// Waits until the terminal's output queue is empty.
void DrainTerminal(int fd, SteadyTime deadline) {
  // The loop also stops when the ioctl fails, as well as on the deadline or a signal.
  int queued = 0;
  while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && Before(deadline)) Nap();
}

// The descriptors this process has open (from /proc; else the first few).
std::vector<int> OpenDescriptors() {
  std::vector<int> fds;
  // Entries that don't start with a digit are skipped. The directory's own descriptor is listed
  // too, but it fails the character-device test later.
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(dir))
      if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') fds.push_back(std::atoi(entry->d_name));
    ::closedir(dir);
  } else {
    // Without /proc, descriptors 0 to 63 are tried; those not open fail fstat and are skipped.
    for (int d = 0; d < 64; ++d) fds.push_back(d);
  }
  return fds;
}

// Every descriptor of this process on the terminal `fd` is let go: standard
// input, output and error point at /dev/null from now on, others close.
void LetGoOfTerminal(int fd) {
  struct stat line;
  if (::fstat(fd, &line) != 0) return;
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int d : OpenDescriptors()) {
    struct stat st;
    // A descriptor is on the same terminal when it is a character device with the same device
    // number (st_rdev).
    if (d == null_fd || ::fstat(d, &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != line.st_rdev) continue;
    // The standard descriptors point at /dev/null so their numbers stay taken; if /dev/null could
    // not be opened they are closed like the rest.
    if (d <= 2 && null_fd >= 0) ::dup2(null_fd, d);
    else ::close(d);
  }
  // A null_fd of 0 to 2 is itself a standard descriptor, so it stays open.
  if (null_fd > 2) ::close(null_fd);
}

}  // namespace

void Line::LetGo(double bound_seconds) {
  if (!IsOpen() || lost_ || !CarrierPresent() || CurrentSignal() != PendingSignal::kNone) return;
  const SteadyTime deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(bound_seconds * 1000));
  if (kind_ == LineKind::kTerminal) {
    DrainTerminal(out_fd_, deadline);
    // A serial line, or a terminal the BBS lent, stays the BBS's.
    const char* name = ::ttyname(out_fd_);
    if (lent_ || !name || !std::string_view(name).starts_with("/dev/pts/")) return;
    // The parent is noted before letting go; a different parent later shows that the server has
    // gone.
    const pid_t parent = ::getppid();
    LetGoOfTerminal(out_fd_);
    // The descriptors are now closed or lead to /dev/null, so the line stops using them.
    in_fd_ = out_fd_ = -1;
    while (Before(deadline) && ::getppid() == parent) Nap();
    return;
  }
  // What a local socket's peer has not read yet stays for it; a TCP
  // connection closed with input unread is reset, which can throw away the
  // output the caller has not received yet.
  if (kind_ != LineKind::kSocket || !IsTcpSocket(out_fd_)) return;
  if (lent_) {
    int unacknowledged = 0;
    while (::ioctl(out_fd_, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0 && Before(deadline)) Nap();
    return;
  }
  // After the sending side is shut, reading what the caller still sends until he closes keeps the
  // close from resetting the connection.
  if (::shutdown(out_fd_, SHUT_WR) != 0) return;
  char buf[512];
  while (Before(deadline)) {
    pollfd p = {in_fd_, POLLIN, 0};
    if (::poll(&p, 1, 10) < 0 && errno != EINTR) return;
    // With no data and no hang-up, it polls again until the deadline.
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = ::recv(in_fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return;  // the caller closed
  }
}

bool Line::CarrierPresent() {
  if (in_fd_ < 0) return false;
  if (lost_) return false;
  // After the first failed TIOCMGET, modem_lines_ stays false and later checks skip the ioctl.
  if (kind_ == LineKind::kTerminal && modem_lines_) {
    int status = 0;
    if (::ioctl(in_fd_, TIOCMGET, &status) == 0) {
      if (!(status & TIOCM_CD)) return false;
    } else {
      modem_lines_ = false;  // a pseudo-terminal has no modem lines
    }
  }
  return true;
}

}  // namespace kt
