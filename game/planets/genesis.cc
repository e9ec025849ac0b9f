#include "game/planets/genesis.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "door/action_scope.h"
#include "door/error_trap.h"
#include "gamedata/command_line.h"
#include "door/input.h"
#include "door/output.h"
#include "door/text_display.h"
#include "gamedata/file_names.h"
#include "gamedata/handover_file.h"
#include "gamedata/text.h"

namespace kt {

namespace {

void RemoveHandOver() { std::remove(kHandOverFileName); }

// Every file closed and the terminal as the BBS gave it, then KTREINIT in
// this process's place. Returns only by the error trap's EndCall.
[[noreturn]] void HandOverToReinit(Game& g) {
  try {
    WriteHandOver(JoinedArguments(g.Arguments));
  } catch (...) {
    RemoveHandOver();
    throw;
  }
  g.data().Close();
  // What the caller was told goes out before the program is replaced, with
  // the action lock let go: the new program waits for the others to leave.
  g.io.action.reset();
  if (g.io.Remote()) g.io.line.Flush();
  g.io.console.ResetScreen();
  g.io.raw_mode.RestoreAll();
  const std::string program = ReinitProgramPath();
  std::vector<int> line_fds;
  if (g.io.Remote()) line_fds = {g.io.line.in_fd(), g.io.line.out_fd()};
  const int error = program.empty() ? ENOENT : ReplaceProcess(program, &g.call.Lock, line_fds);
  // Left behind, the file would make the sysop's next run of KTREINIT skip
  // its question and wipe the game.
  RemoveHandOver();
  BeginAction(g.io);
  throw GameError(error == ENOENT ? error_number::kFileNotFound : error_number::kPathFileAccessError,
                  std::string("cannot start ") + kReinitProgramName + ": " + std::strerror(error));
}

}  // namespace

std::string ReinitProgramPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return FindFileIgnoringCase((self.parent_path() / kReinitProgramName).string()).value_or("");
}

int ReplaceProcess(const std::string& program, GameLock* lock, std::vector<int> line_fds) {
  std::fflush(nullptr);
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  // The caller stays on his line to watch the new universe being built.
  for (int fd : line_fds) {
    const int flags = fd >= 0 ? ::fcntl(fd, F_GETFD) : -1;
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
  }
  // The game folder passes to the new program with no moment in which
  // another node could take it.
  if (lock) lock->HandOver();
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGHUP, &ignore, &previous);
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  ::execv(program.c_str(), argv);
  const int error = errno;
  if (lock) lock->KeepToSelf();
  ::sigaction(SIGHUP, &previous, nullptr);
  return error;
}

Next Genesis(Game& g) {
  Session& io = g.io;
  LoadPlayer(g);
  PrintLineAfterBlank(io, "It has been written that one day a Trader Baron will rise up");
  PrintLine(io, "and wipe the universe clean of the evil that infests it.");
  PrintBlank(io);
  std::string answer = AskYesNo(io, "Are you that Trader " + g.PlayerName + " [y/N]");
  const double needed = g.config().GenesisPorts;
  if (needed > kMaxGenesisPorts) {
    Alert(io, "*FUNCTION DISABLED*");
    answer = "N";
  }
  if (answer != "Y") {
    PrintLineAfterBlank(io, "Alas, today is not the day that the prophesy will be fullfilled.");
    return Next::kMainPrompt;
  }
  LoadPlayer(g);  // ports may have changed hands while he answered
  const double owned = g.Ship.PortsOwned;
  if (owned < needed) {
    PrintLineAfterBlank(io, "You are not up to the challenge. You must own" + NumberText(needed) +
                                " ports before you are powerful");
    PrintLine(io, "enough to initiate Genesis. You are" + NumberText(needed - owned) +
                      " short of fulfilling the prophesy.");
    return Next::kMainPrompt;
  }
  // The other nodes are told and leave; no one enters until the new universe stands.
  GameLock& lock = g.call.Lock;
  if (lock.Held() && !lock.Exclusive() && !lock.BeginRecreation()) {
    PrintLineAfterBlank(io, "The universe cannot be re-created right now. Please try again in a few minutes.");
    return Next::kMainPrompt;
  }
  PrintBlank(io);
  io.Bright = 1;
  PrintLine(io, "...and so it was written, that one day a trader baron would emerge who");
  io.Bright = 1;
  PrintLine(io, "would wipe away the all of the evil in the universe.....");
  HandOverToReinit(g);
}

}  // namespace kt
