#pragma once
// Files that change together (the data file, the aliases, the radio
// messages, the newspaper, the scoreboard) are replaced together: each new
// file is written beside its old one (name + ".new") and flushed to disk;
// then a small manifest, ktfiles.jnl, lists them (with a checksum, flushed
// with the folder: the folder's one flush) and the renames follow, then the
// manifest's removal. Writing the manifest is the moment the new set
// becomes the game. A program killed before it leaves the old files in
// place; killed after it, the next program that opens the game
// (DataFile::Open calls SettleFileSet) finishes the renames. Either way
// every file belongs to the same game.
//
// A manifest names only the files a set may hold (the game's four files,
// the scoreboard bulletin, the league's state, outbox and ready packets),
// each reached without following a link. One naming anything else, or a
// link or anything but a plain file on the way, is refused whole: nothing
// of it is put in place and the program that found it stops.
//
// Use:
//   FileSet set;
//   set.Write("ktmesg.dat", bytes);            // or write Building(path) yourself
//   set.Add("ktdata.dat");                     //   and Add it
//   set.Commit();                              // throws: which error tells which game stands

#include <optional>
#include <stdexcept>
#include <system_error>
#include <string>
#include <vector>

#include "gamedata/game_folder.h"

namespace kt {

constexpr const char* kFileSetManifestName = "ktfiles.jnl";
constexpr const char* kFileSetSuffix = ".new";

// A set committed (it is the game now) whose renames did not all succeed:
// the next program that opens the game finishes them.
struct CommittedSetError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A committed manifest naming a file that no set holds: one line naming it.
class ForgedFileSetError : public std::system_error {
 public:
  ForgedFileSetError(const std::string& manifest, const std::string& name);
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

class FileSet {
 public:
  // The files are plain names of `folder` (the game folder, the current
  // directory). Throws std::system_error when the folder cannot be opened.
  explicit FileSet(const std::string& folder = ".");
  // An uncommitted set removes its new files: the old game stands.
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // Where the new contents of `name` are written.
  static std::string Building(const std::string& name) { return name + kFileSetSuffix; }

  // Writes `bytes` to Building(name), created anew with the owner, group
  // and permissions of the old file (flushed by Commit, with the others),
  // and adds `name` to the set. Throws std::system_error
  // (NotAPlainFileError for a link).
  void Write(const std::string& name, std::string_view bytes);
  // Adds `name`, whose new contents the caller wrote to Building(name).
  // A name that is not a plain file name throws std::invalid_argument.
  void Add(const std::string& name);
  // Adds `name` as a file the set removes (the new game has none).
  void Remove(const std::string& name);

  // Puts every file of the set in place: flushes the new files, writes the
  // manifest, renames, removes the manifest. Throws std::system_error when
  // nothing changed (the old files stand), CommittedSetError when the new
  // set is the game but a file is not in place yet.
  void Commit();

 private:
  struct Entry {
    std::string name;
    ScopedFd written;  // written by Write, its flush left to the commit
    bool flushed = false;
    bool gone = false;  // removed, not replaced
  };
  // The entry of `name`, added when the set has none. Throws
  // std::invalid_argument for a name that is not a plain file name.
  Entry& EntryFor(const std::string& name);
  GameFolder folder_;
  std::vector<Entry> entries_;
  bool committed_ = false;
};

// Finishes the set a killed program committed in `folder` (its renames) and
// drops a manifest that was never completed. Throws std::system_error when
// a file cannot be put in place (the manifest then stays for the next try).
// A manifest naming anything but the files a set may hold, or reaching one
// through a link, throws ForgedFileSetError or NotAPlainFileError and stays:
// nothing is renamed.
void SettleFileSet(const std::string& folder = ".");

// The one-line refusal SettleFileSet would throw for the manifest in
// `folder`; nullopt when there is none to refuse.
std::optional<std::string> FileSetRefusal(const std::string& folder = ".");

}  // namespace kt
