#pragma once
// Who may be in the game at the same time. Callers (kt) share the game: each
// holds a shared hold on the game folder for its whole call. KTMAINT,
// KTCONFIG, KT-INIT and KTREINIT take it exclusively, so they run alone.
//
// Three kinds of lock, none of them on a file that maintenance or
// re-initialisation replaces by renaming, all dropped by the kernel when the
// process ends, however it ends:
//   - the hold: flock() on a descriptor of the game folder itself, shared
//     for a caller, exclusive for the sysop's programs;
//   - the gate (a byte of the node lock file ktnodes.lck): an exclusive
//     program takes it before it waits for the hold, so no new caller enters
//     while it waits; a caller passes through it (shared) on the way in;
//   - the action lock and the callers' names (more bytes of ktnodes.lck):
//     every stretch of a call between two waits for the caller runs alone,
//     and one player is on one node at a time.
// The byte locks are open-file-description locks (F_OFD_SETLK): they belong
// to one open of the file, so two holders in one process exclude each other
// as two processes do.
//
// Use:
//   KTCONFIG, KT-INIT, kt --one-caller:  auto lock = GameLock::TryTake();  // busy: refuse
//   KTMAINT:   auto lock = GameLock::Wait(".", bound, progress);
//   kt:        auto lock = GameLock::Enter(".", &why);   // shared; `why` when refused
//   kt at Genesis: lock.BeginRecreation(); lock.HandOver(); execv(KTREINIT...);
//   KTREINIT:  auto lock = GameLock::AdoptOrTake(); lock->WaitExclusive(bound, progress);
// A folder that cannot be opened throws std::system_error.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/change_mark.h"
#include "gamedata/game_folder.h"
#include "gamedata/system_error.h"

namespace kt {

// The environment variables that carry the lock's descriptors across exec.
constexpr const char* kGameLockFdVariable = "KT_GAME_LOCK_FD";
constexpr const char* kGameNodesFdVariable = "KT_GAME_NODES_FD";
// The node lock file beside the data file: its bytes are locked, and it
// holds the change mark (gamedata/change_mark.h).
constexpr const char* kNodeLockFileName = "ktnodes.lck";

// What a sysop's program asks of the callers inside.
enum class GameClosing {
  kNone,
  kRecreation,   // Genesis: leave now
  kMaintenance,  // the maintenance run waits: leave by the time it gave
};

// Why a caller was not let in.
enum class EntryRefusal {
  kInUse,        // a sysop's program (or a caller in one-caller mode) holds the game
  kMaintenance,  // the daily maintenance runs or waits for the callers to leave
  kRecreating,   // Genesis: the universe is being re-created
};

// Callers are in the game in `folder` now (one look at the node lock file;
// false without one). A program that holds the game alone finds none.
bool CallersInGame(const GameFolder& folder);

// The action lock alone, for a program that writes the game while callers
// are in without being one of them: taken (waiting at most `bound_seconds`,
// else std::system_error ETIMEDOUT) on its own open of the node lock file,
// held until it goes.
class ActionLockHold {
 public:
  explicit ActionLockHold(const GameFolder& folder, double bound_seconds = 30);
  ~ActionLockHold() = default;
  int nodes_fd() const { return nodes_.fd; }

 private:
  ScopedFd nodes_;
};

// The flush byte of the node lock file `nodes_fd` (nothing with -1): held
// by the node that flushes the callers' commit log, so one flush at a time
// serves every node waiting for it (gamedata/commit_log.h).
class FlushTurn {
 public:
  explicit FlushTurn(int nodes_fd);
  ~FlushTurn();
  FlushTurn(const FlushTurn&) = delete;
  FlushTurn& operator=(const FlushTurn&) = delete;

 private:
  int fd_;
};

class GameLock {
 public:
  GameLock() = default;
  ~GameLock();
  GameLock(GameLock&& other) noexcept;
  GameLock& operator=(GameLock&& other) noexcept;
  GameLock(const GameLock&) = delete;
  GameLock& operator=(const GameLock&) = delete;

  // One try, no waiting: the game exclusively, or nullopt when anyone else
  // is in it or at its gate.
  static std::optional<GameLock> TryTake(const std::string& folder = ".");

  // The game exclusively for the maintenance run: takes the gate (so new
  // callers are turned away), then waits for the callers inside to leave,
  // at most `bound_seconds` in all (0: one try). The callers inside are
  // asked to leave within `callers_seconds` (Closing). `progress` is called
  // with the whole seconds waited so far, once a second while waiting (not
  // at all when the game is free at once). nullopt when the bound ran out.
  static std::optional<GameLock> Wait(const std::string& folder, double bound_seconds,
                                      const std::function<void(int seconds_waited)>& progress,
                                      double callers_seconds = 0);

