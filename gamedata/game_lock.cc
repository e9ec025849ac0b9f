#include "gamedata/game_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace kt {

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int OpenFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) ThrowErrno("cannot open the game folder " + folder);
  return fd;
}

// true: locked; false: someone else holds it. Throws on other errors.
bool TryLock(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return false;
    ThrowErrno("cannot lock the game folder");
  }
}

bool SameFile(int fd, const std::string& path) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

GameLock::~GameLock() { Release(); }

GameLock::GameLock(GameLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

GameLock& GameLock::operator=(GameLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void GameLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
  fd_ = -1;
}

std::optional<GameLock> GameLock::TryTake(const std::string& folder) {
  GameLock lock(OpenFolder(folder));
  if (!TryLock(lock.fd_)) return std::nullopt;
  return lock;
}

std::optional<GameLock> GameLock::Wait(const std::string& folder, double bound_seconds,
                                       const std::function<void(int)>& progress) {
  using Clock = std::chrono::steady_clock;
  GameLock lock(OpenFolder(folder));
  const auto start = Clock::now();
  int reported = -1;
  for (;;) {
    if (TryLock(lock.fd_)) return lock;
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    if (!(waited < bound_seconds)) return std::nullopt;
    const int whole = static_cast<int>(waited);
    if (whole > reported) {
      reported = whole;
      if (progress) progress(whole);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void GameLock::HandOver() {
  if (fd_ < 0) return;
  int flags = ::fcntl(fd_, F_GETFD);
  if (flags < 0 || ::fcntl(fd_, F_SETFD, flags & ~FD_CLOEXEC) != 0) ThrowErrno("cannot hand the game lock over");
  ::setenv(kGameLockFdVariable, std::to_string(fd_).c_str(), 1);
}

void GameLock::KeepToSelf() {
  if (fd_ < 0) return;
  int flags = ::fcntl(fd_, F_GETFD);
  if (flags >= 0) ::fcntl(fd_, F_SETFD, flags | FD_CLOEXEC);
  ::unsetenv(kGameLockFdVariable);
}

std::optional<GameLock> GameLock::Adopt(const std::string& folder) {
  const char* text = std::getenv(kGameLockFdVariable);
  if (text == nullptr) return std::nullopt;
  const std::string value = text;
  ::unsetenv(kGameLockFdVariable);
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(value.c_str(), &end, 10);
  if (errno != 0 || end == value.c_str() || *end != '\0' || number < 0 || number > 65535) return std::nullopt;
  const int fd = static_cast<int>(number);
  if (::fcntl(fd, F_GETFD) < 0 || !SameFile(fd, folder)) return std::nullopt;
  // flock on the inherited open description that already holds the lock
  // succeeds at once; a descriptor without the lock would have to take it.
  if (!TryLock(fd)) return std::nullopt;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return GameLock(fd);
}

std::optional<GameLock> GameLock::AdoptOrTake(const std::string& folder) {
  if (auto lock = Adopt(folder)) return lock;
  return TryTake(folder);
}

}  // namespace kt
