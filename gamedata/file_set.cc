#include "gamedata/file_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "gamedata/write_hook.h"
#include "gamedata/system_error.h"

namespace kt {

namespace {

// The manifest: "KTFILES1", the count of files, one path per line, then a
// 64-bit FNV-1a checksum (16 hex digits) of everything before it.
constexpr const char* kManifestMagic = "KTFILES1";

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

std::string EncodeManifest(const std::vector<std::string>& paths) {
  std::string text = std::string(kManifestMagic) + "\n" + std::to_string(paths.size()) + "\n";
  for (const std::string& p : paths) text += p + "\n";
  return text + ChecksumText(text) + "\n";
}

// The paths of a complete manifest; nullopt for an incomplete or damaged one.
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
  return std::vector<std::string>(lines.begin() + 2, lines.end() - 1);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Resolve(const std::string& folder, const std::string& path) {
  return path.starts_with('/') || folder == "." ? path : folder + "/" + path;
}

void WriteAll(int fd, const std::string& bytes, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ThrowErrno("cannot write " + path);
    done += static_cast<size_t>(n);
  }
}

void SyncFile(const std::string& path) {
  ScopedFd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (fd.fd < 0) ThrowErrno("cannot open " + path);
  if (::fsync(fd.fd) != 0 && errno != EINVAL) ThrowErrno("cannot write " + path);
}

// Makes the renames in a folder durable.
void SyncFolder(const std::string& folder) {
  ScopedFd fd{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd.fd >= 0) ::fsync(fd.fd);
}

// Renames every new file over its old one; a new file already gone was put
// in place before. Then the manifest is removed.
void PutInPlace(const std::string& folder, const std::vector<std::string>& paths) {
  std::set<std::string> folders = {folder};
  for (const std::string& p : paths) {
    const std::string target = Resolve(folder, p);
    const std::string building = FileSet::Building(target);
    BeforeFileWrite();
    if (::rename(building.c_str(), target.c_str()) != 0) {
      if (errno == ENOENT) continue;
      ThrowErrno("cannot put " + building + " in place of " + target);
    }
    folders.insert(FolderOf(target));
  }
  for (const std::string& f : folders) SyncFolder(f);
  const std::string manifest = Resolve(folder, kFileSetManifestName);
  BeforeFileWrite();
  if (::unlink(manifest.c_str()) != 0 && errno != ENOENT) ThrowErrno("cannot remove " + manifest);
  SyncFolder(folder);
}

}  // namespace

FileSet::FileSet(std::string folder) : folder_(std::move(folder)) {}

FileSet::~FileSet() {
  if (committed_) return;
  ::unlink(Building(Resolve(folder_, kFileSetManifestName)).c_str());
  for (const Entry& e : entries_) ::unlink(Building(Resolve(folder_, e.path)).c_str());
}

void FileSet::Write(const std::string& path, const std::string& bytes) {
  const std::string target = Resolve(folder_, path);
  const std::string building = Building(target);
  struct stat st {};
  const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  Add(path);
  BeforeFileWrite();
  ScopedFd out{::open(building.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode)};
  if (out.fd < 0) ThrowErrno("cannot create " + building);
  WriteAll(out.fd, bytes, building);
  if (::fchmod(out.fd, mode) != 0) ThrowErrno("cannot set the permissions of " + building);
  if (::fsync(out.fd) != 0 && errno != EINVAL) ThrowErrno("cannot write " + building);
  entries_.back().flushed = true;
}

void FileSet::Add(const std::string& path) {
  if (path.empty() || path.find('\n') != std::string::npos)
    throw std::invalid_argument("a file of a set needs a name on one line");
  for (const Entry& e : entries_)
    if (e.path == path) return;
  entries_.push_back({path});
}

void FileSet::Commit() {
  std::vector<std::string> paths;
  for (Entry& e : entries_) {
    if (!e.flushed) SyncFile(Building(Resolve(folder_, e.path)));
    e.flushed = true;
    paths.push_back(e.path);
  }
  // The manifest is written under a name of its own and renamed into place:
  // that rename is the moment the new set becomes the game.
  const std::string manifest = Resolve(folder_, kFileSetManifestName);
  const std::string building = Building(manifest);
  {
    BeforeFileWrite();
    ScopedFd out{::open(building.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (out.fd < 0) ThrowErrno("cannot create " + building);
    WriteAll(out.fd, EncodeManifest(paths), building);
    if (::fsync(out.fd) != 0 && errno != EINVAL) ThrowErrno("cannot write " + building);
  }
  BeforeFileWrite();
  if (::rename(building.c_str(), manifest.c_str()) != 0) ThrowErrno("cannot rename " + building + " to " + manifest);
  SyncFolder(folder_);
  committed_ = true;
  try {
    PutInPlace(folder_, paths);
  } catch (const std::exception& e) {
    throw CommittedSetError(e.what());
  }
}

void SettleFileSet(const std::string& folder) {
  const std::string manifest = Resolve(folder, kFileSetManifestName);
  ScopedFd in{::open(manifest.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) {
    if (errno == ENOENT) return;
    ThrowErrno("cannot open " + manifest);
  }
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno("cannot read " + manifest);
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  const std::optional<std::vector<std::string>> paths = DecodeManifest(text);
  if (!paths) {
    // Never completed: its program was killed before the new set became the
    // game, whose old files are all still in place.
    BeforeFileWrite();
    if (::unlink(manifest.c_str()) != 0 && errno != ENOENT) ThrowErrno("cannot remove " + manifest);
    SyncFolder(folder);
    return;
  }
  PutInPlace(folder, *paths);
}

}  // namespace kt