  // A caller's shared hold: nullopt (and `why`) when the game is held
  // exclusively or a program waits at its gate.
  static std::optional<GameLock> Enter(const std::string& folder, EntryRefusal* why);

  bool Held() const { return folder_fd_ >= 0; }
  bool Exclusive() const { return Held() && exclusive_; }
  int fd() const { return folder_fd_; }
  // Gives the game up (the folder is free for the next program).
  void Release();

  // --- a caller's locks (a shared hold) ---
  // Claims `name` for this call; false when another node's call holds it.
  bool ClaimCaller(const std::string& name);
  // The action lock: Take waits for the node that holds it (one action),
  // behind the nodes already waiting, asleep until its turn. `keep_waiting`,
  // when given, is asked when the lock is busy and at every signal: false
  // gives up, and Take returns false with nothing held; so does a wait
  // longer than `bound_seconds` (0: no bound).
  bool TakeAction(const std::function<bool()>& keep_waiting = nullptr, double bound_seconds = 0);
  void ReleaseAction();
  bool HoldsAction() const { return action_held_; }
  // Another node waits for the action lock now.
  bool OthersWaiting() const;
  // The change mark the nodes share (none without the node lock file).
  ChangeMark Changes() const { return ChangeMark(nodes_fd_); }
  // Another node has begun re-creating the universe (Genesis).
  bool RecreationBegun() const;
  // What a sysop's program that waits for the callers to leave asks of
  // them (one look at the lock file's bytes; none is a quiet game):
  // Genesis begun, or the maintenance run waiting until `leave_by`
  // (seconds since the epoch).
  GameClosing Closing(long long* leave_by = nullptr) const;
  // Genesis on this node: takes the gate and marks the re-creation, so that
  // the other nodes end their calls and no one enters. False when the gate
  // stays busy (the maintenance run waits, or another Genesis began).
  bool BeginRecreation();

  // --- the list of callers in the game (gamedata/callers_online.h) ---
  // Takes the first free one of `slots` list slots for this call (held
  // until Release, dropped by the kernel with the process); -1 when none.
  int ClaimListSlot(int slots);
  int ListSlot() const { return list_slot_; }
  // Another call holds list slot `slot`.
  bool ListSlotTaken(int slot) const;
  // The list's entries change under the exclusive hold and are read under a
  // shared one, so a reader never sees half an entry. Held for a moment only.
  void LockList(bool change) const;
  void UnlockList() const;

  // --- KTREINIT ---
  // Turns a handed-over shared hold into an exclusive one, waiting for the
  // other callers to leave (bounded, with progress as Wait). The gate is
  // held meanwhile. False when the bound ran out.
  bool WaitExclusive(double bound_seconds, const std::function<void(int seconds_waited)>& progress);

  // Before exec: the descriptors stay open across exec (FD_CLOEXEC cleared)
  // and their numbers go into the environment. The locks stay held by the
  // open descriptors the new program inherits, so no other program can slip
  // in between. If the exec fails, call KeepToSelf() to undo.
  void HandOver();
  void KeepToSelf();

  // After exec: takes over the lock named by KT_GAME_LOCK_FD (and the gate
  // named by KT_GAME_NODES_FD) when they belong to `folder`, and clears the
  // variables. nullopt when there is none (started by hand) or it does not fit.
  static std::optional<GameLock> Adopt(const std::string& folder = ".");
  // Adopt, else TryTake: KTREINIT started by the game or by the sysop.
  static std::optional<GameLock> AdoptOrTake(const std::string& folder = ".");

 private:
  GameLock(int folder_fd, int nodes_fd, bool exclusive)
      : folder_fd_(folder_fd), nodes_fd_(nodes_fd), exclusive_(exclusive) {}
  int folder_fd_ = -1;
  int nodes_fd_ = -1;  // ktnodes.lck, for the byte locks
  bool exclusive_ = false;
  bool action_held_ = false;
  int list_slot_ = -1;
  // How long each hold of the action lock lasted (microseconds), kept only
  // when KT_LOCK_LOG names a file to append them to at the end (a benchmark).
  long long action_taken_ns_ = 0;
  std::vector<float> hold_us_;
  void WriteHoldLog();
};

// For a signal handler or another thread (async-signal-safe): a wait of
// this process for the action lock ends at once, even one about to begin,
// and asks its `keep_waiting`.
void InterruptLockWait();

}  // namespace kt
