#pragma once
// The game folder is a boundary. Every file a program creates or replaces
// goes through a GameFolder: opened relative to the folder's descriptor by a
// plain name (no slash, not "." or ".."), created exclusively without
// following a link (O_CREAT|O_EXCL|O_NOFOLLOW), an existing file opened only
// when it is a regular file with one name, and a replacement renamed inside
// the folder with the owner, group and mode of the file it replaces (of the
// folder, for a new one), so that root's night run leaves the game to the
// user who owns it. A link or anything but a regular file where a game file
// should be is refused (NotAPlainFileError), never followed.
//
// The game folder is the current directory, where every program runs. A
// folder inside it ("league/ready") is opened one part at a time from its
// parent's descriptor without following a link; only the way to the game
// folder itself, and folders outside it, may pass through links the sysop
// made. Whatever a program running as root makes inside the game folder
// gets the game folder's owner and group.
//
// Use:
//   GameFolder folder(".");
//   ScopedFd fd{folder.OpenOrCreate("ktdata.jnl", O_RDWR)};
//   folder.Replace("ktmesg.dat", "ktmesg.dat.tmp", bytes);

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "gamedata/system_error.h"

namespace kt {

// A link, or anything but a regular file, where a game file should be: a
// failed file operation (ELOOP) whose text is one line naming it.
class NotAPlainFileError : public std::system_error {
 public:
  explicit NotAPlainFileError(const std::string& path)
      : std::system_error(ELOOP, std::generic_category()),
        path_(path),
        text_("Refused: " + path + " is a link or not a plain file.") {}
  const std::string& path() const { return path_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string path_;
  std::string text_;
};

// A name of a file directly in a folder: not empty, no slash, not "." or
// "..", no control byte, at most 255 bytes.
bool IsPlainFileName(std::string_view name);

// A path as its folder and its last part: "a/ktdata.dat" -> {"a", "ktdata.dat"};
// "ktdata.dat" -> {".", "ktdata.dat"}; "/x" -> {"/", "x"}.
struct FolderAndName {
  std::string folder;
  std::string name;
};
FolderAndName SplitGamePath(const std::string& path);

class GameFolder {
 public:
  // Opens the folder; below the game folder no link is followed (a link or
  // anything but a folder on the way throws NotAPlainFileError naming it).
  // Throws std::system_error.
  explicit GameFolder(const std::string& folder = ".");
  // As the constructor, making the folders on the way that are missing.
  static GameFolder Make(const std::string& folder);
  ~GameFolder();
  GameFolder(GameFolder&& other) noexcept;
  GameFolder& operator=(GameFolder&& other) noexcept;
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // The folder is the game folder or lies inside it.
  bool InGame() const { return in_game_; }
  // The owner and group that what is made here gets: the game folder's
  // inside it, this folder's own outside.
  uid_t OwnerId() const { return owner_uid_; }
  gid_t GroupId() const { return owner_gid_; }

  // The folder `relative` inside this one ("league/ready"), opened one part
  // at a time without following a link; with `make`, the parts that are
  // missing are made (owned like this folder's files). A link, a "..", or
  // anything but a folder on the way throws NotAPlainFileError naming it.
  GameFolder Folder(const std::string& relative, bool make = false) const;
  // The path of `name` for messages and for programs that open by path.
  std::string PathOf(const std::string& name) const;

  // The entry `name` as it is (a link not followed); nullopt when missing.
  std::optional<struct stat> Stat(const std::string& name) const;
  // The name of the existing entry that matches `name` without regard to
  // case (the exact name first); `name` itself when there is none.
  std::string FindIgnoringCase(const std::string& name) const;
  // The names of every entry (but "." and ".."), sorted. Throws
  // std::system_error when the folder cannot be read.
  std::vector<std::string> Names() const;

