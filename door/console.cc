#include "door/console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "door/action_scope.h"
#include "door/cp437.h"
#include "door/line.h"

namespace kt {

namespace {

// The rows of a terminal screen, or kScreenRows when it tells none.
int ScreenRows(int fd) {
  winsize size{};
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row < 2) return kScreenRows;
  return size.ws_row;
}

}  // namespace

int PcToAnsi(int pc_colour) {
  static constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kMap[pc_colour & 7];
}

Console::Console(int keyboard_fd, int screen_fd, bool owned)
    : keyboard_fd_(keyboard_fd),
      screen_fd_(screen_fd),
      owned_(owned),
      utf8_(ScreenWantsUtf8(screen_fd)),
      rows_(ScreenRows(screen_fd)),
      screen_kind_(KindOfDescriptor(screen_fd)) {}

Console::~Console() { Close(); }

void Console::Close() {
  if (owned_) {
    if (keyboard_fd_ >= 0) ::close(keyboard_fd_);
    if (screen_fd_ >= 0 && screen_fd_ != keyboard_fd_) ::close(screen_fd_);
  }
  keyboard_fd_ = screen_fd_ = -1;
  owned_ = false;
}

Console::Console(Console&& other) noexcept { *this = std::move(other); }

Console& Console::operator=(Console&& other) noexcept {
  if (this != &other) {
    Close();
    keyboard_fd_ = std::exchange(other.keyboard_fd_, -1);
    screen_fd_ = std::exchange(other.screen_fd_, -1);
    owned_ = std::exchange(other.owned_, false);
    utf8_ = other.utf8_;
    keyboard_closed_ = other.keyboard_closed_;
    column_ = other.column_;
    rows_ = other.rows_;
    status_row_reserved_ = other.status_row_reserved_;
    cursor_hidden_ = other.cursor_hidden_;
    last_fore_ = other.last_fore_;
    last_back_ = other.last_back_;
    escape_state_ = other.escape_state_;
    screen_kind_ = other.screen_kind_;
    held_ = other.held_;
    queued_ = std::move(other.queued_);
    decoder_ = std::move(other.decoder_);
    keys_ = std::move(other.keys_);
  }
  return *this;
}

void Console::Write(std::string_view bytes) {
  if (screen_fd_ < 0) return;
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (escape_state_ == 1) {
      escape_state_ = c == '[' ? 2 : 0;
      continue;
    }
    if (escape_state_ == 2) {
      if (c >= 0x40 && c <= 0x7e) escape_state_ = 0;
      continue;
    }
    if (c == 27) escape_state_ = 1;
    else if (c == '\r') column_ = 1;
    else if (c == '\b') column_ = column_ > 1 ? column_ - 1 : 1;
    else if (c >= 32) column_ = column_ >= kScreenColumns + 1 ? 2 : column_ + 1;
  }
  // The display files' PC characters drawn as such on a UTF-8 screen.
  std::string translated;
  if (utf8_) translated = Cp437ToUtf8(bytes);
  const std::string_view out = utf8_ ? std::string_view(translated) : bytes;
  if (queued_.size() + out.size() > kScreenQueueLimit) return;  // nobody reads it: dropped
  queued_.append(out);
  if (!held_) Send();
}

void Console::Send() {
  if (queued_.empty() || screen_fd_ < 0) return;
  OutsideActionOnly("a write to the console");
  size_t sent = 0;
  while (sent < queued_.size()) {
    const ssize_t n = WriteWithoutWaiting(screen_fd_, screen_kind_, queued_.data() + sent, queued_.size() - sent);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    screen_fd_ = -1;  // the screen went away: its output is dropped from now on
    queued_.clear();
    return;
  }
  queued_.erase(0, sent);
}

void Console::SetColour(int pc_fore, int pc_back) {
  if (pc_fore == last_fore_ && pc_back == last_back_) return;
  last_fore_ = pc_fore;
  last_back_ = pc_back;
  std::string code = "\033[0";
  if (pc_fore & 8) code += ";1";
  if (pc_fore & 16) code += ";5";
  code += ";3" + std::to_string(PcToAnsi(pc_fore)) + ";4" + std::to_string(PcToAnsi(pc_back)) + "m";
  Write(code);
}

void Console::MoveTo(int row, int column) {
  Write("\033[" + std::to_string(row) + ";" + std::to_string(column) + "H");
  column_ = column;
}

bool Console::FollowSize() {
  rows_ = ScreenRows(screen_fd_);
  if (!status_row_reserved_ || !HasScreen()) return false;
  // A smaller screen may have cut off the rows below the cursor, the status
  // row among them, and left the cursor on the new last row: with the whole
  // screen scrolling, a line feed and a reverse one keep the cursor's line
  // above the last row, which the status line then takes.
  Write("\0337\033[r\0338\033D\033M");
  return true;
}

void Console::ReserveStatusRow() {
  Write("\0337\033[1;" + std::to_string(rows_ - 1) + "r\0338");
  status_row_reserved_ = true;
}

void Console::ResetScreen() {
  if (screen_fd_ < 0) return;
  std::string reset;
  // The whole screen scrolls again and the status row is wiped, so the
  // shell that follows does not keep the caller's name and clock; the
  // colours are reset after the cursor is restored, since restoring the
  // cursor brings back the colours saved with it.
  if (status_row_reserved_) reset += "\0337\033[r\033[" + std::to_string(rows_) + ";1H\033[0m\033[2K\0338";
  if (status_row_reserved_ || last_fore_ >= 0) reset += "\033[0m";
  if (cursor_hidden_) reset += "\033[?25h";
  Write(reset);
  status_row_reserved_ = false;
  cursor_hidden_ = false;
  last_fore_ = last_back_ = -1;
}

void Console::Fill() {
  if (!HasKeyboard()) return;
  pollfd p = {keyboard_fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return;
  if (p.revents & POLLIN) {
    char buf[256];
    ssize_t n = ::read(keyboard_fd_, buf, sizeof buf);
    if (n > 0) {
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)));
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    keyboard_closed_ = true;
    return;
  }
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) keyboard_closed_ = true;
}

void Console::DecodeReady() {
  Fill();
  bool idle = false;
  while (!decoder_.Empty()) {
    size_t before = decoder_.Pending();
    int key = decoder_.Next(idle);
    if (key != kNoKey) {
      keys_.push_back(key);
      continue;
    }
    if (decoder_.Pending() != before) continue;  // a sequence of another key, dropped
    // An ESC that may start a function key: wait briefly for the rest
    // (inside an action nothing waits: it is decided at the next wait).
    if (held_) return;
    if (HasKeyboard()) {
      pollfd p = {keyboard_fd_, POLLIN, 0};
      if (::poll(&p, 1, kEscapeWaitMs) > 0) {
        Fill();
        if (decoder_.Pending() > before) continue;
      }
    }
    idle = true;
  }
}

int Console::TakeKey() {
  if (keys_.empty()) DecodeReady();
  if (keys_.empty()) return kNoKey;
  int key = keys_.front();
  keys_.pop_front();
  return key;
}

bool Console::KeyWaiting() {
  if (keys_.empty()) DecodeReady();
  return !keys_.empty();
}

}  // namespace kt
