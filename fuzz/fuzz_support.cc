/*
 * Gives fuzz harnesses a private working folder and a session wired to pipes. EnterScratchFolder
 * makes and enters a temporary folder on first use and removes it at exit, so every relative file
 * name a parser opens lands there. WriteScratchFile and QuietCall both go through it. QuietCall
 * points screen and line output at /dev/null and feeds keyboard and line input from pipes that are
 * filled in advance and closed, so reads see the fuzzer's bytes and then end of input.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kt::fuzz {

namespace {

// mkdtemp replaces the XXXXXX in place, so this must be a writable array; afterwards it holds the
// real path that RemoveScratchFolder deletes.
char scratch_folder[] = "/tmp/kt-fuzz-XXXXXX";

void RemoveScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch_folder, ignored);
}

void EnterScratchFolder() {
  static bool entered = false;
  if (entered) return;
  if (!::mkdtemp(scratch_folder) || ::chdir(scratch_folder) != 0) {
    std::perror("scratch folder");
    std::abort();
  }
  std::atexit(RemoveScratchFolder);
  ::signal(SIGPIPE, SIG_IGN);
  entered = true;
}

// A pipe's read end holding `bytes`, then the end of input.
int PipeHolding(std::string_view bytes) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) std::abort();
  ::fcntl(p[1], F_SETPIPE_SZ, 1 << 20);
  // Everything is written before any reader exists, so the bytes must fit in the pipe's buffer
  // (raised to 1 MiB just above) or the write would block.
  while (!bytes.empty()) {
    ssize_t n = ::write(p[1], bytes.data(), bytes.size());
    if (n <= 0) std::abort();
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  ::close(p[1]);
  return p[0];
}

}  // namespace

void WriteScratchFile(const std::string& name, std::string_view contents) {
  EnterScratchFolder();
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // A failed write aborts, so a harness never runs on a stale input file.
  if (!out.flush()) std::abort();
}

QuietCall::QuietCall(bool remote, std::string_view line_keys, std::string_view keyboard_keys) {
  EnterScratchFolder();
  // One /dev/null descriptor serves as output for both the screen and the line.
  fds_[0] = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  fds_[1] = PipeHolding(keyboard_keys);
  s.console = Console(fds_[1], fds_[0]);
  s.FirstName = "John";
  s.LastName = "Smith";
  s.SysopFirst = "Sy";
  s.SysopLast = "Op";
  s.BbsName = "Fuzz BBS";
  // One hour from the fixed clock, with TimeLeftText "60" and LastMinuteShown 60 set to match it.
  s.EndTime = clock.SecondsSinceMidnight() + 3600;
  s.TimeLeftText = "60";
  s.LastMinuteShown = 60;
  if (remote) {
    fds_[2] = PipeHolding(line_keys);
    s.line = Line(fds_[2], fds_[0]);
    s.LocalMode = 0;
    s.LocalEcho = -1;
  } else {
    s.LocalMode = 1;
  }
}

QuietCall::~QuietCall() {
  // Console and Line are reset before their descriptors are closed below, so neither keeps a
  // closed descriptor.
  s.console = Console();
  s.line = Line();
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
}

}  // namespace kt::fuzz
