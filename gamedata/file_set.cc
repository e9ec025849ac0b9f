#include "gamedata/file_set.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "gamedata/alias_file.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/folder_checks.h"
#include "gamedata/game_folder.h"
#include "gamedata/radio_file.h"
#include "gamedata/system_error.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "gamedata/write_hook.h"

namespace kt {

namespace {

// The manifest: "KTFILES1", the count of files, one name per line (a name
// of the folder, or of a folder inside it; a file the set removes is
// followed by a tab and "gone"), then a 64-bit FNV-1a checksum (16 hex
// digits) of everything before it.
constexpr const char* kManifestMagic = "KTFILES1";
constexpr const char* kGoneMark = "\tgone";

// A name of the folder, or of a folder inside it ("league/state.txt"):
// every part a plain name.
bool IsNameInFolder(const std::string& name) {
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    if (!IsPlainFileName(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start))) return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// The files a set may put in place or remove: the game's four files, the
// scoreboard bulletin (the default one or the one the settings name), and
// the league's state, outbox and the packets it makes ready to send.
// `bulletin` is the one the settings name.
bool IsFileOfASet(const std::string& name, const std::string& bulletin) {
  for (const char* game : {kDataFileName, kAliasFileName, kNewsFileName, kRadioFileName, kDefaultBulletinName})
    if (SameIgnoringCase(name, game)) return true;
  if (!bulletin.empty() && SameIgnoringCase(name, bulletin)) return true;
  if (name == "league/state.txt" || name == "league/outbox.txt") return true;
  const std::string ready = "league/ready/";
  return name.starts_with(ready) && IsPlainFileName(name.substr(ready.size()));
}

// The folder that holds `name` (the set's own, or one inside it, opened
// without following a link) and its last part.
std::pair<GameFolder, std::string> Place(const GameFolder& folder, const std::string& name) {
  const FolderAndName where = SplitGamePath(name);
  return {folder.Folder(where.folder), where.name};
}

std::string ChecksumText(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

struct ManifestEntry {
  std::string name;
  bool gone = false;  // removed, not replaced
};

std::string EncodeManifest(const std::vector<ManifestEntry>& entries) {
  std::string text = std::string(kManifestMagic) + "\n" + std::to_string(entries.size()) + "\n";
  for (const ManifestEntry& e : entries) text += e.name + (e.gone ? kGoneMark : "") + "\n";
  return text + ChecksumText(text) + "\n";
}

// The lines of a complete manifest; nullopt for an incomplete or damaged
// one (cut short, or failing its checksum), which was never committed.
std::optional<std::vector<std::string>> ManifestLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) return std::nullopt;  // cut short
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 3 || lines[0] != kManifestMagic) return std::nullopt;
  const std::string& count = lines[1];
  if (count.empty() || count.size() > 4 || count.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const size_t n = std::stoul(count);
  if (lines.size() != n + 3) return std::nullopt;
  const size_t body = text.size() - lines.back().size() - 1;
  if (ChecksumText(text.substr(0, body)) != lines.back()) return std::nullopt;
  return std::vector<std::string>(lines.begin() + 2, lines.end() - 1);
}

// The entries of a committed manifest's lines. A name that is not one of
// the files a set may hold, or that passes through a link, or a file in
// place that is not a plain file throws: nothing of it is put in place.
std::vector<ManifestEntry> CheckedEntries(const GameFolder& folder, const std::vector<std::string>& lines) {
  const std::string bulletin = SettingsBulletin(folder);
  std::vector<ManifestEntry> entries;
  for (const std::string& line : lines) {
    ManifestEntry e{line, line.ends_with(kGoneMark)};
    if (e.gone) e.name.resize(e.name.size() - std::string(kGoneMark).size());
    if (!IsNameInFolder(e.name) || e.name.ends_with(kFileSetSuffix) || !IsFileOfASet(e.name, bulletin))
      throw ForgedFileSetError(folder.PathOf(kFileSetManifestName), e.name);
    const auto [in, base] = Place(folder, e.name);
    for (const std::string& file : {base, FileSet::Building(base)})
      if (std::optional<struct stat> st = in.Stat(file); st && (!S_ISREG(st->st_mode) || st->st_nlink > 1))
        throw NotAPlainFileError(in.PathOf(file));
    entries.push_back(std::move(e));
  }
  return entries;
}

// Flushes the folders inside `folder` that hold files of the set, once each.
void SyncInnerFolders(const GameFolder& folder, const std::vector<ManifestEntry>& entries) {
  std::vector<std::string> done;
  for (const ManifestEntry& e : entries) {
    const std::string inner = SplitGamePath(e.name).folder;
    if (inner == "." || std::find(done.begin(), done.end(), inner) != done.end()) continue;
    folder.Folder(inner).Sync();
    done.push_back(inner);
  }
}

// Renames every new file over its old one (a new file already gone was put
// in place before) and removes the files the set removes. Then the
// manifest is removed. Nothing of it needs a flush of the game folder: the
// folder keeps its changes in the order they were made (as a journaled file
// system does), so a crash that loses some of them loses the manifest's
// removal too, and the next program finishes the renames; those in a folder
// inside are flushed before the manifest goes.
void PutInPlace(const GameFolder& folder, const std::vector<ManifestEntry>& entries) {
  for (const ManifestEntry& e : entries) {
    const auto [in, base] = Place(folder, e.name);
    if (e.gone) {
      in.Remove(base);
    } else if (in.Stat(FileSet::Building(base))) {
      in.Rename(FileSet::Building(base), base);
    }
  }
  SyncInnerFolders(folder, entries);
  BeforeFileWrite();
  folder.Remove(kFileSetManifestName);
}

// Writes the manifest naming `entries` beside its place, flushed, and
// renames it in, so that another program never reads one half written.
// Throws std::system_error with no manifest left: the set was not committed.
void WriteManifest(const GameFolder& folder, const std::vector<ManifestEntry>& entries) {
  const std::string building = FileSet::Building(kFileSetManifestName);
  folder.WriteNew(building, EncodeManifest(entries), kFileSetManifestName);
  try {
    folder.Rename(building, kFileSetManifestName);
  } catch (...) {
    ::unlinkat(folder.fd(), building.c_str(), 0);
    throw;
  }
}

}  // namespace

