#include "maint/message_base.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "game/teams/radio.h"
#include "gamedata/alias_file.h"
#include "gamedata/mbf.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {

constexpr const char* kTempName = "temp";
constexpr size_t kNewsKeep = 41;
constexpr size_t kNewsWidth = 79;

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes `bytes` to `fd` whole; false on an error.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The new contents go to "temp", reach the disk and are renamed over `path`:
// the file is the old one or the new one, never missing or half written.
void ReplaceWith(const std::string& path, const std::string& bytes) {
  int fd = ::open(kTempName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowErrno(std::string("cannot create ") + kTempName);
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int saved = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(kTempName, path.c_str()) != 0) {
    if (ok) saved = errno;
    ::unlink(kTempName);
    errno = saved;
    ThrowErrno("cannot replace " + path);
  }
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + kLineEnd;
  return bytes;
}

double Field(const RadioBytes& b, int offset) { return DecodeMbf(b.data() + offset); }

}  // namespace

void SideFiles::Load() {
  news_ = ReadTextLines(kNewsFileName).value_or(std::vector<std::string>{});
  std::string bytes = Slurp(kRadioFileName);
  radio_.assign(bytes.size() / kRadioRecordSize, RadioBytes{});
  for (size_t i = 0; i < radio_.size(); ++i) {
    auto from = bytes.begin() + static_cast<std::ptrdiff_t>(i * kRadioRecordSize);
    std::transform(from, from + kRadioRecordSize, radio_[i].begin(), [](char c) { return static_cast<uint8_t>(c); });
  }
}

void SideFiles::SendRadio(int to, int from, const std::string& text) {
  sent_.push_back(EncodeRadio(RadioMessage{to == kEveryone ? kBroadcastCounter : 1, static_cast<double>(to),
                                           static_cast<double>(from), text}));
}

void SideFiles::Compress() {
  std::erase_if(radio_, [](const RadioBytes& b) { return Field(b, kRadioCounter) == 0; });
  if (news_.size() > kNewsKeep - 1) {
    news_.erase(news_.begin(), news_.end() - static_cast<std::ptrdiff_t>(kNewsKeep));
    for (std::string& line : news_)
      if (line.size() > kNewsWidth) line.resize(kNewsWidth);
  }
}

void SideFiles::ForgetPlayer(int p) {
  for (auto* list : {&radio_, &sent_})
    for (RadioBytes& b : *list)
      if (Field(b, kRadioRecipient) == p || Field(b, kRadioSender) == p) EncodeMbf(0, b.data() + kRadioCounter);
}

void SideFiles::WriteBeforeData() {
  std::string bytes;
  for (const RadioBytes& b : radio_) bytes.append(b.begin(), b.end());
  ReplaceWith(kRadioFileName, bytes);
}

void SideFiles::WriteAfterData() {
  if (!removed_aliases_.empty()) {
    std::vector<std::string> kept;
    for (const std::string& line : ReadTextLines(kAliasFileName).value_or(std::vector<std::string>{})) {
      std::optional<AliasEntry> e = ParseAliasLine(line);
      if (!e) {
        kept.push_back(line);  // not an alias line: nobody's, left as it is
      } else if (std::find(removed_aliases_.begin(), removed_aliases_.end(), e->Alias()) == removed_aliases_.end()) {
        kept.push_back(FormatAliasLine(*e));
      }
    }
    ReplaceWith(kAliasFileName, Lines(kept));
  }
  if (!sent_.empty()) {
    std::string bytes;
    for (const RadioBytes& b : sent_) bytes.append(b.begin(), b.end());
    int fd = ::open(kRadioFileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) ThrowErrno(std::string("cannot open ") + kRadioFileName);
    bool ok = WriteAll(fd, bytes);
    ok = ::close(fd) == 0 && ok;
    if (!ok) ThrowErrno(std::string("cannot write ") + kRadioFileName);
  }
  ReplaceWith(kNewsFileName, Lines(news_));
}

}  // namespace kt