  // Opens the existing file `name`; -1 with errno ENOENT when it is
  // missing. Throws NotAPlainFileError for a link or anything but a
  // regular file (for writing, also a file with a second name), and
  // std::system_error for other failures.
  int OpenExisting(const std::string& name, int flags) const;
  // Creates the new file `name`, never a link or a file found in its
  // place, with the owner, group and permissions of `like` in the folder
  // (the folder's own when `like` is missing): -1 with errno EEXIST when
  // something is there. Throws as OpenExisting.
  int CreateNew(const std::string& name, int flags, const std::string& like = "") const;
  // OpenExisting, or CreateNew when the file is missing; a file created
  // has its name flushed to disk unless `flush_name` is false (a lock file,
  // which no crash needs to find again).
  int OpenOrCreate(const std::string& name, int flags, bool flush_name = true) const;

  // Writes `bytes` to the new file `temp` (a stale one left by a killed
  // program removed first), flushed to disk unless `flush` is false (a file
  // made anew from the game at any time), owned like `like`. Throws.
  void WriteNew(const std::string& temp, const std::string& bytes, const std::string& like, bool flush = true) const;
  // WriteNew without the flush: the disk is told to start writing the file
  // and its descriptor is returned, for the caller to flush later together
  // with other files (their writes then overlap). Throws, removing it.
  ScopedFd WriteNewUnflushed(const std::string& temp, std::string_view bytes, const std::string& like) const;
  // Renames `from` over `to` in the folder; a link or anything but a
  // regular file under `to` is refused. Throws.
  void Rename(const std::string& from, const std::string& to) const;
  // WriteNew(temp) then Rename(temp, name): a kill or a failed write leaves
  // the old file whole; the temporary file is removed on failure.
  void Replace(const std::string& name, const std::string& temp, const std::string& bytes, bool flush = true) const;
  // Removes `name` (a link itself, never what it points to): false when it
  // was missing. Throws std::system_error.
  bool Remove(const std::string& name) const;
  // Makes the new folder `name` here, owned as what is made here is: false
  // when the name is taken (by a folder, a file or a link). Throws.
  bool MakeNewFolder(const std::string& name) const;
  // Removes `name` when it is an empty plain file (no game's file): true
  // when it did. Throws std::system_error.
  bool RemoveIfEmpty(const std::string& name) const;
  // Makes created, renamed and removed names durable. Throws
  // std::system_error naming the folder when the disk reports an error.
  void Sync() const;
  // The whole file `name`; nullopt when missing. Throws as OpenExisting.
  std::optional<std::string> Read(const std::string& name) const;
  // Gives the new file `fd` (named `name`) the owner, group and permissions
  // of `like`, or the folder's when `like` is missing. Throws.
  void TakeOwnership(int fd, const std::string& name, const std::string& like) const;

 private:
  struct Unopened {};
  explicit GameFolder(Unopened) {}
  // Creates `temp` exclusively, owned like `like`, and writes `bytes`; the
  // open file. Throws, removing it.
  ScopedFd WriteOut(const std::string& temp, std::string_view bytes, const std::string& like) const;
  // Opens `path` part by part (see the constructor), making what is missing with `make`.
  void Walk(const std::string& path, bool make);
  // Makes the folder `name` in the open folder `at` (shown as `shown`):
  // `owned`, with the owner, group and permissions of what is made here.
  // False when something is there already.
  bool MakeFolderAt(int at, const std::string& name, const std::string& shown, bool owned) const;

  int fd_ = -1;
  std::string path_;
  bool in_game_ = false;
  uid_t owner_uid_ = 0;
  gid_t owner_gid_ = 0;
  mode_t folder_mode_ = 0755;  // of what is made here
};

// The whole file at `path`: its folder opened as GameFolder opens one, the
// file as OpenExisting does; nullopt when it is missing. Throws as
// OpenExisting (NotAPlainFileError for a link).
std::optional<std::string> ReadFileAt(const std::string& path);

// The bytes of `fd` from where it stands to its end; nullopt on a read
// error or once more than `max_bytes` are read.
std::optional<std::string> ReadToEnd(int fd, size_t max_bytes = SIZE_MAX);

// Writes all of `size` bytes at `at` (at the file's position when `at` is
// negative) through short writes. Throws std::system_error.
void WriteWhole(int fd, const void* data, size_t size, off_t at, const std::string& what);
// Appends `bytes` at the end of `fd` whole or not at all: a failed or short
// write (a full disk) is cut back to the old end. Flushed to disk. Throws.
void AppendWhole(int fd, const std::string& bytes, const std::string& what);

}  // namespace kt
