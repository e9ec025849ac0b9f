#include "league/league_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "gamedata/write_hook.h"

namespace kt {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

// The folder's descriptor, closed on every way out.
class Folder {
 public:
  explicit Folder(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) Fail("cannot open the folder " + path);
  }
  ~Folder() { ::close(fd_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

void WriteAll(int fd, const std::string& bytes, const std::string& what) {
  size_t done = 0;
  while (done < bytes.size()) {
    BeforeFileWrite();
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot write " + what);
    done += static_cast<size_t>(n);
  }
}

void CheckName(const std::string& name) {
  if (!PlainName(name)) {
    errno = EINVAL;
    Fail("not a plain file name: " + name);
  }
}

}  // namespace

bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return c == '/' || u < 32 || u == 127;
  });
}

std::optional<std::string> ReadSmallFile(const std::string& path, size_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= max_bytes) {
    std::string b;
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      if (n == 0) {
        bytes = std::move(b);
        break;
      }
      b.append(buf, static_cast<size_t>(n));
      if (b.size() > max_bytes) break;
    }
  }
  ::close(fd);
  return bytes;
}

std::vector<std::string> RegularFiles(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (!PlainName(name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

void MakeFolder(const std::string& folder) {
  std::string path;
  size_t at = 0;
  while (at != std::string::npos) {
    at = folder.find('/', at + 1);
    path = folder.substr(0, at);
    if (path.empty()) continue;
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) Fail("cannot make the folder " + path);
  }
}

bool WriteNewFile(const std::string& folder, const std::string& name, const std::string& bytes) {
  CheckName(name);
  Folder dir(folder);
  BeforeFileWrite();
  const int fd = ::openat(dir.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    Fail("cannot create " + folder + "/" + name);
  }
  try {
    WriteAll(fd, bytes, folder + "/" + name);
    if (::fsync(fd) != 0) Fail("cannot flush " + folder + "/" + name);
  } catch (...) {
    ::close(fd);
    ::unlinkat(dir.fd(), name.c_str(), 0);
    throw;
  }
  ::close(fd);
  return true;
}

bool PublishNewFile(const std::string& folder, const std::string& name, const std::string& bytes) {
  CheckName(name);
  const std::string own = "." + name + "." + std::to_string(::getpid());
  RemoveFile(folder, own);
  if (!WriteNewFile(folder, own, bytes)) return false;
  Folder dir(folder);
  BeforeFileWrite();
  const bool linked = ::linkat(dir.fd(), own.c_str(), dir.fd(), name.c_str(), 0) == 0;
  const int error = errno;
  ::unlinkat(dir.fd(), own.c_str(), 0);
  if (!linked && error != EEXIST) {
    errno = error;
    Fail("cannot create " + folder + "/" + name);
  }
  return linked;
}

std::string MoveFile(const std::string& from, const std::string& name, const std::string& to) {
  CheckName(name);
  Folder src(from), dst(to);
  for (int n = 0; n < 1000; ++n) {
    const std::string target = n == 0 ? name : name + "." + std::to_string(n);
    if (!PlainName(target)) break;
    BeforeFileWrite();
    if (::renameat2(src.fd(), name.c_str(), dst.fd(), target.c_str(), RENAME_NOREPLACE) == 0) {
      ::fsync(dst.fd());
      return target;
    }
    if (errno != EEXIST) Fail("cannot move " + from + "/" + name + " to " + to);
  }
  errno = EEXIST;
  Fail("no free name for " + name + " in " + to);
}

void AppendToFile(const std::string& folder, const std::string& name, const std::string& line) {
  CheckName(name);
  Folder dir(folder);
  BeforeFileWrite();
  const int fd = ::openat(dir.fd(), name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot open " + folder + "/" + name);
  try {
    WriteAll(fd, line, folder + "/" + name);
    if (::fsync(fd) != 0) Fail("cannot flush " + folder + "/" + name);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

bool RemoveFile(const std::string& folder, const std::string& name) {
  CheckName(name);
  Folder dir(folder);
  BeforeFileWrite();
  if (::unlinkat(dir.fd(), name.c_str(), 0) == 0) return true;
  if (errno == ENOENT) return false;
  Fail("cannot remove " + folder + "/" + name);
}

}  // namespace kt
