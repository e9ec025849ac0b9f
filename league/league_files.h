#pragma once
// Every file KTLEAGUE reads, creates, moves or removes in the mailer's inbound
// and outbound and the league's folders in the game folder, through
// GameFolder: plain names only, opened relative to the folder, never through
// a link, new files created exclusively.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

namespace kt {

class GameFolder;

// A name that is one plain entry of a folder (IsPlainFileName).
bool PlainName(const std::string& name);

// The bytes of a regular file (not a link) of at most `max_bytes`; nullopt
// otherwise or when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t max_bytes);

// The bytes of a file that is read in order to be rewritten with more in
// it: "" when there is none. One that is there but cannot be read whole, or
// is larger than `max_bytes`, throws std::system_error, so that it is never
// replaced by less than it held.
std::string ReadFileToRewrite(const std::string& path, size_t max_bytes);

// The plain names of the regular files in `folder`, sorted; empty when it
// cannot be read.
std::vector<std::string> RegularFiles(const std::string& folder);

// Makes `folder` (and its parents) when missing (GameFolder::Make): in the
// game folder ("league/done") a link or anything but a folder on the way is
// refused (NotAPlainFileError naming it), never followed, and what is made
// gets the game folder's owner. Throws std::system_error.
void MakeFolder(const std::string& folder);
// MakeFolder, for the league's own folders in the game folder.
void MakeOwnFolder(const std::string& folder);

// Creates `folder`/`name` exclusively with `bytes`, flushed to disk. False
// when the name is taken; throws std::system_error on any other failure
// (a partly written file is removed).
bool WriteNewFile(const std::string& folder, const std::string& name, const std::string& bytes);

// Creates `folder`/`name` exclusively with `bytes` in one step (written to a
// file of its own first and linked to the name), so that no one ever sees it
// without its contents; not flushed (a lock's mark). False when the name is
// taken.
bool PublishNewFile(const std::string& folder, const std::string& name, const std::string& bytes);

// Moves the plain file `name` of `from` into `to` under the same name,
// replacing one there; nothing is flushed. Throws std::system_error.
void MoveInto(const GameFolder& from, const std::string& name, const GameFolder& to);

// Every entry of `folder` as it stands (a link not followed), with the name
// the folder lists, control bytes and all; sorted by name. Throws
// std::system_error when the folder cannot be read.
struct FolderEntry {
  std::string Name;
  struct stat Stat {};
};
std::vector<FolderEntry> FolderEntries(const std::string& folder);

// `name` as a log line shows it: control bytes as \xNN.
std::string ShownFileName(const std::string& name);
// A plain name made of `name` for a file set aside: control bytes as '_'.
std::string SafeFileName(const std::string& name);

// The contents of a regular file read before it is moved, for a move to
// another file system: the bytes of inode `Inode`.
struct ReadContents {
  const std::string* Bytes = nullptr;
  ino_t Inode = 0;
};
// Moves the entry `name` of `from` (whatever it is: a link moves as the
// link, never what it names) into `to` as SafeFileName(name), or that with
// .1, .2, ... when taken, and returns the name it got. Nothing is flushed
// (Sync both folders after a batch). A regular file read before (`read`)
// moves to another file system as a flushed copy, then the old name is
// removed. nullopt (errno set) when it cannot be moved: another file system
// otherwise, no right to, or gone. Throws std::system_error on other failures.
std::optional<std::string> MoveEntry(const GameFolder& from, const std::string& name, const GameFolder& to,
                                     ReadContents read = {});

// Appends `lines` to `folder`/`name` (created when missing) in one write,
// whole or not at all; flushed unless `flush` is false. Throws
// std::system_error.
void AppendToFile(const std::string& folder, const std::string& name, const std::string& lines, bool flush = true);

// Removes `folder`/`name`; false when it was not there.
bool RemoveFile(const std::string& folder, const std::string& name);

}  // namespace kt
