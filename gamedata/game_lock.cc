#include "gamedata/game_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "gamedata/file_names.h"
#include "gamedata/game_folder.h"
#include "gamedata/text.h"
#include "gamedata/system_error.h"

namespace kt {

namespace {

using Clock = std::chrono::steady_clock;

// The bytes of ktnodes.lck.
constexpr off_t kGateByte = 0;
constexpr off_t kActionByte = 1;
constexpr off_t kRecreatingByte = 2;
constexpr off_t kMaintenanceByte = 3;
// The line for the action lock: held by the node next in line, which waits
// for the action lock itself while the others wait for this byte. So a
// release wakes one node, and a node that let the lock go a moment ago
// takes it again only behind those in line.
constexpr off_t kLineByte = 4;
// Where the maintenance run notes when the callers must have left (seconds
// since the epoch, 8 bytes, least significant first), past the change mark.
constexpr off_t kLeaveByAt = 32832;
constexpr off_t kListByte = 5;
constexpr off_t kListSlotBytes = 64;  // list slot n: this plus n (a lock only; the bytes hold the change mark)
constexpr off_t kPlayingByte = 6;  // shared by every caller in the game
constexpr off_t kFlushByte = 7;  // the commit log's flushes, one at a time
constexpr off_t kCallerBytes = off_t{1} << 20;  // a caller's name: this plus a hash of it
constexpr uint64_t kCallerSpan = uint64_t{1} << 40;

// How long Genesis keeps trying a gate that a caller passes through.
constexpr double kGenesisGateSeconds = 3;
constexpr auto kRetryInterval = std::chrono::milliseconds(100);
// How soon a wait for the action lock ends after a signal that came just
// before it began.
constexpr long kLateSignalNanoseconds = 1'000'000;

std::string FolderFile(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

int OpenFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) ThrowErrno("cannot open the game folder " + folder);
  return fd;
}

int OpenNodes(const std::string& folder) {
  const GameFolder game(folder);
  // A lock matters only to the programs running now: its name is not flushed.
  return game.OpenOrCreate(game.FindIgnoringCase(kNodeLockFileName), O_RDWR, false);
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// flock on the folder: true when taken; false when someone else holds it.
// (Changing a shared hold to an exclusive one that fails drops the shared one.)
bool TryFolder(int fd, int mode) {
  for (;;) {
    if (::flock(fd, mode | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return false;
    ThrowErrno("cannot lock the game folder");
  }
}

struct flock ByteRange(off_t at, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = at;
  range.l_len = 1;
  range.l_pid = 0;
  return range;
}

// One byte of ktnodes.lck: true when taken (or changed to `type`).
bool TryByte(int fd, off_t at, short type) {
  struct flock range = ByteRange(at, type);
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    ThrowErrno("cannot lock " + std::string(kNodeLockFileName));
  }
}

void ReleaseByte(int fd, off_t at) {
  struct flock range = ByteRange(at, F_UNLCK);
  ::fcntl(fd, F_OFD_SETLK, &range);
}

// Another open of ktnodes.lck holds the byte.
bool HeldElsewhere(int fd, off_t at) {
  struct flock range = ByteRange(at, F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &range) != 0) return false;
  return range.l_type != F_UNLCK;
}

off_t CallerByte(const std::string& name) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : UpperCased(name)) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return kCallerBytes + static_cast<off_t>(h % kCallerSpan);
}

bool SameFile(int fd, const std::string& path) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::fstatat(AT_FDCWD, path.c_str(), &b, AT_SYMLINK_NOFOLLOW) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Someone holds the game folder (a caller in the game). Another program
// trying the same at this moment may make one try fail: a few are made.
bool OthersInside(const std::string& folder) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    ScopedFd probe{OpenFolder(folder)};
    if (TryFolder(probe.fd, LOCK_EX)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Calls `progress` once for each new whole second waited.
struct ProgressReport {
  const std::function<void(int)>& progress;
  int reported = -1;
  void At(double waited) {
    const int whole = static_cast<int>(waited);
    if (whole > reported) {
      reported = whole;
      if (progress) progress(whole);
    }
  }
};

// A descriptor number from the environment variable `name` (cleared), or -1.
int InheritedFd(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr) return -1;
  const std::string value = text;
  ::unsetenv(name);
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(value.c_str(), &end, 10);
  if (errno != 0 || end == value.c_str() || *end != '\0' || number < 0 || number > 65535) return -1;
  const int fd = static_cast<int>(number);
  return ::fcntl(fd, F_GETFD) < 0 ? -1 : fd;
}

