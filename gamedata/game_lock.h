#pragma once
// One program on a game at a time. Every program (kt, KTMAINT, KTCONFIG,
// KT-INIT, KTREINIT) holds an exclusive lock on the game folder for its whole
// run: flock() on a descriptor of the folder itself, never on a file that
// maintenance or re-initialisation replaces by renaming. The kernel drops
// the lock when the process ends, however it ends, so a crash never leaves a
// stale lock behind.
//
// Use:
//   kt, KTCONFIG, KT-INIT:  auto lock = GameLock::TryTake();       // busy: refuse, write nothing
//   KTMAINT:                auto lock = GameLock::Wait(".", bound, progress);
//   kt at Genesis:          lock.HandOver(); execv(KTREINIT...);  // the descriptor survives exec
//   KTREINIT:               auto lock = GameLock::AdoptOrTake();   // inherited, or taken anew
// Each returns an empty optional when the game is in use (or, for Adopt,
// when nothing usable was handed over); a folder that cannot be opened
// throws std::system_error.

#include <functional>
#include <optional>
#include <string>

namespace kt {

// The environment variable that carries the lock's descriptor number across exec.
constexpr const char* kGameLockFdVariable = "KT_GAME_LOCK_FD";

class GameLock {
 public:
  GameLock() = default;
  ~GameLock();
  GameLock(GameLock&& other) noexcept;
  GameLock& operator=(GameLock&& other) noexcept;
  GameLock(const GameLock&) = delete;
  GameLock& operator=(const GameLock&) = delete;

  // One try, no waiting: the lock, or nullopt when another program holds it.
  static std::optional<GameLock> TryTake(const std::string& folder = ".");

  // Waits for the game to be free, at most `bound_seconds` (0: one try).
  // `progress` is called with the whole seconds waited so far, once a second
  // while waiting (not at all when the lock is free at once). nullopt when
  // the bound ran out.
  static std::optional<GameLock> Wait(const std::string& folder, double bound_seconds,
                                      const std::function<void(int seconds_waited)>& progress);

  // Before exec: the descriptor stays open across exec (FD_CLOEXEC cleared)
  // and its number goes into KT_GAME_LOCK_FD. The lock stays held by the
  // open descriptor the new program inherits, so no other node can slip in
  // between. If the exec fails, call KeepToSelf() to undo.
  void HandOver();
  void KeepToSelf();

  // After exec: takes over the lock named by KT_GAME_LOCK_FD when it is a
  // descriptor of `folder` holding the lock, and clears the variable.
  // nullopt when there is none (started by hand) or it does not fit.
  static std::optional<GameLock> Adopt(const std::string& folder = ".");
  // Adopt, else TryTake: KTREINIT started by the game or by the sysop.
  static std::optional<GameLock> AdoptOrTake(const std::string& folder = ".");

  bool Held() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Gives the lock up (the folder is free for the next program).
  void Release();

 private:
  explicit GameLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace kt
