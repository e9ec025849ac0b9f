#include "init/old_game_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

#include "gamedata/alias_file.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/file_names.h"
#include "gamedata/radio_file.h"
#include "gamedata/records.h"
#include "gamedata/system_error.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

void WriteAll(int fd, const char* bytes, size_t size, const std::string& what) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowErrno("cannot write " + what);
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

void CopyInto(int folder_fd, const std::string& folder, const std::string& name) {
  Fd from(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (from.get() < 0) ThrowErrno("cannot read " + name);
  struct stat st {};
  if (::fstat(from.get(), &st) != 0 || !S_ISREG(st.st_mode)) ThrowErrno("cannot read " + name);
  const std::string copy = folder + "/" + name;
  Fd to(::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777));
  if (to.get() < 0) ThrowErrno("cannot create " + copy);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(from.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno("cannot read " + name);
    if (n == 0) break;
    WriteAll(to.get(), buffer, static_cast<size_t>(n), copy);
  }
  if (::fchmod(to.get(), st.st_mode & 0777) != 0 || ::fsync(to.get()) != 0) ThrowErrno("cannot write " + copy);
}

}  // namespace

std::optional<OldGameSize> MeasureOldGame() {
  try {
    DataFile file;
    file.OpenExisting(kDataFileName);
    const ConfigRecord c = DecodeConfig(file.ReadRecord(1));
    if (c.LastPlayerRecord() < 2 || c.LastPlanetRecord() > file.RecordCount() || c.Planets() < 0) return std::nullopt;
    OldGameSize size;
    for (int r = 2; r <= c.LastPlayerRecord(); ++r) size.Players += DecodePlayer(file.ReadRecord(r)).IsFree() ? 0 : 1;
    for (int n = 1; n <= c.Planets(); ++n)
      size.Planets += DecodePlanet(file.ReadRecord(c.PlanetRecord(n))).IsFree() ? 0 : 1;
    return size;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string BackupFolderName(const Date& date, double seconds_since_midnight) {
  const int s = static_cast<int>(seconds_since_midnight);
  char name[64];
  std::snprintf(name, sizeof name, "backup-%04d%02d%02d-%02d%02d%02d", date.year, date.month, date.day, s / 3600,
                s / 60 % 60, s % 60);
  return name;
}

std::string BackUpOldGame(const Date& date, double seconds_since_midnight) {
  const std::string base = BackupFolderName(date, seconds_since_midnight);
  std::string folder = base;
  for (int n = 2; ::mkdir(folder.c_str(), 0755) != 0; ++n) {
    if (errno != EEXIST || n > 99) ThrowErrno("cannot create the folder " + folder);
    folder = base + "-" + std::to_string(n);
  }
  Fd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder_fd.get() < 0) ThrowErrno("cannot open the folder " + folder);
  for (const char* name : {kDataFileName, kAliasFileName, kNewsFileName, kRadioFileName})
    if (std::optional<std::string> found = FindFileIgnoringCase(name)) CopyInto(folder_fd.get(), folder, *found);
  if (::fsync(folder_fd.get()) != 0) ThrowErrno("cannot write the folder " + folder);
  return folder;
}

}  // namespace kt
