/*
 * Finds a node's files in the Binkley-style outbound and works on them under that node's .bsy
 * lock. OutboundFor turns an FTN address into a folder and an eight-hex-digit stem. WithNodeLock
 * creates the lock file, runs the caller's work on those files, and removes the lock whether the
 * work returns or throws. AttachFiles and AttachedPaths write and read the node's attach lists
 * from inside that work.
 */
#include "league/outbound.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "gamedata/text_file.h"
#include "league/league_files.h"

namespace kt {

namespace {

// Lower-case hex, padded with zeros to `digits`: Hex(5020, 4) is "139c" and Hex(3, 8) is
// "00000003".
std::string Hex(int value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*x", digits, static_cast<unsigned>(value));
  return buf;
}

constexpr const char* kOurBusyMark = "KTLEAGUE ";

// A lock this program left behind when it was killed holding it: its
// process is gone.
bool StaleLockOfOurs(const std::string& folder, const std::string& name) {
  // Only a lock whose text starts with our mark and names a process that is now gone counts as
  // stale. kill with signal 0 sends nothing; ESRCH means no such process. A lock another program
  // holds is never removed here.
  std::optional<std::string> text = ReadSmallFile(folder + "/" + name, 64);
  if (!text || !text->starts_with(kOurBusyMark)) return false;
  const long pid = std::strtol(text->c_str() + 9, nullptr, 10);
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

OutboundFiles OutboundFor(const std::string& outbound, int own_zone, const FtnAddress& to) {
  OutboundFiles f;
  f.Folder = outbound;
  // Net 5020 node 1042 in zone 2, seen from zone 1, goes to outbound.002 with stem "139c0412".
  // Point 3 of that node goes to outbound.002/139c0412.pnt with stem "00000003".
  if (to.Zone != own_zone) f.Folder += "." + Hex(to.Zone, 3);
  f.Stem = Hex(to.Net, 4) + Hex(to.Node, 4);
  if (to.Point != 0) {
    f.Folder += "/" + f.Stem + ".pnt";
    f.Stem = Hex(to.Point, 8);
  }
  return f;
}

bool WithNodeLock(const LeagueConfig& config, const FtnAddress& to, double wait_seconds,
                  const std::function<void(const OutboundFiles&)>& work) {
  const OutboundFiles f = OutboundFor(config.Outbound, config.Address.Zone, to);
  MakeFolder(f.Folder);
  const std::string mark = std::string(kOurBusyMark) + std::to_string(::getpid()) + "\n";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
  // After a stale lock of ours is removed, the create is retried at once with no sleep. Any other
  // lock is polled every 250 ms until the deadline passes.
  while (!PublishNewFile(f.Folder, f.Busy(), mark)) {
    if (StaleLockOfOurs(f.Folder, f.Busy())) {
      RemoveFile(f.Folder, f.Busy());
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  try {
    work(f);
  } catch (...) {
    RemoveFile(f.Folder, f.Busy());
    throw;
  }
  RemoveFile(f.Folder, f.Busy());
  return true;
}

void AttachFiles(const LeagueConfig& config, const OutboundFiles& node, const std::vector<std::string>& paths) {
  std::string lines;
  for (const std::string& path : paths) lines += "^" + path + "\r\n";
  // An empty `paths` writes nothing, so the list file is not created for no reason.
  if (!lines.empty()) AppendToFile(node.Folder, node.AttachList(config.Crash), lines, false);
}

std::vector<std::string> AttachedPaths(const OutboundFiles& node) {
  std::vector<std::string> paths;
  // normal, crash, direct, hold and immediate
  for (const char* flavour : {".flo", ".clo", ".dlo", ".hlo", ".ilo"}) {
    const std::optional<std::string> list = ReadSmallFile(node.Folder + "/" + node.Stem + flavour, 16 << 20);
    if (!list) continue;
    for (std::string line : SplitTextLines(*list)) {
      // A leading mailer mark from this set is dropped, so the path is left bare.
      if (!line.empty() && std::string("^#~-@").find(line[0]) != std::string::npos) line.erase(0, 1);
      if (!line.empty()) paths.push_back(line);
    }
  }
  return paths;
}

}  // namespace kt
