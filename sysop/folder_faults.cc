#include "sysop/folder_faults.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <string>

#include "gamedata/file_names.h"
#include "gamedata/file_set.h"
#include "gamedata/folder_checks.h"
#include "gamedata/game_folder.h"
#include "gamedata/web_pages.h"

namespace kt {

namespace {

// Entries looked at below the game folder, at most: a check never runs away
// in a folder that holds far more than any game.
constexpr int kMostEntries = 20000;
constexpr int kDeepest = 4;

// Who owns the game folder, and the groups that user is in.
struct Owner {
  uid_t uid = 0;
  std::vector<gid_t> groups;
};

Owner OwnerOf(const GameFolder& folder) {
  Owner owner{folder.OwnerId(), {folder.GroupId()}};
  const passwd* user = ::getpwuid(owner.uid);
  if (!user) return owner;  // a user the system does not list: the folder's group only
  int count = 64;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<size_t>(count));
    if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) < 0) count = 0;
  }
  groups.resize(static_cast<size_t>(count));
  owner.groups = groups;
  return owner;
}

// The owner may write the entry (and pass through it, a folder).
bool Writable(const struct stat& st, const Owner& owner) {
  if (owner.uid == 0) return true;
  const bool folder = S_ISDIR(st.st_mode);
  mode_t need;
  if (st.st_uid == owner.uid) need = folder ? S_IWUSR | S_IXUSR : S_IWUSR;
  else if (std::find(owner.groups.begin(), owner.groups.end(), st.st_gid) != owner.groups.end())
    need = folder ? S_IWGRP | S_IXGRP : S_IWGRP;
  else
    need = folder ? S_IWOTH | S_IXOTH : S_IWOTH;
  return (st.st_mode & need) == need;
}

// The owner's name, or his number when the system lists no name.
std::string OwnerText(const Owner& owner) {
  const passwd* user = ::getpwuid(owner.uid);
  return user ? std::string(user->pw_name) : std::to_string(owner.uid);
}

class FolderWalk {
 public:
  FolderWalk(const Owner& owner, std::vector<Fault>& faults) : owner_(owner), faults_(faults) {}

  // Looks at the entry `name` of `folder` (shown as `shown`), and at what a
  // folder holds, `depth` levels down.
  void Look(const GameFolder& folder, const std::string& name, const std::string& shown, int depth) {
    if (++entries_ > kMostEntries) return;
    const std::optional<struct stat> st = folder.Stat(name);
    if (!st) return;
    if (S_ISLNK(st->st_mode)) {
      faults_.push_back({shown, "is a link: every program refuses it and never writes through it"});
      return;
    }
    if (!Writable(*st, owner_))
      faults_.push_back({shown, "cannot be written by " + OwnerText(owner_) +
                                    ", who owns the game folder: give it to that user (chown " + OwnerText(owner_) +
                                    " " + shown + ")"});
    if (!S_ISDIR(st->st_mode) || depth >= kDeepest) return;
    try {
      const GameFolder inner = folder.Folder(name);
      for (const std::string& entry : inner.Names()) Look(inner, entry, shown + "/" + entry, depth + 1);
    } catch (const std::exception&) {
      // A folder that cannot be opened was named above when the owner cannot pass it.
    }
  }

 private:
  const Owner& owner_;
  std::vector<Fault>& faults_;
  int entries_ = 0;
};

}  // namespace

std::vector<Fault> FolderFaults() {
  std::vector<Fault> faults;
  try {
    const GameFolder game(".");
    if (std::optional<std::string> refused = FileSetRefusal(".")) faults.push_back({kFileSetManifestName, *refused});
    for (const std::string& file : NotPlainGameFiles(game))
      faults.push_back({file, "is a link or not a plain file: every program refuses it"});

    // What the programs make in the game folder: its own files, the
    // league's folders, backups of old games and web folders.
    const Owner owner = OwnerOf(game);
    FolderWalk walk(owner, faults);
    if (struct stat st; ::fstat(game.fd(), &st) == 0 && !Writable(st, owner))
      faults.push_back({".", "the game folder cannot be written by " + OwnerText(owner) + ", who owns it"});
    std::vector<std::string> names = GameFileNames();
    if (const std::string bulletin = SettingsBulletin(game); !bulletin.empty()) names.push_back(bulletin);
    for (const std::string& entry : game.Names()) {
      const bool game_file = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
        return ::strcasecmp(n.c_str(), entry.c_str()) == 0;
      });
      const std::optional<struct stat> st = game.Stat(entry);
      if (!st) continue;
      if (game_file) {
        // A link here is named above.
        if (!S_ISLNK(st->st_mode)) walk.Look(game, entry, entry, 0);
        continue;
      }
      const bool league = entry == kLeagueFolderName;
      const bool backup = entry.starts_with("backup-");
      bool web = false;
      if (S_ISDIR(st->st_mode) && !league && !backup) {
        try {
          web = game.Folder(entry).Stat(kBbsNameFile).has_value();
        } catch (const std::exception&) {
        }
      }
      if (league || (backup && S_ISDIR(st->st_mode)) || web) walk.Look(game, entry, entry, 0);
    }
  } catch (const std::exception& e) {
    faults.push_back({".", std::string("cannot be looked through: ") + e.what()});
  }
  return faults;
}

}  // namespace kt