void SetCloseOnExec(int fd, bool on) {
  if (fd < 0) return;
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags < 0 || ::fcntl(fd, F_SETFD, on ? flags | FD_CLOEXEC : flags & ~FD_CLOEXEC) != 0) {
    if (!on) ThrowErrno("cannot hand the game lock over");
  }
}

}  // namespace

GameLock::~GameLock() { Release(); }

GameLock::GameLock(GameLock&& other) noexcept
    : folder_fd_(std::exchange(other.folder_fd_, -1)),
      nodes_fd_(std::exchange(other.nodes_fd_, -1)),
      exclusive_(std::exchange(other.exclusive_, false)),
      action_held_(std::exchange(other.action_held_, false)),
      list_slot_(std::exchange(other.list_slot_, -1)),
      action_taken_ns_(other.action_taken_ns_),
      hold_us_(std::move(other.hold_us_)) {}

GameLock& GameLock::operator=(GameLock&& other) noexcept {
  if (this != &other) {
    Release();
    folder_fd_ = std::exchange(other.folder_fd_, -1);
    nodes_fd_ = std::exchange(other.nodes_fd_, -1);
    exclusive_ = std::exchange(other.exclusive_, false);
    action_held_ = std::exchange(other.action_held_, false);
    list_slot_ = std::exchange(other.list_slot_, -1);
    action_taken_ns_ = other.action_taken_ns_;
    hold_us_ = std::move(other.hold_us_);
  }
  return *this;
}

namespace {

// The benchmark's log of action-lock holds, or null.
// Looked up once: the lock is taken and let go thousands of times a call.
const char* HoldLogPath() {
  static const char* const path = std::getenv("KT_LOCK_LOG");
  return path;
}

long long SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

void GameLock::WriteHoldLog() {
  const char* path = HoldLogPath();
  if (!path || hold_us_.empty()) return;
  std::string text;
  for (float us : hold_us_) text += std::to_string(static_cast<long long>(us)) + "\n";
  hold_us_.clear();
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] ssize_t written = ::write(fd, text.data(), text.size());
  ::close(fd);
}

void GameLock::Release() {
  ReleaseAction();
  WriteHoldLog();
  // Closing the last descriptor of each drops its locks.
  CloseFd(folder_fd_);
  CloseFd(nodes_fd_);
  exclusive_ = false;
  action_held_ = false;
  list_slot_ = -1;
}

std::optional<GameLock> GameLock::TryTake(const std::string& folder) {
  const int folder_fd = OpenFolder(folder);
  GameLock lock(folder_fd, OpenNodes(folder), true);
  if (!TryByte(lock.nodes_fd_, kGateByte, F_WRLCK)) return std::nullopt;
  if (!TryFolder(lock.folder_fd_, LOCK_EX)) return std::nullopt;
  return lock;
}

namespace {

// When the callers inside must have left: `seconds` from now.
void NoteLeaveBy(int nodes_fd, double seconds) {
  const long long now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const uint64_t leave_by = static_cast<uint64_t>(now + static_cast<long long>(std::max(0.0, seconds)));
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(leave_by >> (8 * i));
  [[maybe_unused]] const ssize_t put = ::pwrite(nodes_fd, bytes, sizeof bytes, kLeaveByAt);
}

}  // namespace

std::optional<GameLock> GameLock::Wait(const std::string& folder, double bound_seconds,
                                       const std::function<void(int)>& progress, double callers_seconds) {
  const int folder_fd = OpenFolder(folder);
  GameLock lock(folder_fd, OpenNodes(folder), true);
  const auto start = Clock::now();
  ProgressReport report{progress};
  bool gate = false;
  for (;;) {
    if (!gate && TryByte(lock.nodes_fd_, kGateByte, F_WRLCK)) {
      gate = true;
      // Callers inside are given their time (before they can see the
      // maintenance byte); new callers are told the run is on its way.
      if (!TryFolder(lock.folder_fd_, LOCK_EX)) NoteLeaveBy(lock.nodes_fd_, callers_seconds);
      TryByte(lock.nodes_fd_, kMaintenanceByte, F_WRLCK);
    }
    if (gate && TryFolder(lock.folder_fd_, LOCK_EX)) return lock;
    const double waited = SecondsSince(start);
    if (!(waited < bound_seconds)) return std::nullopt;
    report.At(waited);
    std::this_thread::sleep_for(kRetryInterval);
  }
}

