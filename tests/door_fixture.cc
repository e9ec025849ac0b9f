/*
 * Builds and tears down a call session on real descriptors and reads back what the door wrote. The
 * constructor wires a socketpair as the caller's line and two pipes as the console's keyboard and
 * screen. Type and Key write into the far ends, and Sent and Screen empty the near ends through
 * Drain. UsePtyScreen swaps the screen pipe for a pseudo-terminal, and the destructor closes every
 * descriptor still open.
 */
#include "tests/door_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <termios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kt::testing {

// With quiet_ms at 0 the poll does not block, so only bytes already queued come back; end of file,
// an error or a silent window ends the loop with whatever was gathered so far.
std::string Drain(int fd, int quiet_ms) {
  std::string out;
  for (;;) {
    pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, quiet_ms) <= 0 || !(p.revents & POLLIN)) return out;
    char buf[4096];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return out;
    out.append(buf, static_cast<size_t>(n));
  }
}

DoorTest::DoorTest() {
  ::alarm(300);  // a test that waits forever fails instead of hanging
  ::signal(SIGPIPE, SIG_IGN);
  int line[2], keyboard[2], screen[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
  EXPECT_EQ(::pipe2(keyboard, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(screen, O_CLOEXEC), 0);
  line_fd_ = line[0];
  caller_fd_ = line[1];
  keyboard_read_fd_ = keyboard[0];
  keyboard_write_fd_ = keyboard[1];
  screen_read_fd_ = screen[0];
  screen_write_fd_ = screen[1];
  // One socketpair end is both read and written, so the line uses the same descriptor for input
  // and output.
  s_.line = Line(line_fd_, line_fd_);
  s_.console = Console(keyboard_read_fd_, screen_write_fd_);
  s_.LocalMode = 0;
  s_.LocalEcho = -1;
  s_.LocalSound = 0;
  s_.AnsiUser = 0;
  s_.FirstName = "John";
  s_.LastName = "Smith";
  s_.SysopFirst = "Sy";
  s_.SysopLast = "Op";
  s_.BbsName = "Test BBS";
  s_.EndTime = clock_.Peek() + 3600;
  s_.TimeLeftText = "60";
  s_.LastMinuteShown = 60;
}

DoorTest::~DoorTest() {
  s_.console = Console();
  for (int fd : {line_fd_, caller_fd_, keyboard_read_fd_, keyboard_write_fd_, screen_read_fd_, screen_write_fd_,
                 pty_master_fd_, pty_screen_fd_})
    if (fd >= 0) ::close(fd);
  ::alarm(0);
}

void DoorTest::MakeLocalCall() {
  s_.line = Line();
  s_.LocalMode = 1;
  s_.LocalSound = -1;
}

int DoorTest::UsePtyScreen(int rows) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = 80;
  s_.console = Console();
  for (int fd : {pty_master_fd_, pty_screen_fd_})
    if (fd >= 0) ::close(fd);
  termios raw{};
  ::cfmakeraw(&raw);  // bytes as written, as the door's raw mode has them
  EXPECT_EQ(::openpty(&pty_master_fd_, &pty_screen_fd_, nullptr, &raw, &size), 0);
  s_.console = Console(keyboard_read_fd_, pty_screen_fd_);
  return pty_master_fd_;
}

void DoorTest::ResizePtyScreen(int rows) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = 80;
  EXPECT_EQ(::ioctl(pty_master_fd_, TIOCSWINSZ, &size), 0);
}

void DoorTest::Type(const std::string& keys) {
  ASSERT_EQ(::write(caller_fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void DoorTest::Key(const std::string& keys) {
  ASSERT_EQ(::write(keyboard_write_fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

std::string DoorTest::Sent() { return Drain(caller_fd_); }

std::string DoorTest::Screen() { return Drain(screen_read_fd_); }

void DoorTest::HangUp() {
  ::close(caller_fd_);
  // Marked closed so the destructor does not close it a second time.
  caller_fd_ = -1;
}

}  // namespace kt::testing
