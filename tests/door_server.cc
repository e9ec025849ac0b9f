/*
 * Runs the server program as a child process, reading its standard output through a pipe until it
 * prints its listening line, and takes the port from that line. Everything is tied to the
 * directory that was current at construction: the destructor stops the child, then waits until no
 * other process has that directory as its working directory. Log and LogHas read ktserver.log from
 * the same directory; LogHas polls it until the patience runs out.
 */
#include "tests/door_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "gamedata/text_file.h"
#include "tests/patience.h"

namespace kt::testing {

namespace {

// Processes whose current directory is `folder` (the server's connections
// and their calls), besides this one.
int ProcessesIn(const std::filesystem::path& folder) {
  int count = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Only the numeric entries of /proc are processes, and this process is skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == ::getpid()) continue;
    std::error_code link_error;
    // A process that is gone or unreadable gives an empty path and is not counted.
    if (std::filesystem::read_symlink(entry.path() / "cwd", link_error) == folder) ++count;
  }
  return count;
}

}  // namespace

DoorServer::DoorServer(const std::string& program) : folder_(std::filesystem::current_path().string()) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The child points its stdout at the pipe; if execl fails, _exit(127) ends the child without
  // running the parent's cleanup.
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("KT_CHECK_ACTIONS", "1", 1);  // every action of the calls all or nothing, checked
    ::setenv("KT_TEST_SEED", "1", 1);
    ::execl(program.c_str(), program.c_str(), "--listen", "127.0.0.1:0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  const std::string marker = "listening on 127.0.0.1:";
  // A newline must follow the marker, so that all of the port's digits have arrived before they
  // are parsed.
  auto heard = [&] { return said.find(marker) != std::string::npos && said.find('\n', said.find(marker)) != std::string::npos; };
  while (!heard()) {
    pollfd p{out[0], POLLIN, 0};
    // Each round waits at most 100 ms; a poll error or the deadline ends the wait.
    if (std::chrono::steady_clock::now() > deadline || ::poll(&p, 1, 100) < 0) break;
    char buf[256];
    if (p.revents == 0) continue;
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    // With the write end closed in the parent, a read of 0 means the child closed its output or
    // exited.
    if (n <= 0) break;
    said.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  const size_t at = said.find(marker);
  if (at == std::string::npos) throw std::runtime_error("KTSERVER did not listen: " + said);
  port_ = std::stoi(said.substr(at + marker.size()));
}

DoorServer::~DoorServer() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  // The processes serving connections can outlive the listener, so the wait goes on in 50 ms steps
  // until none is left in the folder or the patience passes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (ProcessesIn(folder_) > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

std::vector<std::string> DoorServer::Log() const {
  // A missing or unreadable log gives an empty list.
  return ReadTextLines(folder_ + "/ktserver.log").value_or(std::vector<std::string>{});
}

bool DoorServer::LogHas(const std::string& text) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  // The do-while reads the log at least once; the whole file is read again on each pass.
  do {
    for (const std::string& line : Log())
      if (line.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace kt::testing
