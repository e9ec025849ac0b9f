#pragma once
// A program run as a BBS runs a door: its standard input and output are a
// pseudo-terminal (which is also its controlling terminal), a socket pair or
// a TCP connection, or the line is a TCP connection on descriptor
// kInheritedHandle (as DOOR32.SYS names it) with standard input and output
// going nowhere; in a session of its own. Every wait has a timeout; the destructor kills and
// reaps a process still running.

#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt::testing {

// kTcpUnreadConsole: the line is a TCP connection, and the program's
// controlling terminal (its local console) a pseudo-terminal whose other
// side nobody reads, as a BBS that keeps the sysop's view and never drains it.
enum class LineKindForTest { kPty, kSocket, kTcp, kInheritedHandle, kTcpUnreadConsole };
constexpr int kInheritedHandle = 7;

class ChildProcess {
 public:
  ChildProcess(LineKindForTest kind, const std::vector<std::string>& argv, const std::string& cwd);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Our side of the line (the pty master or the socket), -1 once closed
  // (CloseLine, or the end of the program's output).
  int fd() const { return fd_; }
  // The pseudo-terminal's settings now, or as the program left them once
  // its output ended; nullopt for other lines.
  std::optional<termios> LineSettings() const;
  // Everything the program sent so far.
  const std::string& output() const { return output_; }

  // Reads until the output holds `needle`; false on timeout or end of output.
  bool ReadUntil(std::string_view needle, int timeout_ms);
  // Reads until the program's side closes the line (or timeout).
  void ReadToEnd(int timeout_ms);
  void Write(std::string_view bytes);
  // Hangs up: closes our side of the line.
  void CloseLine();
  // The wait status once the process ended, nullopt on timeout.
  std::optional<int> WaitExit(int timeout_ms);
  // Reads once, waiting at most `timeout_ms`; false at end of output (our
  // side of the line is closed then).
  bool ReadSome(int timeout_ms);

 private:

  LineKindForTest kind_;
  pid_t pid_ = -1;
  int fd_ = -1;
  int console_fd_ = -1;  // kTcpUnreadConsole: the console's other side, never read
  std::optional<termios> settings_at_end_;
  bool reaped_ = false;
  std::optional<int> status_;  // the wait status, once reaped
  std::string output_;
};

// True when no process with this id exists any more.
bool ProcessGone(pid_t pid);

// What a process that did not end is doing, thread by thread (its state,
// the kernel function it sleeps in, its system call), for a test's failure.
std::string WhatProcessDoes(pid_t pid);

}  // namespace kt::testing
