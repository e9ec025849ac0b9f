#include "init/new_game_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "door/text_display.h"
#include "gamedata/alias_file.h"
#include "gamedata/data_file.h"
#include "gamedata/radio_file.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

void SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno("cannot open " + path);
  const int result = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  errno = error;
  if (result != 0) ThrowErrno("cannot write " + path);
}

// The renames themselves reach the disk.
void SyncFolder() {
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string GameFileName(const std::string& name) { return FindFileIgnoringCase(name).value_or(name); }

NewGameFiles NewGameFiles::InFolder() {
  return {GameFileName(kDataFileName), GameFileName(kNewsFileName), GameFileName(kAliasFileName),
          GameFileName(kRadioFileName)};
}

void PutNewGameInPlace(const NewGameFiles& files) {
  const std::string* const in_order[] = {&files.Data, &files.News, &files.Alias, &files.Radio};
  for (const std::string* path : in_order) SyncFile(NewGameFiles::Building(*path));
  for (const std::string* path : in_order)
    if (std::rename(NewGameFiles::Building(*path).c_str(), path->c_str()) != 0)
      ThrowErrno("cannot rename " + NewGameFiles::Building(*path) + " to " + *path);
  SyncFolder();
}

}  // namespace kt
