#include "server/server_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>
#include <utility>

#include "gamedata/system_error.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {

constexpr const char* kLockFileName = "ktserver.lck";
constexpr const char* kFailuresFileName = "failures";
constexpr const char* kFailuresTempName = "failures.tmp";

// The bytes of ktserver.lck. Each place and node has a byte held by its
// connection, and a record beside it.
constexpr off_t kNodeChoiceByte = 0;   // held while a node is chosen
constexpr off_t kFailuresByte = 1;     // held while the failures are read or written
constexpr off_t kPlacesAt = 4096;      // handshake place i: held byte, wanted byte, start time
constexpr off_t kPlaceSize = 64;
constexpr off_t kNodesAt = 32768;      // node n: held byte, the BBS's tag
constexpr off_t kNodeSize = 32;
constexpr off_t kRecordAt = 8;         // a place's or node's record, after its bytes
constexpr size_t kRecordSize = 16;

// Failures older than this are forgotten; the file keeps at most kMaxFailures.
constexpr long long kFailureMemorySeconds = kBanWindowSeconds + kBanSeconds;
constexpr size_t kMaxFailures = 4096;

// How often a place that is asked for is given up, and how often a newcomer looks.
constexpr auto kLookInterval = std::chrono::milliseconds(20);

struct flock ByteRange(off_t at, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = at;
  range.l_len = 1;
  return range;
}

// Takes byte `at` (exclusive, or shared for `type` F_RDLCK) at once: false when another holds it.
bool TryByte(int fd, off_t at, short type = F_WRLCK) {
  struct flock range = ByteRange(at, type);
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    ThrowErrno("cannot lock ktserver/" + std::string(kLockFileName));
  }
}

// Waits for byte `at`: held by others only for a moment.
void WaitForByte(int fd, off_t at, short type = F_WRLCK) {
  struct flock range = ByteRange(at, type);
  while (::fcntl(fd, F_OFD_SETLKW, &range) != 0)
    if (errno != EINTR) ThrowErrno("cannot lock ktserver/" + std::string(kLockFileName));
}

void ReleaseByte(int fd, off_t at) {
  struct flock range = ByteRange(at, F_UNLCK);
  ::fcntl(fd, F_OFD_SETLK, &range);
}

// Another open of the lock file holds byte `at`.
bool HeldElsewhere(int fd, off_t at) {
  struct flock range = ByteRange(at, F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &range) != 0) return false;
  return range.l_type != F_UNLCK;
}

// Holds a byte for a scope.
class ByteHold {
 public:
  ByteHold(int fd, off_t at, short type) : fd_(fd), at_(at) { WaitForByte(fd, at, type); }
  ~ByteHold() { ReleaseByte(fd_, at_); }
  ByteHold(const ByteHold&) = delete;
  ByteHold& operator=(const ByteHold&) = delete;

 private:
  int fd_;
  off_t at_;
};

std::string ReadRecord(int fd, off_t at) {
  char bytes[kRecordSize] = {};
  const ssize_t n = ::pread(fd, bytes, sizeof bytes, at + kRecordAt);
  if (n <= 0) return "";
  std::string text(bytes, static_cast<size_t>(n));
  return text.substr(0, text.find('\0'));
}

void WriteRecord(int fd, off_t at, const std::string& text) {
  char bytes[kRecordSize] = {};
  std::memcpy(bytes, text.data(), std::min(text.size(), kRecordSize));
  WriteWhole(fd, bytes, sizeof bytes, at + kRecordAt, "ktserver/" + std::string(kLockFileName));
}

long long SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::optional<long long> Number(std::string_view text) {
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

struct Failure {
  std::string Address;
  long long At = 0;
};

std::vector<Failure> ReadFailures(const GameFolder& folder) {
  std::vector<Failure> failures;
  std::optional<std::string> text;
  try {
    text = folder.Read(kFailuresFileName);
  } catch (const std::system_error&) {
    return failures;  // unreadable: no one is refused for it
  }
  for (const std::string& line : SplitTextLines(text.value_or(""))) {
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    if (std::optional<long long> at = Number(std::string_view(line).substr(blank + 1)))
      failures.push_back({line.substr(0, blank), *at});
  }
  return failures;
}

}  // namespace