std::optional<GameLock> GameLock::Enter(const std::string& folder, EntryRefusal* why) {
  const int folder_fd = OpenFolder(folder);
  GameLock lock(folder_fd, OpenNodes(folder), false);
  EntryRefusal refusal = EntryRefusal::kInUse;
  if (!TryByte(lock.nodes_fd_, kGateByte, F_RDLCK)) {
    if (HeldElsewhere(lock.nodes_fd_, kRecreatingByte)) refusal = EntryRefusal::kRecreating;
    else if (HeldElsewhere(lock.nodes_fd_, kMaintenanceByte)) refusal = EntryRefusal::kMaintenance;
    if (why) *why = refusal;
    return std::nullopt;
  }
  // Callers in the game hold the playing byte of the node lock file they
  // opened. Someone inside without it holds another one: ktnodes.lck was
  // removed while he plays, and this file's bytes would not keep a second
  // node of the same caller out, nor share the action lock with him.
  if (!HeldElsewhere(lock.nodes_fd_, kPlayingByte) && OthersInside(folder)) {
    ReleaseByte(lock.nodes_fd_, kGateByte);
    if (why) *why = refusal;
    return std::nullopt;
  }
  const bool inside = TryFolder(lock.folder_fd_, LOCK_SH) && TryByte(lock.nodes_fd_, kPlayingByte, F_RDLCK);
  ReleaseByte(lock.nodes_fd_, kGateByte);
  if (!inside) {
    if (why) *why = refusal;
    return std::nullopt;
  }
  return lock;
}

bool GameLock::ClaimCaller(const std::string& name) {
  return nodes_fd_ >= 0 && TryByte(nodes_fd_, CallerByte(name), F_WRLCK);
}

namespace {

// A wait for a byte of ktnodes.lck sleeps in the kernel and ends early only
// by a signal (the door's handlers do not restart it). A signal that comes
// between the last look at the signals and the start of the wait would be
// missed: the handler (InterruptLockWait) then sets this timer, whose own
// signal ends the wait a moment later. The same timer ends a wait at its bound.
std::atomic<bool> g_lock_waiting{false};
std::atomic<bool> g_lock_nudged{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");
timer_t g_wait_timer{};

extern "C" void WaitTimerSignal(int) {}

bool MakeWaitTimer() {
  static const bool made = [] {
    struct sigaction action = {};
    action.sa_handler = WaitTimerSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the wait returns
    if (::sigaction(SIGRTMIN + 2, &action, nullptr) != 0) return false;
    sigevent event = {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGRTMIN + 2;
    return ::timer_create(CLOCK_MONOTONIC, &event, &g_wait_timer) == 0;
  }();
  return made;
}

void SetWaitTimer(long long nanoseconds) {
  itimerspec once = {};
  once.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
  once.it_value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
  ::timer_settime(g_wait_timer, 0, &once, nullptr);
}

// The span of one blocked wait: the timer at the bound, if any, and off at the end.
class BlockedWait {
 public:
  explicit BlockedWait(std::optional<Clock::time_point> bound) : bound_(bound) {
    timer_ = MakeWaitTimer();
    if (timer_) Arm();
    g_lock_waiting = timer_;
  }
  ~BlockedWait() {
    g_lock_waiting = false;
    if (timer_ && (g_lock_nudged.exchange(false) || bound_ || interrupted_)) SetWaitTimer(0);
  }
  BlockedWait(const BlockedWait&) = delete;
  BlockedWait& operator=(const BlockedWait&) = delete;

  bool PastBound() const { return bound_ && Clock::now() >= *bound_; }
  // After a signal: the timer at the bound again (a late signal moved it).
  void Interrupted() {
    interrupted_ = true;
    if (timer_) Arm();
  }

 private:
  void Arm() {
    if (!bound_) return;
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*bound_ - Clock::now()).count();
    SetWaitTimer(std::max<long long>(left, 1));
  }
  std::optional<Clock::time_point> bound_;
  bool timer_ = false;
  bool interrupted_ = false;
};

// Waits for byte `at` (exclusive), asking `keep_waiting` at every signal;
// false when it gave up or the bound passed. Throws std::system_error.
bool WaitForByte(int fd, off_t at, const std::function<bool()>& keep_waiting, BlockedWait& wait) {
  struct flock range = ByteRange(at, F_WRLCK);
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLKW, &range) == 0) return true;
    if (errno != EINTR) ThrowErrno("cannot lock " + std::string(kNodeLockFileName));
    if (wait.PastBound()) return false;
    if (keep_waiting && !keep_waiting()) return false;
    wait.Interrupted();
  }
}

}  // namespace

