/*
 * Keeps the side files of a run in memory: the newspaper lines, the radio records as read, this
 * run's new messages, the aliases to drop and the scoreboard bulletin. Load reads the old
 * newspaper and radio; the steps then add news, send radio, compress and mark messages; AddTo
 * writes everything into the caller's FileSet, so nothing reaches disk until that set is
 * committed.
 */
#include "maint/message_base.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "game/teams/radio.h"
#include "gamedata/alias_file.h"
#include "gamedata/file_names.h"
#include "gamedata/game_folder.h"
#include "gamedata/mbf.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {

// Lines kept by Compress once the newspaper has grown past 40.
constexpr size_t kNewsKeep = 41;
// Longest newspaper line Compress keeps.
constexpr size_t kNewsWidth = 79;

// The whole file; "" when it is missing.
std::string Slurp(const std::string& path) { return ReadFileAt(path).value_or(""); }

// Each line ends with kLineEnd, the last one too; the size is counted first so the buffer is
// reserved once.
std::string Lines(const std::vector<std::string>& lines) {
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + std::string_view(kLineEnd).size();
  std::string bytes;
  bytes.reserve(size);
  for (const std::string& line : lines) {
    bytes += line;
    bytes += kLineEnd;
  }
  return bytes;
}

// Decodes the MBF number at the given byte offset of a radio record.
double Field(const RadioBytes& b, int offset) { return DecodeMbf(b.data() + offset); }

}  // namespace

void SideFiles::Load() {
  news_ = ReadTextLines(kNewsFileName).value_or(std::vector<std::string>{});
  std::string bytes = Slurp(GameFilePath(kRadioFileName));
  // Only whole records are read; a partial last record is dropped.
  radio_.assign(bytes.size() / kRadioRecordSize, RadioBytes{});
  for (size_t i = 0; i < radio_.size(); ++i)
    std::memcpy(radio_[i].data(), bytes.data() + i * kRadioRecordSize, kRadioRecordSize);
}

void SideFiles::SendRadio(int to, int from, const std::string& text) {
  // A message to everyone gets the broadcast counter; any other message gets 1. It goes into
  // sent_, so this run's Compress never drops it.
  sent_.push_back(EncodeRadio(RadioMessage{to == kEveryone ? kBroadcastCounter : 1, static_cast<double>(to),
                                           static_cast<double>(from), text}));
}

void SideFiles::Compress() {
  std::erase_if(radio_, [](const RadioBytes& b) { return Field(b, kRadioCounter) == 0; });
  if (news_.size() > kNewsKeep - 1) {
    // A newspaper of 50 lines loses its first 9. Only when the newspaper is cut are its lines cut
    // to 79 characters.
    news_.erase(news_.begin(), news_.end() - static_cast<std::ptrdiff_t>(kNewsKeep));
    for (std::string& line : news_)
      if (line.size() > kNewsWidth) line.resize(kNewsWidth);
  }
}

void SideFiles::ForgetPlayers(const std::function<bool(double)>& gone) {
  for (auto* list : {&radio_, &sent_})
    for (RadioBytes& b : *list)
      if (gone(Field(b, kRadioRecipient)) || gone(Field(b, kRadioSender))) EncodeMbf(0, b.data() + kRadioCounter);
}

void SideFiles::AddTo(FileSet& set) const {
  std::string radio;
  // The kept old messages come first, then this run's.
  for (const auto* list : {&radio_, &sent_})
    for (const RadioBytes& b : *list) radio.append(reinterpret_cast<const char*>(b.data()), b.size());
  set.Write(GameFilePath(kRadioFileName), radio);
  set.Write(GameFilePath(kNewsFileName), Lines(news_));
  if (!removed_aliases_.empty()) {
    // Looked up once a line among thousands: hashed views of the names.
    const std::unordered_set<std::string_view> removed(removed_aliases_.begin(), removed_aliases_.end());
    std::vector<std::string> kept;
    std::string alias;
    // The alias file is read again at write time, and only when some alias is to be removed.
    for (std::string& line : ReadTextLines(kAliasFileName).value_or(std::vector<std::string>{})) {
      std::string_view first, rest;
      if (PlainAliasLine(line, first, rest)) {  // read in place: thousands of callers
        // The key is the two parts joined by one space, the form the removed names are matched in.
        alias.assign(first).append(" ").append(rest);
        if (!removed.contains(alias)) kept.push_back(std::move(line));
        continue;
      }
      std::optional<AliasEntry> e = ParseAliasLine(line);
      if (!e) {
        kept.push_back(line);  // not an alias line: nobody's, left as it is
      } else if (!removed.contains(e->Alias())) {
        // A kept line that had to be parsed is written in FormatAliasLine's form, which may differ
        // from the line as read.
        kept.push_back(FormatAliasLine(*e));
      }
    }
    set.Write(GameFilePath(kAliasFileName), Lines(kept));
  }
  // A bulletin in another folder (a full path) cannot join the set: it is replaced on its own.
  if (!scoreboard_path_.empty() && scoreboard_path_.find('/') == std::string::npos)
    set.Write(GameFilePath(scoreboard_path_), Lines(scoreboard_));
  else if (!scoreboard_path_.empty())
    WriteLines(scoreboard_path_, scoreboard_);
}

}  // namespace kt