ForgedFileSetError::ForgedFileSetError(const std::string& manifest, const std::string& name)
    : std::system_error(EPERM, std::generic_category()),
      text_("Refused: " + manifest + " names \"" + WithoutControlBytes(name) +
            "\", which is none of the game's files; nothing was put in place.") {}

FileSet::FileSet(const std::string& folder) : folder_(folder) {}

FileSet::~FileSet() {
  if (committed_) return;
  ::unlinkat(folder_.fd(), Building(kFileSetManifestName).c_str(), 0);
  for (const Entry& e : entries_) {
    if (e.gone) continue;
    try {
      const auto [in, base] = Place(folder_, e.name);
      ::unlinkat(in.fd(), Building(base).c_str(), 0);
    } catch (const std::exception&) {
      // A folder no longer there holds no new file either.
    }
  }
}

void FileSet::Write(const std::string& name, std::string_view bytes) {
  Entry& entry = EntryFor(name);
  const auto [in, base] = Place(folder_, name);
  // Flushed at the commit with the set's other files, so that the disk
  // writes them all at once rather than one after another.
  entry.written = in.WriteNewUnflushed(Building(base), bytes, base);
}

void FileSet::Add(const std::string& name) { EntryFor(name); }

void FileSet::Remove(const std::string& name) {
  Entry& entry = EntryFor(name);
  entry.gone = true;
  entry.flushed = true;
}

FileSet::Entry& FileSet::EntryFor(const std::string& name) {
  if (!IsNameInFolder(name) || name == kFileSetManifestName)
    throw std::invalid_argument("a file of a set is named by a plain name of its folder: " + name);
  for (Entry& e : entries_)
    if (e.name == name) return e;
  Entry& added = entries_.emplace_back();
  added.name = name;
  return added;
}

void FileSet::Commit() {
  std::vector<ManifestEntry> names;
  for (Entry& e : entries_) {
    const auto [in, base] = Place(folder_, e.name);
    if (std::optional<struct stat> st = in.Stat(base); st && (!S_ISREG(st->st_mode) || st->st_nlink > 1))
      throw NotAPlainFileError(in.PathOf(base));
    if (e.written.fd >= 0) {
      if (::fsync(e.written.fd) != 0 && errno != EINVAL) ThrowErrno("cannot write " + in.PathOf(Building(base)));
      e.written.Reset();
    } else if (!e.flushed) {
      // Written by its own writer: flushed, and owned like the file it replaces.
      ScopedFd fd{in.OpenExisting(Building(base), O_RDWR)};
      if (fd.fd < 0) ThrowErrno("cannot open " + in.PathOf(Building(base)));
      in.TakeOwnership(fd.fd, Building(base), base);
      if (::fsync(fd.fd) != 0 && errno != EINVAL) ThrowErrno("cannot write " + in.PathOf(Building(base)));
    }
    e.flushed = true;
    // A data file's emptied journal goes to disk before the file is replaced.
    if (!e.gone) FlushJournalBeside(in, base);
    names.push_back({e.name, e.gone});
  }
  // Every file the set names must be one the next program will put in
  // place: a set it would refuse is never committed.
  std::vector<std::string> lines;
  for (const ManifestEntry& e : names) lines.push_back(e.name + (e.gone ? kGoneMark : ""));
  CheckedEntries(folder_, lines);
  // The new files' names reach the disk before the manifest that names
  // them: in a folder inside, flushed; in the game folder, made before it.
  SyncInnerFolders(folder_, names);
  // The manifest, flushed with the folder that names it and the new files,
  // is the moment the new set becomes the game; the one flush of the folder
  // (each file was flushed once before). Renames cut short are finished by
  // the next program that opens the game.
  WriteManifest(folder_, names);
  try {
    folder_.Sync();
  } catch (...) {
    // Not known to be on disk: taken back, the old files stand.
    ::unlinkat(folder_.fd(), kFileSetManifestName, 0);
    throw;
  }
  committed_ = true;
  try {
    PutInPlace(folder_, names);
  } catch (const std::exception& e) {
    throw CommittedSetError(e.what());
  }
}

namespace {

// The entries of the manifest a killed program committed in `folder`,
// checked; nullopt when there is none, or it was never completed.
std::optional<std::vector<ManifestEntry>> CommittedEntries(const GameFolder& folder) {
  const std::optional<std::string> text = folder.Read(kFileSetManifestName);
  if (!text) return std::nullopt;
  const std::optional<std::vector<std::string>> lines = ManifestLines(*text);
  if (!lines) return std::vector<ManifestEntry>{};
  return CheckedEntries(folder, *lines);
}

}  // namespace

void SettleFileSet(const std::string& folder_path) {
  const GameFolder folder(folder_path);
  const std::optional<std::vector<ManifestEntry>> entries = CommittedEntries(folder);
  if (!entries) return;
  if (entries->empty()) {
    // Never completed: its program was killed before the new set became
    // the game, whose old files are all still in place.
    BeforeFileWrite();
    folder.Remove(kFileSetManifestName);
    folder.Sync();
    return;
  }
  PutInPlace(folder, *entries);
}

std::optional<std::string> FileSetRefusal(const std::string& folder_path) {
  try {
    CommittedEntries(GameFolder(folder_path));
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

}  // namespace kt
