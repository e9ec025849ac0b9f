/*
 * Keeps the list of callers online as fixed-size lines in a shared file, one slot per caller.
 * Entering claims a slot through GameLock under the list lock and writes the caller's line at slot
 * × kCallerLineSize; leaving blanks that line. Reading returns parsed lines only for slots the
 * lock reports taken or held by this caller. CallerLine and ParseCallerLine fix the layout: node,
 * eight-digit date, seconds since midnight, record, then the alias padded to the line end before
 * CR LF.
 */
#include "gamedata/callers_online.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>

#include "gamedata/config.h"
#include "gamedata/game_folder.h"
#include "gamedata/game_lock.h"

namespace kt {

namespace {

// 3 + 1 + 8 + 1 + 5 + 1 + 4 + 1 = 24: the node, date, seconds and record widths, each followed by
// one blank.
constexpr size_t kAliasAt = 3 + 1 + 8 + 1 + 5 + 1 + 4 + 1;
// The alias fills whatever the line has left after its first 24 characters and the closing CR LF.
constexpr size_t kAliasRoom = kCallerLineSize - 2 - kAliasAt;

// The list file for changing: created new when missing, never through a
// link, and only a plain file. -1 when it cannot be had.
int OpenForChange() {
  try {
    const GameFolder folder(".");
    return folder.OpenOrCreate(folder.FindIgnoringCase(kCallersFileName), O_RDWR);
  } catch (const std::exception&) {
    return -1;
  }
}

// The list file for reading; -1 when it is missing or no plain file.
int OpenForReading() {
  try {
    const GameFolder folder(".");
    return folder.OpenExisting(folder.FindIgnoringCase(kCallersFileName), O_RDONLY);
  } catch (const std::exception&) {
    return -1;
  }
}

bool WriteLineAt(int fd, int slot, const std::string& line) {
  const off_t at = static_cast<off_t>(slot) * kCallerLineSize;
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::pwrite(fd, line.data() + done, line.size() - done, at + static_cast<off_t>(done));
    // An interrupted write is retried, and a partial write continues from where it stopped. A
    // zero-byte write or any other error returns false.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string BlankLine() { return std::string(kCallerLineSize - 2, ' ') + "\r\n"; }

// A right-aligned whole number in `n` positions at `at`.
bool Digits(const std::string& s, size_t at, size_t n, int& value) {
  size_t first = at;
  while (first + 1 < at + n && s[first] == ' ') ++first;
  const char* begin = s.data() + first;
  const char* end = s.data() + at + n;
  auto [stop, error] = std::from_chars(begin, end, value);
  // The whole field must be consumed, and a sign is refused.
  return error == std::errc{} && stop == end && value >= 0 && *begin != '-' && *begin != '+';
}

}  // namespace

std::string CallerLine(const CallerOnline& c) {
  std::string alias;
  for (char ch : c.Alias) {
    const unsigned char u = static_cast<unsigned char>(ch);
    // Control characters and DEL are dropped, so the alias cannot break the fixed line layout.
    if (u >= 32 && u != 127) alias += ch;
  }
  alias.resize(kAliasRoom, ' ');
  // Each number is clamped into its width (a node of 1234 becomes 999, negatives become 0), so the
  // head is always exactly 24 characters.
  auto field = [](int v, int top) { return std::clamp(v, 0, top); };
  char head[64];
  std::snprintf(head, sizeof head, "%3d %04d%02d%02d %5d %4d ", field(c.Node, 999), field(c.Since.year, 9999),
                field(c.Since.month, 99), field(c.Since.day, 99), field(c.SinceSeconds, 99999), field(c.Record, 9999));
  return std::string(head, kAliasAt) + alias + "\r\n";
}

std::optional<CallerOnline> ParseCallerLine(const std::string& line) {
  if (line.size() != static_cast<size_t>(kCallerLineSize) || line.compare(kCallerLineSize - 2, 2, "\r\n") != 0)
    return std::nullopt;
  CallerOnline c;
  int date = 0;
  if (!Digits(line, 0, 3, c.Node) || line[3] != ' ' || !Digits(line, 4, 8, date) || line[12] != ' ' ||
      !Digits(line, 13, 5, c.SinceSeconds) || line[18] != ' ' || !Digits(line, 19, 4, c.Record) || line[23] != ' ')
    return std::nullopt;
  // The eight digits are split into year, month and day by dividing by 10000 and by 100.
  c.Since = {date / 10000, date / 100 % 100, date % 100};
  // The day is checked only against 1..31, not against the length of its month.
  if (c.Since.month < 1 || c.Since.month > 12 || c.Since.day < 1 || c.Since.day > 31 || c.SinceSeconds >= 86400)
    return std::nullopt;
  c.Alias = line.substr(kAliasAt, kAliasRoom);
  while (!c.Alias.empty() && c.Alias.back() == ' ') c.Alias.pop_back();
  for (char ch : c.Alias)
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) return std::nullopt;
  // A line with a blank alias names nobody and is refused.
  if (c.Alias.empty()) return std::nullopt;
  return c;
}

int MinutesOn(const CallerOnline& c, Clock& clock) {
  // Both dates are counted as days from the same base, so only their difference matters.
  const double days = DayNumber(2000, clock.Today()) - DayNumber(2000, c.Since);
  // Example: a caller on since second 86340 of yesterday, with the clock now at second 60, gives
  // 86400 + 60 - 86340 = 120 seconds, so 2 minutes.
  const double seconds = days * 86400 + clock.SecondsSinceMidnight() - c.SinceSeconds;
  // A clock that reads earlier than the entry gives 0 minutes.
  return seconds > 0 ? static_cast<int>(seconds / 60) : 0;
}

bool EnterCallersList(GameLock& lock, CallerOnline entry) {
  try {
    lock.LockList(true);
    // With no slot available nothing is written, and the call returns false.
    const int slot = lock.ClaimListSlot(kCallerListSlots);
    bool written = false;
    if (slot >= 0) {
      entry.Slot = slot;
      const int fd = OpenForChange();
      if (fd >= 0) {
        written = WriteLineAt(fd, slot, CallerLine(entry));
        ::close(fd);
      }
    }
    lock.UnlockList();
    return written;
  } catch (...) {
    return false;
  }
}

void LeaveCallersList(GameLock& lock) {
  // A caller who never got a slot has no line to blank.
  if (lock.ListSlot() < 0) return;
  try {
    lock.LockList(true);
    const int fd = OpenForChange();
    if (fd >= 0) {
      WriteLineAt(fd, lock.ListSlot(), BlankLine());
      ::close(fd);
    }
    lock.UnlockList();
  } catch (...) {
  }
}

std::vector<CallerOnline> ReadCallersList(const GameLock& lock) {
  std::vector<CallerOnline> list;
  try {
    lock.LockList(false);
  } catch (...) {
    return list;
  }
  const int fd = OpenForReading();
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0) {
    // Only whole lines are read, and at most kCallerListSlots of them.
    const int lines = static_cast<int>(std::min<off_t>(st.st_size / kCallerLineSize, kCallerListSlots));
    std::string text(static_cast<size_t>(lines) * kCallerLineSize, '\0');
    const ssize_t n = lines > 0 ? ::pread(fd, text.data(), text.size(), 0) : 0;
    // A short read stops the loop at the last complete line it covers.
    for (int slot = 0; n > 0 && (slot + 1) * kCallerLineSize <= n; ++slot) {
      // A line in a slot nobody holds is not listed; the caller's own slot always is.
      if (slot != lock.ListSlot() && !lock.ListSlotTaken(slot)) continue;
      if (auto c = ParseCallerLine(text.substr(static_cast<size_t>(slot) * kCallerLineSize, kCallerLineSize))) {
        c->Slot = slot;
        list.push_back(*c);
      }
    }
  }
  if (fd >= 0) ::close(fd);
  lock.UnlockList();
  return list;
}

}  // namespace kt
