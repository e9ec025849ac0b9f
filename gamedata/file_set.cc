#include "gamedata/file_set.h"

#include <fcntl.h>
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

#include "gamedata/data_file.h"
#include "gamedata/game_folder.h"
#include "gamedata/system_error.h"
#include "gamedata/write_hook.h"

namespace kt {

namespace {

// The manifest: "KTFILES1", the count of files, one plain file name of the
// folder per line, then a 64-bit FNV-1a checksum (16 hex digits) of
// everything before it.
constexpr const char* kManifestMagic = "KTFILES1";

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

// The folder that holds `name` (the set's own, or one inside it) and its last part.
std::pair<GameFolder, std::string> Place(const GameFolder& folder, const std::string& name) {
  const FolderAndName where = SplitGamePath(name);
  return {GameFolder(folder.PathOf(where.folder)), where.name};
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

std::string EncodeManifest(const std::vector<std::string>& names) {
  std::string text = std::string(kManifestMagic) + "\n" + std::to_string(names.size()) + "\n";
  for (const std::string& n : names) text += n + "\n";
  return text + ChecksumText(text) + "\n";
}

// The names of a complete manifest; nullopt for an incomplete or damaged
// one, or one that names anything but a plain file name of its folder.
std::optional<std::vector<std::string>> DecodeManifest(const std::string& text) {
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
  std::vector<std::string> names(lines.begin() + 2, lines.end() - 1);
  for (const std::string& name : names)
    if (!IsNameInFolder(name) || name.ends_with(kFileSetSuffix)) return std::nullopt;
  return names;
}

// Renames every new file over its old one; a new file already gone was put
// in place before. Then the manifest is removed.
void PutInPlace(const GameFolder& folder, const std::vector<std::string>& names) {
  std::vector<std::string> inner;  // the folders inside this one that a rename changed
  for (const std::string& name : names) {
    const auto [in, base] = Place(folder, name);
    if (!in.Stat(FileSet::Building(base))) continue;
    in.Rename(FileSet::Building(base), base);
    const std::string where = SplitGamePath(name).folder;
    if (where != "." && std::find(inner.begin(), inner.end(), where) == inner.end()) inner.push_back(where);
  }
  // Every rename is on disk before the manifest goes.
  for (const std::string& where : inner) GameFolder(folder.PathOf(where)).Sync();
  folder.Sync();
  BeforeFileWrite();
  folder.Remove(kFileSetManifestName);
  folder.Sync();
}

}  // namespace

FileSet::FileSet(const std::string& folder) : folder_(folder) {}

FileSet::~FileSet() {
  if (committed_) return;
  const int fd = folder_.fd();
  ::unlinkat(fd, Building(kFileSetManifestName).c_str(), 0);
  for (const Entry& e : entries_) ::unlinkat(fd, Building(e.name).c_str(), 0);  // relative to the set's folder
}

void FileSet::Write(const std::string& name, const std::string& bytes) {
  Add(name);
  const auto [in, base] = Place(folder_, name);
  in.WriteNew(Building(base), bytes, base);
  entries_.back().flushed = true;
}

void FileSet::Add(const std::string& name) {
  if (!IsNameInFolder(name) || name == kFileSetManifestName)
    throw std::invalid_argument("a file of a set is named by a plain name of its folder: " + name);
  for (const Entry& e : entries_)
    if (e.name == name) return;
  entries_.push_back({name});
}

void FileSet::Commit() {
  std::vector<std::string> names;
  for (Entry& e : entries_) {
    const auto [in, base] = Place(folder_, e.name);
    if (std::optional<struct stat> st = in.Stat(base); st && (!S_ISREG(st->st_mode) || st->st_nlink > 1))
      throw NotAPlainFileError(in.PathOf(base));
    if (!e.flushed) {
      // Written by its own writer: flushed, and owned like the file it replaces.
      ScopedFd fd{in.OpenExisting(Building(base), O_RDWR)};
      if (fd.fd < 0) ThrowErrno("cannot open " + in.PathOf(Building(base)));
      in.TakeOwnership(fd.fd, Building(base), base);
      if (::fsync(fd.fd) != 0 && errno != EINVAL) ThrowErrno("cannot write " + in.PathOf(Building(base)));
    }
    e.flushed = true;
    // A data file's emptied journal goes to disk before the file is replaced.
    FlushJournalBeside(in, base);
    names.push_back(e.name);
  }
  // The manifest is written under a name of its own and renamed into place:
  // that rename is the moment the new set becomes the game.
  const std::string building = Building(kFileSetManifestName);
  folder_.WriteNew(building, EncodeManifest(names), kFileSetManifestName);
  folder_.Rename(building, kFileSetManifestName);
  folder_.Sync();
  committed_ = true;
  try {
    PutInPlace(folder_, names);
  } catch (const std::exception& e) {
    throw CommittedSetError(e.what());
  }
}

void SettleFileSet(const std::string& folder_path) {
  const GameFolder folder(folder_path);
  const std::optional<std::string> text = folder.Read(kFileSetManifestName);
  if (!text) return;
  const std::optional<std::vector<std::string>> names = DecodeManifest(*text);
  if (!names) {
    // Never completed (its program was killed before the new set became
    // the game, whose old files are all still in place), or not a manifest
    // of this folder's files: dropped.
    BeforeFileWrite();
    folder.Remove(kFileSetManifestName);
    folder.Sync();
    return;
  }
  PutInPlace(folder, *names);
}

}  // namespace kt
