// Preloaded into a real program by the whole-call tests: while the file
// "io-faults" exists in the current directory, its text "write N" (or
// "read N") makes the next N record writes (or reads) fail with EIO, as a
// failing disk or network drive would; "filewrite N" does the same to the
// next N plain writes to files (new files of a file set, text files). The
// file is removed when used up. Record reads and writes are those of
// ktdata.dat. "foldersync N" fails the next N flushes of a folder (fsync
// of a folder's descriptor) with EIO; "filesync N" the next N flushes of a
// plain file.
//
// "at MODE K" meets the K-th write to a file of this process (write or
// pwrite, records and plain files alike) with a fault, and creates
// "io-faults.fired" when it does: "kill" ends the process there, "eio"
// and "enospc" fail it and every later write, and "short" stores half of
// its bytes, reports that, and fails every later write with ENOSPC (a disk
// filling up in the middle of a write). The file stays for the next run.

#include <dlfcn.h>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kFaultFile = "io-faults";

// True when the next call of `operation` ("read" or "write") is to fail.
bool NextFails(const char* operation) {
  const int fd = ::open(kFaultFile, O_RDONLY);
  if (fd < 0) return false;
  char text[64] = {};
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  char kind[16] = {};
  int count = 0;
  if (got <= 0 || std::sscanf(text, "%15s %d", kind, &count) != 2) return false;
  if (std::strcmp(kind, operation) != 0 || count <= 0) return false;
  if (count == 1) {
    ::unlink(kFaultFile);
  } else {
    char rest[64];
    const int n = std::snprintf(rest, sizeof rest, "%s %d\n", kind, count - 1);
    const int out = ::open(kFaultFile, O_WRONLY | O_TRUNC);
    if (out >= 0) {
      if (::write(out, rest, static_cast<size_t>(n)) != n) errno = 0;
      ::close(out);
    }
  }
  return true;
}

// A record read or write: one of ktdata.dat (in any case), not of the
// other files read and written by offset (the callers' list, the node locks);
// with `log`, the callers' commit log ktdata.jnl counts too (its entries are
// records written on their way to ktdata.dat).
bool RecordFile(int fd, bool log = false) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return true;
  path[n] = '\0';
  const char* name = std::strrchr(path, '/');
  const char* base = name ? name + 1 : path;
  return ::strcasecmp(base, "ktdata.dat") == 0 || (log && ::strcasecmp(base, "ktdata.jnl") == 0);
}

// True while NextFails itself reads and rewrites the fault file.
thread_local bool checking = false;

// The "at MODE K" fault of this process, read at its first write.
struct AtFault {
  bool read = false;
  char mode[16] = {};
  long k = 0;
  long writes = 0;
  bool failing = false;  // met: every later write fails
  int error = 0;
};
AtFault at_fault;

// What the next file write meets: 0 to go ahead, -1 to fail with errno set,
// or a positive count of bytes to store of `count` (a short write).
long AtFaultNext(size_t count) {
  AtFault& f = at_fault;
  if (!f.read) {
    f.read = true;
    const int fd = ::open(kFaultFile, O_RDONLY);
    if (fd >= 0) {
      char text[64] = {};
      if (::read(fd, text, sizeof text - 1) > 0 && std::sscanf(text, "at %15s %ld", f.mode, &f.k) != 2) f.k = 0;
      ::close(fd);
    }
  }
  if (f.k <= 0) return 0;
  if (f.failing) {
    errno = f.error;
    return -1;
  }
  if (++f.writes != f.k) return 0;
  const int marker = ::open("io-faults.fired", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (marker >= 0) ::close(marker);
  if (std::strcmp(f.mode, "kill") == 0) ::raise(SIGKILL);
  f.failing = true;
  f.error = std::strcmp(f.mode, "eio") == 0 ? EIO : ENOSPC;
  if (std::strcmp(f.mode, "short") == 0 && count >= 2) return static_cast<long>(count / 2);
  errno = f.error;
  return -1;
}

bool IsFile(int fd) {
  struct stat st;
  return fd > 2 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t count) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (!checking && IsFile(fd)) {
    const long at = AtFaultNext(count);
    if (at < 0) return -1;
    if (at > 0) return real(fd, buf, static_cast<size_t>(at));
  }
  struct stat st;
  if (!checking && fd > 2 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    checking = true;
    const bool fails = NextFails("filewrite");
    checking = false;
    if (fails) {
      errno = EIO;
      return -1;
    }
  }
  return real(fd, buf, count);
}

int fsync(int fd) {
  static auto real = Next<int (*)(int)>("fsync");
  struct stat st;
  if (!checking && ::fstat(fd, &st) == 0 && (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) {
    checking = true;
    const bool fails = NextFails(S_ISDIR(st.st_mode) ? "foldersync" : "filesync");
    checking = false;
    if (fails) {
      errno = EIO;
      return -1;
    }
  }
  return real(fd);
}

ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
  if (RecordFile(fd) && NextFails("read")) {
    errno = EIO;
    return -1;
  }
  static auto real = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return real(fd, buf, count, offset);
}

ssize_t pread64(int fd, void* buf, size_t count, off64_t offset) {
  if (RecordFile(fd) && NextFails("read")) {
    errno = EIO;
    return -1;
  }
  static auto real = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
  return real(fd, buf, count, offset);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  static auto real_at = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (IsFile(fd)) {
    const long at = AtFaultNext(count);
    if (at < 0) return -1;
    if (at > 0) return real_at(fd, buf, static_cast<size_t>(at), offset);
  }
  if (RecordFile(fd, true) && NextFails("write")) {
    errno = EIO;
    return -1;
  }
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return real(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset) {
  static auto real_at = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  if (IsFile(fd)) {
    const long at = AtFaultNext(count);
    if (at < 0) return -1;
    if (at > 0) return real_at(fd, buf, static_cast<size_t>(at), offset);
  }
  if (RecordFile(fd, true) && NextFails("write")) {
    errno = EIO;
    return -1;
  }
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return real(fd, buf, count, offset);
}

}  // extern "C"
