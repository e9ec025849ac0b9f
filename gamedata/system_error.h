#pragma once
// The one way a failed system call becomes an error, and a descriptor that
// is closed on every way out.

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace kt {

// Throws std::system_error for errno, with `what` as its text.
[[noreturn]] inline void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Closes the descriptor when it goes out of scope; a move hands it over.
struct ScopedFd {
  int fd = -1;
  ScopedFd() = default;
  explicit ScopedFd(int owned) : fd(owned) {}
  ScopedFd(ScopedFd&& other) noexcept : fd(other.fd) { other.fd = -1; }
  ScopedFd& operator=(ScopedFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd = other.fd;
      other.fd = -1;
    }
    return *this;
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd() { Reset(); }
  // Closes the descriptor now.
  void Reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

}  // namespace kt
