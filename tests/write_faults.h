#pragma once
// Faults met at the k-th write of the game's files (gamedata/write_hook.h):
// the process killed there, the disk full for that one write, or an I/O
// error at that write and every later one. A run under a fault happens in a
// child process, so that a kill ends only the child.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <system_error>

#include "gamedata/write_hook.h"

namespace kt::testing {

enum class WriteFault { kKill, kFullDisk, kLastingIoError };

struct NamedWriteFault {
  const char* name;
  WriteFault fault;
};
constexpr NamedWriteFault kWriteFaults[] = {
    {"killed", WriteFault::kKill}, {"disk full", WriteFault::kFullDisk}, {"lasting I/O error", WriteFault::kLastingIoError}};

// What a child run came to: its exit status (-1 when killed), the writes it
// reached and what it said (empty when killed).
struct FaultedRun {
  int exit_status = -1;
  int writes = 0;
  std::string said;
};

// Runs `body` in a child whose k-th write meets `fault` (k = 0: none).
// `body` returns the exit status and appends what the program said.
inline FaultedRun RunWithWriteFault(WriteFault fault, int k, const std::function<int(std::string& said)>& body) {
  int pipe_fds[2];
  EXPECT_EQ(0, ::pipe(pipe_fds));
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    int writes = 0;
    SetBeforeWriteHook([&] {
      ++writes;
      if (k == 0 || writes < k || (fault == WriteFault::kFullDisk && writes > k)) return;
      if (fault == WriteFault::kKill) ::raise(SIGKILL);
      throw std::system_error(fault == WriteFault::kFullDisk ? ENOSPC : EIO, std::generic_category(),
                              "cannot write");
    });
    std::string said;
    int status = 9;
    try {
      status = body(said);
    } catch (const std::exception& e) {
      said += std::string("uncaught: ") + e.what();
    }
    const std::string report = std::to_string(writes) + "\n" + said;
    if (::write(pipe_fds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) status = 9;
    ::_exit(status);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) report.append(buf, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  FaultedRun run;
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const size_t line = report.find('\n');
  if (line != std::string::npos) {
    run.writes = std::stoi(report.substr(0, line));
    run.said = report.substr(line + 1);
  }
  return run;
}

}  // namespace kt::testing
