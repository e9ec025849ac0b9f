/*
 * Runs a program on a new pseudo-terminal and drives it like a person at the keyboard. ReadSome is
 * the only reader: Expect, SkipOutput and Wait all grow output_ through it. Expect and SkipOutput
 * share expect_from_, so each Expect sees only output after the last match or skip. Wait and
 * HangUp store status_, and the destructor kills and reaps the child while status_ is still -1.
 */
#include "tests/pty_process.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace kt::testing {

PtyProcess::PtyProcess(const std::vector<std::string>& argv, const std::string& dir) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // In the child, 126 means the directory could not be entered and 127 means the program could
    // not be started.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::setenv("TERM", "xterm", 1);
    ::setenv("KT_CHECK_ACTIONS", "1", 1);  // every action of the game all or nothing, checked
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
}

PtyProcess::~PtyProcess() {
  // status_ stays -1 until a reap, so a process that Wait or HangUp timed out on is killed here.
  if (pid_ > 0 && status_ < 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void PtyProcess::Send(const std::string& keys) {
  if (master_ < 0) return;
  size_t done = 0;
  while (done < keys.size()) {
    ssize_t n = ::write(master_, keys.data() + done, keys.size() - done);
    // A failed or zero-length write drops the rest of the keys without reporting it.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void PtyProcess::ReadSome(int timeout_ms) {
  if (master_ < 0) {
    ::poll(nullptr, 0, timeout_ms);
    return;
  }
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return;
  char buf[4096];
  ssize_t n = ::read(master_, buf, sizeof buf);
  if (n > 0) {
    output_.append(buf, static_cast<size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    // The program let go of the terminal: the terminal closes, as a telnet
    // server's does, which is the hang-up it waits for before it exits.
    ::close(master_);
    // Once closed, later reads only sleep and output_ stops growing.
    master_ = -1;
  }
}

bool PtyProcess::Expect(const std::string& text, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    size_t at = output_.find(text, expect_from_);
    if (at != std::string::npos) {
      // Moving past the match means the same text must appear again in new output before it
      // matches again.
      expect_from_ = at + text.size();
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Reading in slices of at most 100 ms lets the deadline be checked between reads.
    ReadSome(static_cast<int>(std::min<long>(left.count(), 100)));
  }
}

void PtyProcess::SkipOutput(int quiet_ms) {
  for (int rounds = 0; rounds < 100; ++rounds) {
    const size_t before = output_.size();
    ReadSome(quiet_ms);
    if (output_.size() == before) break;
  }
  // Whatever was skipped can no longer match an Expect.
  expect_from_ = output_.size();
}

int PtyProcess::Wait(int timeout_ms) {
  if (status_ >= 0) return status_;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    ReadSome(20);
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // Collects output that arrived just before the exit.
      ReadSome(0);
      // A signal is reported as 128 plus its number, so SIGKILL gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
  }
  return -1;
}

int PtyProcess::HangUp(int timeout_ms) {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    ::usleep(20000);
  }
  return -1;
}

}  // namespace kt::testing