void InterruptLockWait() {
  if (!g_lock_waiting) return;
  g_lock_nudged = true;
  SetWaitTimer(kLateSignalNanoseconds);
}

bool GameLock::TakeAction(const std::function<bool()>& keep_waiting, double bound_seconds) {
  if (nodes_fd_ < 0 || action_held_) return true;
  // Free and no one in line: taken at once. A free lock with a node in line
  // is that node's (woken, on its way to it).
  if (HeldElsewhere(nodes_fd_, kLineByte) || !TryByte(nodes_fd_, kActionByte, F_WRLCK)) {
    std::optional<Clock::time_point> bound;
    if (bound_seconds > 0)
      bound = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bound_seconds));
    // Asked once the wait is marked, so that a signal now is not missed.
    BlockedWait wait(bound);
    if (keep_waiting && !keep_waiting()) return false;
    if (!WaitForByte(nodes_fd_, kLineByte, keep_waiting, wait)) return false;
    struct LineLeaver {
      int fd;
      ~LineLeaver() { ReleaseByte(fd, kLineByte); }
    } first_in_line{nodes_fd_};
    if (!TryByte(nodes_fd_, kActionByte, F_WRLCK) && !WaitForByte(nodes_fd_, kActionByte, keep_waiting, wait))
      return false;
  }
  action_held_ = true;
  if (HoldLogPath()) action_taken_ns_ = SteadyNanoseconds();
  return true;
}

void GameLock::ReleaseAction() {
  if (nodes_fd_ < 0 || !action_held_) return;
  ReleaseByte(nodes_fd_, kActionByte);
  action_held_ = false;
  if (HoldLogPath()) hold_us_.push_back(static_cast<float>(SteadyNanoseconds() - action_taken_ns_) / 1000.0f);
}