ServerFolder::ServerFolder() : folder_(".") {
  const GameFolder game(".");
  if (::mkdirat(game.fd(), kServerFolderName, 0700) == 0) {
    // Made by root for a game folder of the door's user: it goes to that user.
    struct stat owner;
    if (::geteuid() == 0 && ::fstat(game.fd(), &owner) == 0 &&
        ::fchownat(game.fd(), kServerFolderName, owner.st_uid, owner.st_gid, AT_SYMLINK_NOFOLLOW) != 0)
      ThrowErrno("cannot give " + std::string(kServerFolderName) + " its owner");
  } else if (errno != EEXIST) {
    ThrowErrno("cannot make the folder " + std::string(kServerFolderName));
  }
  folder_ = GameFolder(kServerFolderName);
  // The folder opened must be the one under the name, never one a link leads to.
  struct stat named, opened;
  if (::fstatat(game.fd(), kServerFolderName, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(named.st_mode) ||
      ::fstat(folder_.fd(), &opened) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
    throw NotAPlainFileError(kServerFolderName);
  lock_fd_ = folder_.OpenOrCreate(kLockFileName, O_RDWR);
}

ServerFolder::~ServerFolder() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

std::optional<HandshakePlace> HandshakePlace::Take(const ServerFolder& server, int count,
                                                   std::chrono::steady_clock::time_point give_up) {
  // A descriptor of its own: its locks belong to this place alone.
  const int fd = server.folder().OpenExisting(kLockFileName, O_RDWR);
  if (fd < 0) return std::nullopt;
  HandshakePlace place(fd, -1);
  auto at = [](int i) { return kPlacesAt + static_cast<off_t>(i) * kPlaceSize; };
  int asked = -1;  // the place whose holder this newcomer asked to give it up
  std::string asked_record;  // that place's record when asked
  for (;;) {
    for (int i = 0; i < count; ++i) {
      if (!TryByte(fd, at(i))) continue;
      if (asked >= 0) ReleaseByte(fd, at(asked) + 1);
      WriteRecord(fd, at(i), std::to_string(SteadyMs()));
      place.place_ = i;
      return place;
    }
    // Another newcomer took the place given up: ask again, for the oldest.
    if (asked >= 0 && ReadRecord(fd, at(asked)) != asked_record) {
      ReleaseByte(fd, at(asked) + 1);
      asked = -1;
    }
    if (asked < 0) {
      // Every place is taken: the oldest one not asked for yet is asked for.
      std::vector<std::pair<long long, int>> oldest;
      for (int i = 0; i < count; ++i) oldest.emplace_back(Number(ReadRecord(fd, at(i))).value_or(0), i);
      std::sort(oldest.begin(), oldest.end());
      for (const auto& [since, i] : oldest)
        if (TryByte(fd, at(i) + 1)) {
          asked = i;
          asked_record = ReadRecord(fd, at(i));
          break;
        }
    }
    if (std::chrono::steady_clock::now() >= give_up) {
      if (asked >= 0) ReleaseByte(fd, at(asked) + 1);
      return std::nullopt;
    }
    std::this_thread::sleep_for(kLookInterval);
  }
}

HandshakePlace::HandshakePlace(HandshakePlace&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), place_(std::exchange(other.place_, -1)) {}

HandshakePlace& HandshakePlace::operator=(HandshakePlace&& other) noexcept {
  std::swap(fd_, other.fd_);
  std::swap(place_, other.place_);
  return *this;
}

HandshakePlace::~HandshakePlace() {
  if (fd_ >= 0) ::close(fd_);  // its locks go with the descriptor
}

bool HandshakePlace::Wanted() const {
  return place_ >= 0 && HeldElsewhere(fd_, kPlacesAt + static_cast<off_t>(place_) * kPlaceSize + 1);
}

NodeClaim NodeClaim::Take(const ServerFolder& server, const std::string& tag, int bbs_nodes, int first, int last) {
  const int fd = server.folder().OpenExisting(kLockFileName, O_RDWR);
  if (fd < 0) ThrowErrno("cannot open ktserver/" + std::string(kLockFileName));
  NodeClaim claim(fd, 0, Refusal::kNone);
  auto at = [](int node) { return kNodesAt + static_cast<off_t>(node) * kNodeSize; };
  // Counted and taken in one step, so two calls of one BBS cannot both take its last node.
  const ByteHold choosing(fd, kNodeChoiceByte, F_WRLCK);
  int used = 0;
  for (int n = first; n <= last; ++n)
    if (HeldElsewhere(fd, at(n)) && ReadRecord(fd, at(n)) == tag) ++used;
  if (used >= bbs_nodes) {
    claim.refusal_ = Refusal::kBbsFull;
    return claim;
  }
  for (int n = first; n <= last; ++n) {
    if (!TryByte(fd, at(n))) continue;
    WriteRecord(fd, at(n), tag);
    claim.node_ = n;
    return claim;
  }
  claim.refusal_ = Refusal::kServerFull;
  return claim;
}

NodeClaim::NodeClaim(NodeClaim&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), node_(other.node_), refusal_(other.refusal_) {}

NodeClaim::~NodeClaim() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<long long> BannedUntil(std::vector<long long> failures, long long now) {
  std::sort(failures.begin(), failures.end());
  std::optional<long long> until;
  for (size_t i = kBanFailures - 1; i < failures.size(); ++i) {
    if (failures[i] - failures[i - (kBanFailures - 1)] > kBanWindowSeconds) continue;
    if (now < failures[i] + kBanSeconds) until = failures[i] + kBanSeconds;
  }
  return until;
}

std::optional<long long> AddressBannedUntil(const ServerFolder& server, const std::string& address, long long now) {
  std::vector<long long> times;
  {
    const ByteHold reading(server.lock_fd(), kFailuresByte, F_RDLCK);
    for (const Failure& f : ReadFailures(server.folder()))
      if (f.Address == address) times.push_back(f.At);
  }
  return BannedUntil(std::move(times), now);
}

void NoteFailedLogin(const ServerFolder& server, const std::string& address, long long now) {
  const ByteHold writing(server.lock_fd(), kFailuresByte, F_WRLCK);
  std::vector<Failure> failures = ReadFailures(server.folder());
  std::erase_if(failures, [&](const Failure& f) { return f.At < now - kFailureMemorySeconds; });
  failures.push_back({address, now});
  if (failures.size() > kMaxFailures) failures.erase(failures.begin(), failures.end() - kMaxFailures);
  std::string text;
  for (const Failure& f : failures) text += f.Address + " " + std::to_string(f.At) + kLineEnd;
  // Only a guard against guessing: not worth a flush to disk.
  server.folder().Replace(kFailuresFileName, kFailuresTempName, text, false);
}

}  // namespace kt
