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

// Closes the descriptor when it goes out of scope.
struct ScopedFd {
  int fd = -1;
  ~ScopedFd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace kt