ActionLockHold::ActionLockHold(const GameFolder& folder, double bound_seconds)
    : nodes_(folder.OpenExisting(kNodeLockFileName, O_RDWR)) {
  if (nodes_.fd < 0) ThrowErrno("cannot open " + folder.PathOf(kNodeLockFileName));
  const auto start = Clock::now();
  // Closing the descriptor lets it go: the lock belongs to this open of the file.
  while (!TryByte(nodes_.fd, kActionByte, F_WRLCK)) {
    if (SecondsSince(start) >= bound_seconds)
      throw std::system_error(ETIMEDOUT, std::generic_category(), "the action lock stayed busy");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

FlushTurn::FlushTurn(int nodes_fd) : fd_(nodes_fd) {
  if (fd_ < 0) return;
  struct flock range = ByteRange(kFlushByte, F_WRLCK);
  while (::fcntl(fd_, F_OFD_SETLKW, &range) != 0) {
    if (errno != EINTR) ThrowErrno("cannot lock " + std::string(kNodeLockFileName));
  }
}

FlushTurn::~FlushTurn() {
  if (fd_ >= 0) ReleaseByte(fd_, kFlushByte);
}

bool CallersInGame(const GameFolder& folder) {
  ScopedFd nodes{folder.OpenExisting(kNodeLockFileName, O_RDWR)};
  return nodes.fd >= 0 && HeldElsewhere(nodes.fd, kPlayingByte);
}

bool GameLock::OthersWaiting() const { return nodes_fd_ >= 0 && HeldElsewhere(nodes_fd_, kLineByte); }

bool GameLock::RecreationBegun() const { return nodes_fd_ >= 0 && HeldElsewhere(nodes_fd_, kRecreatingByte); }

GameClosing GameLock::Closing(long long* leave_by) const {
  if (nodes_fd_ < 0) return GameClosing::kNone;
  // One look at both bytes.
  struct flock range = ByteRange(kRecreatingByte, F_WRLCK);
  range.l_len = kMaintenanceByte - kRecreatingByte + 1;
  if (::fcntl(nodes_fd_, F_OFD_GETLK, &range) != 0 || range.l_type == F_UNLCK) return GameClosing::kNone;
  if (range.l_start <= kRecreatingByte && HeldElsewhere(nodes_fd_, kRecreatingByte)) return GameClosing::kRecreation;
  if (leave_by) {
    uint8_t bytes[8] = {};
    if (::pread(nodes_fd_, bytes, sizeof bytes, kLeaveByAt) != sizeof bytes) return GameClosing::kMaintenance;
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    *leave_by = static_cast<long long>(value);
  }
  return GameClosing::kMaintenance;
}

bool GameLock::BeginRecreation() {
  if (nodes_fd_ < 0) return false;
  const auto start = Clock::now();
  // A caller passing through the gate holds it for a moment only.
  while (!TryByte(nodes_fd_, kGateByte, F_WRLCK)) {
    if (HeldElsewhere(nodes_fd_, kMaintenanceByte) || HeldElsewhere(nodes_fd_, kRecreatingByte)) return false;
    if (SecondsSince(start) >= kGenesisGateSeconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!TryByte(nodes_fd_, kRecreatingByte, F_WRLCK)) {
    ReleaseByte(nodes_fd_, kGateByte);
    return false;
  }
  return true;
}

int GameLock::ClaimListSlot(int slots) {
  if (nodes_fd_ < 0) return -1;
  if (list_slot_ >= 0) return list_slot_;
  for (int slot = 0; slot < slots; ++slot) {
    if (TryByte(nodes_fd_, kListSlotBytes + slot, F_WRLCK)) return list_slot_ = slot;
  }
  return -1;
}

bool GameLock::ListSlotTaken(int slot) const {
  return nodes_fd_ >= 0 && slot >= 0 && HeldElsewhere(nodes_fd_, kListSlotBytes + slot);
}

void GameLock::LockList(bool change) const {
  if (nodes_fd_ < 0) return;
  struct flock range = ByteRange(kListByte, change ? F_WRLCK : F_RDLCK);
  while (::fcntl(nodes_fd_, F_OFD_SETLKW, &range) != 0) {
    if (errno != EINTR) ThrowErrno("cannot lock " + std::string(kNodeLockFileName));
  }
}

void GameLock::UnlockList() const {
  if (nodes_fd_ >= 0) ReleaseByte(nodes_fd_, kListByte);
}

bool GameLock::WaitExclusive(double bound_seconds, const std::function<void(int)>& progress) {
  if (!Held()) return false;
  if (exclusive_) return true;
  const auto start = Clock::now();
  ProgressReport report{progress};
  for (;;) {
    if (TryFolder(folder_fd_, LOCK_EX)) {
      exclusive_ = true;
      return true;
    }
    const double waited = SecondsSince(start);
    if (!(waited < bound_seconds)) return false;
    report.At(waited);
    std::this_thread::sleep_for(kRetryInterval);
  }
}

void GameLock::HandOver() {
  if (folder_fd_ < 0) return;
  ReleaseAction();  // the new program waits for the others; they need it to leave
  SetCloseOnExec(folder_fd_, false);
  SetCloseOnExec(nodes_fd_, false);
  ::setenv(kGameLockFdVariable, std::to_string(folder_fd_).c_str(), 1);
  if (nodes_fd_ >= 0) ::setenv(kGameNodesFdVariable, std::to_string(nodes_fd_).c_str(), 1);
}

void GameLock::KeepToSelf() {
  SetCloseOnExec(folder_fd_, true);
  SetCloseOnExec(nodes_fd_, true);
  ::unsetenv(kGameLockFdVariable);
  ::unsetenv(kGameNodesFdVariable);
}

std::optional<GameLock> GameLock::Adopt(const std::string& folder) {
  const int folder_fd = InheritedFd(kGameLockFdVariable);
  const int nodes_fd = InheritedFd(kGameNodesFdVariable);
  if (folder_fd < 0 || !SameFile(folder_fd, folder)) return std::nullopt;
  if (nodes_fd >= 0 && !SameFile(nodes_fd, GameFilePath(FolderFile(folder, kNodeLockFileName)))) return std::nullopt;
  // The gate, on the inherited open description that already holds it,
  // is taken at once; it keeps new callers out while the others leave.
  if (nodes_fd >= 0 && !TryByte(nodes_fd, kGateByte, F_WRLCK)) return std::nullopt;
  // An exclusive hold handed over stays exclusive; a caller's shared hold
  // becomes exclusive once the other callers have left (WaitExclusive).
  const bool exclusive = TryFolder(folder_fd, LOCK_EX);
  if (!exclusive && nodes_fd < 0) return std::nullopt;
  SetCloseOnExec(folder_fd, true);
  SetCloseOnExec(nodes_fd, true);
  return GameLock(folder_fd, nodes_fd, exclusive);
}

std::optional<GameLock> GameLock::AdoptOrTake(const std::string& folder) {
  if (auto lock = Adopt(folder)) return lock;
  return TryTake(folder);
}

}  // namespace kt
