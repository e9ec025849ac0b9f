#include "tests/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <utility>

namespace kt::testing {

namespace {
// A connected pair of TCP sockets on the loopback: {ours, the program's}.
std::pair<int, int> TcpPair() {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("no listening socket");
  int ours = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (ours < 0 || ::connect(ours, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("no connection");
  int theirs = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ::close(listener);
  if (theirs < 0) throw std::runtime_error("no accept");
  return {ours, theirs};
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

ChildProcess::ChildProcess(LineKindForTest kind, const std::vector<std::string>& argv, const std::string& cwd)
    : kind_(kind) {
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int child_fd = -1;
  std::string slave_name;
  // ptsname_r: nodes start their calls from threads of their own at once,
  // and ptsname's one buffer could hand a call another node's terminal.
  auto open_pty = [&slave_name](int& master) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0)
      throw std::runtime_error("no pty");
    slave_name = name;
  };
  if (kind == LineKindForTest::kPty) {
    open_pty(fd_);
  } else if (kind == LineKindForTest::kTcpUnreadConsole) {
    open_pty(console_fd_);
    std::tie(fd_, child_fd) = TcpPair();
  } else if (kind == LineKindForTest::kTcp || kind == LineKindForTest::kInheritedHandle) {
    std::tie(fd_, child_fd) = TcpPair();
  } else {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) throw std::runtime_error("no socketpair");
    fd_ = sv[0];
    child_fd = sv[1];
  }
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setsid();
    if (kind == LineKindForTest::kPty) {
      child_fd = ::open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
      if (child_fd < 0) ::_exit(126);
      ::ioctl(child_fd, TIOCSCTTY, 0);
      ::dup2(child_fd, 2);
      ::fcntl(child_fd, F_SETFD, FD_CLOEXEC);  // the program has it as 0, 1 and 2
    } else if (kind == LineKindForTest::kTcpUnreadConsole) {
      const int console = ::open(slave_name.c_str(), O_RDWR | O_CLOEXEC);  // the controlling terminal
      if (console < 0) ::_exit(126);
      ::ioctl(console, TIOCSCTTY, 0);
      int null_fd = ::open("/dev/null", O_WRONLY);
      ::dup2(null_fd, 2);
    } else {
      int null_fd = ::open("/dev/null", O_WRONLY);
      ::dup2(null_fd, 2);
    }
    if (kind == LineKindForTest::kInheritedHandle) {
      int null_fd = ::open("/dev/null", O_RDWR);
      ::dup2(null_fd, 0);
      ::dup2(null_fd, 1);
      ::dup2(child_fd, kInheritedHandle);  // without close-on-exec: the program inherits it
    } else {
      ::dup2(child_fd, 0);
      ::dup2(child_fd, 1);
    }
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::signal(SIGPIPE, SIG_DFL);
    ::setenv("KT_CHECK_ACTIONS", "1", 1);  // every action of the game all or nothing, checked
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  if (child_fd >= 0) ::close(child_fd);
}

ChildProcess::~ChildProcess() {
  if (!reaped_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  if (fd_ >= 0) ::close(fd_);
  if (console_fd_ >= 0) ::close(console_fd_);
}

bool ChildProcess::ReadSome(int timeout_ms) {
  if (fd_ < 0) return false;
  pollfd p = {fd_, POLLIN, 0};
  int ready = ::poll(&p, 1, timeout_ms);
  if (ready < 0) return true;
  if (ready == 0) {
    // Nothing came. A program killed before it opened its side of a
    // pseudo-terminal never closes it, so the line never ends by itself:
    // once the program is gone and nothing is left to read, this is the end.
    if (!reaped_ && pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        status_ = status;
      }
    }
    return !reaped_ || ::poll(&p, 1, 0) > 0;
  }
  char buf[4096];
  ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n > 0) {
    output_.append(buf, static_cast<size_t>(n));
    return true;
  }
  if (n < 0 && errno == EINTR) return true;
  // End of output (EOF, or EIO once the program let go of the pty): our
  // side closes too, as a telnet client or server does, which is the
  // hang-up the program waits for before it exits. The terminal's settings
  // as the program left them are kept.
  if (kind_ == LineKindForTest::kPty) {
    termios settings{};
    if (::tcgetattr(fd_, &settings) == 0) settings_at_end_ = settings;
  }
  CloseLine();
  return false;
}

std::optional<termios> ChildProcess::LineSettings() const {
  termios settings{};
  if (fd_ >= 0) return ::tcgetattr(fd_, &settings) == 0 ? std::optional<termios>(settings) : std::nullopt;
  return settings_at_end_;
}

bool ChildProcess::ReadUntil(std::string_view needle, int timeout_ms) {
  int64_t end = NowMs() + timeout_ms;
  while (output_.find(needle) == std::string::npos) {
    int64_t left = end - NowMs();
    if (left <= 0) return false;
    if (!ReadSome(static_cast<int>(left))) return output_.find(needle) != std::string::npos;
  }
  return true;
}

void ChildProcess::ReadToEnd(int timeout_ms) {
  int64_t end = NowMs() + timeout_ms;
  for (;;) {
    int64_t left = end - NowMs();
    if (left <= 0 || !ReadSome(static_cast<int>(left))) return;
  }
}

void ChildProcess::Write(std::string_view bytes) {
  if (fd_ >= 0) [[maybe_unused]] ssize_t n = ::write(fd_, bytes.data(), bytes.size());
}

void ChildProcess::CloseLine() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<int> ChildProcess::WaitExit(int timeout_ms) {
  if (reaped_) return status_;
  int64_t end = NowMs() + timeout_ms;
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      status_ = status;
      return status;
    }
    if (NowMs() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool ProcessGone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

std::string WhatProcessDoes(pid_t pid) {
  namespace fs = std::filesystem;
  auto first_line = [](const fs::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
      if (key.empty() || line.starts_with(key)) return line;
    return std::string();
  };
  std::ostringstream text;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    text << "[thread " << task.path().filename().string() << ": " << first_line(task.path() / "status", "State:")
         << ", in " << first_line(task.path() / "wchan", "") << ", syscall " << first_line(task.path() / "syscall", "")
         << "]";
  }
  return error ? "[no such process]" : text.str();
}

}  // namespace kt::testing
