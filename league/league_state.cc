/*
 * Reads and writes the league's two text files, league/state.txt and league/outbox.txt, as CR LF
 * lines of tab-separated fields. EncodeLeagueState writes a magic line, one sent line, the sent
 * headlines, each member followed by its applied, trader and team lines, the unmovable entries and
 * a closing end line; DecodeLeagueState takes that layout or version 1 and refuses the whole file
 * at the first line that does not read. The ReadState helpers read a missing file as an empty
 * state; LeagueStateOf and LoadLeagueState throw LeagueStateError for an unreadable one, while the
 * show and check readers return it as nullopt. HistoryOf and MarkApplied keep each member's sorted
 * Applied list and its Floor, so that a packet is applied at most once.
 */
#include "league/league_state.h"

#include <algorithm>
#include <charconv>

#include "gamedata/file_names.h"
#include "gamedata/text_file.h"
#include "league/league_files.h"
#include "league/league_key.h"

namespace kt {

namespace {

constexpr const char* kStateMagic = "KTLEAGUE-STATE 2";
constexpr const char* kStateMagicVersion1 = "KTLEAGUE-STATE 1";
constexpr const char* kStateEnd = "end";
constexpr size_t kMaxStateBytes = 64 << 20;

// Splits at every tab and keeps empty fields, so the result is never empty and f[0] is always
// there: "a\t\tb" gives {"a", "", "b"}, and a line with no tab gives one field.
std::vector<std::string> Tabbed(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return f;
    start = tab + 1;
  }
}

// Takes only unsigned decimal digits, at most 18 of them, so the value always fits a long long:
// "", "-1", "+5" and a 19-digit text all fail.
bool Number(const std::string& s, long long& v) {
  if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

// The int-sized fields go through this overload, which caps the value at 999,999,999 so the cast
// cannot overflow a 32-bit int; a long long field takes the non-template overload above.
template <typename Int>
bool Number(const std::string& s, Int& v) {
  long long w = 0;
  if (!Number(s, w) || w > 999'999'999) return false;
  v = static_cast<Int>(w);
  return true;
}

std::string Text(const std::string& s, size_t size) { return PacketText(s, size); }

// A text of the state as it was written: no control byte, within its size.
bool GoodText(const std::string& s, size_t size) { return s.size() <= size && Text(s, size) == s; }

// The league's own files are rewritten from what is read here: one that
// cannot be read throws rather than read as empty.
std::string Slurp(const char* path) { return ReadFileToRewrite(GameFilePath(path), kMaxStateBytes); }

}  // namespace

MemberStanding* LeagueState::Find(int bbs) {
  for (MemberStanding& m : Members)
    if (m.Bbs == bbs) return &m;
  return nullptr;
}
// Delegates to the non-const Find, which only searches the list and changes nothing.
const MemberStanding* LeagueState::Find(int bbs) const { return const_cast<LeagueState*>(this)->Find(bbs); }

// The Applied list is checked before the floor; binary_search relies on Applied staying ascending,
// which MarkApplied and the decoder both keep.
PacketHistory HistoryOf(const MemberStanding* m, long long seq) {
  if (!m) return PacketHistory::kNew;
  if (std::binary_search(m->Applied.begin(), m->Applied.end(), seq)) return PacketHistory::kAppliedBefore;
  if (seq < m->Floor) return PacketHistory::kTooOld;
  return PacketHistory::kNew;
}

// Inserts seq in order, at most once, then raises the floor to kRememberedSeconds below the lower
// of the newest applied and latest. Example: with Applied {100, 3000000} and latest 2600000, floor
// = 2600000 - 2592000 = 8000, so 100 is forgotten. The floor never goes down.
void MarkApplied(MemberStanding& m, long long seq, long long latest) {
  std::vector<long long>& a = m.Applied;
  if (!std::binary_search(a.begin(), a.end(), seq)) a.insert(std::lower_bound(a.begin(), a.end(), seq), seq);
  const long long floor = std::min(a.back(), latest) - kRememberedSeconds;
  if (floor <= m.Floor) return;
  m.Floor = floor;
  a.erase(a.begin(), std::lower_bound(a.begin(), a.end(), floor));
}

// Each member line comes before its applied, trader and team lines, because the decoder finds a
// member only when it was named earlier. Text fields are clamped with Text; unmovable names are
// written in hex because they can hold control bytes.
std::string EncodeLeagueState(const LeagueState& s) {
  std::string b = std::string(kStateMagic) + kLineEnd;
  auto line = [&](std::vector<std::string> fields) {
    for (size_t i = 0; i < fields.size(); ++i) b += (i ? "\t" : "") + fields[i];
    b += kLineEnd;
  };
  line({"sent", std::to_string(s.LastSent)});
  for (const std::string& n : s.SentNews) line({"sentnews", Text(n, kMaxNewsSize)});
  for (const MemberStanding& m : s.Members) {
    const std::string bbs = std::to_string(m.Bbs);
    line({"member", bbs, std::to_string(m.Sequence), std::to_string(m.Day), std::to_string(m.Floor),
          Text(m.Received, 19), Text(m.Name, 40)});
    for (long long seq : m.Applied) line({"applied", bbs, std::to_string(seq)});
    for (const LeagueTrader& t : m.Traders)
      line({"trader", bbs, std::to_string(t.Score), std::to_string(t.Ports), std::to_string(t.Planets),
            std::to_string(t.Team), Text(t.Alias, kMaxAliasSize)});
    for (const LeagueTeam& t : m.Teams)
      line({"team", bbs, std::to_string(t.Number), std::to_string(t.Score), Text(t.Name, kMaxTeamNameSize)});
  }
  for (const UnmovableEntry& u : s.Unmovable)
    line({"unmovable", HexText(u.Name), std::to_string(u.Inode), std::to_string(u.Modified)});
  line({kStateEnd});
  return b;
}

std::optional<LeagueState> DecodeLeagueState(const std::string& text, std::string& why) {
  LeagueState s;
  std::vector<std::string> lines = SplitTextLines(text);
  if (lines.empty() || (lines[0] != kStateMagic && lines[0] != kStateMagicVersion1)) {
    why = "line 1: not a league state";
    return std::nullopt;
  }
  // Version 1 knew only the newest packet of each member, and had no end line.
  const bool version1 = lines[0] == kStateMagicVersion1;
  // The sent line must appear exactly once. After end, every further line fails, through good =
  // !ended.
  bool ended = false, sent = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = Tabbed(lines[i]);
    const std::string& kind = f[0];
    int bbs = 0;
    MemberStanding* m = nullptr;
    // A line of a member named before it.
    auto of_member = [&](size_t size) {
      if (f.size() != size || !Number(f[1], bbs)) return false;
      m = s.Find(bbs);
      return m != nullptr;
    };
    bool good = !ended;
    if (!good) {
    } else if (kind == "sent" && f.size() == 2 && !sent) {
      good = Number(f[1], s.LastSent);
      sent = true;
    } else if (kind == "sentnews" && f.size() == 2) {
      good = GoodText(f[1], kMaxNewsSize);
      s.SentNews.push_back(f[1]);
    } else if (kind == "member" && f.size() == (version1 ? 6u : 7u)) {
      // Version 1: member BBS SEQUENCE DAY RECEIVED NAME, the floor added in 2.
      MemberStanding n;
      // Version 1 has no floor field, so the two text fields sit one place earlier.
      const size_t text = version1 ? 4 : 5;
      // A member already listed fails through !s.Find, so each BBS has one standing.
      good = Number(f[1], n.Bbs) && !s.Find(n.Bbs) && Number(f[2], n.Sequence) && Number(f[3], n.Day) &&
             (version1 || Number(f[4], n.Floor)) && GoodText(f[text], 19) && GoodText(f[text + 1], 40);
      n.Received = f[text], n.Name = f[text + 1];
      // Version 1 kept only the newest packet, so that sequence becomes the only one remembered as
      // applied, with Floor left at 0.
      if (version1 && n.Sequence > 0) n.Applied = {n.Sequence};
      s.Members.push_back(n);
    } else if (kind == "applied" && !version1 && of_member(3)) {
      long long seq = 0;
      // Applied numbers must be strictly ascending and not below the floor, which keeps
      // HistoryOf's binary search valid.
      good = Number(f[2], seq) && seq >= m->Floor && (m->Applied.empty() || m->Applied.back() < seq);
      m->Applied.push_back(seq);
    } else if (kind == "trader" && of_member(7)) {
      LeagueTrader t;
      good = Number(f[2], t.Score) && Number(f[3], t.Ports) && Number(f[4], t.Planets) && Number(f[5], t.Team) &&
             GoodText(f[6], kMaxAliasSize);
      t.Alias = f[6];
      m->Traders.push_back(t);
    } else if (kind == "team" && of_member(5)) {
      LeagueTeam t;
      good = Number(f[2], t.Number) && Number(f[3], t.Score) && GoodText(f[4], kMaxTeamNameSize);
      t.Name = f[4];
      m->Teams.push_back(t);
    } else if (kind == "unmovable" && !version1 && f.size() == 4) {
      UnmovableEntry u;
      std::optional<std::string> name = HexBytes(f[1]);
      // The inode is read straight into an unsigned long long, because it can exceed the 18 digits
      // Number allows; the digit check rejects any sign.
      const auto [end, ec] = std::from_chars(f[2].data(), f[2].data() + f[2].size(), u.Inode);
      good = name && !name->empty() && !f[2].empty() && f[2].find_first_not_of("0123456789") == std::string::npos &&
             ec == std::errc() && end == f[2].data() + f[2].size() && Number(f[3], u.Modified);
      u.Name = name.value_or("");
      s.Unmovable.push_back(u);
    } else if (kind == kStateEnd && !version1 && f.size() == 1) {
      ended = true;
    } else {
      good = false;
    }
    if (!good) {
      why = "line " + std::to_string(i + 1) + " does not read";
      return std::nullopt;
    }
  }
  // A file with no sent line, or a version 2 file with no end line, is taken as cut short.
  if (!sent || (!version1 && !ended)) {
    why = "it ends before its last line";
    return std::nullopt;
  }
  return s;
}

// A read of nothing counts as no file only when no file of that name is found, ignoring case. An
// existing empty file yields "", which is decoded rather than read as a fresh state.
std::optional<std::string> ReadLeagueStateBytes() {
  std::string bytes = Slurp(kLeagueStatePath);
  if (bytes.empty() && !FindFileIgnoringCase(kLeagueStatePath)) return std::nullopt;
  return bytes;
}

namespace {

// No bytes means a league with nothing sent or heard yet; a failed decode has its reason wrapped
// for the message.
std::optional<LeagueState> ReadState(const std::optional<std::string>& bytes, std::string& why) {
  if (!bytes) return LeagueState{};
  std::optional<LeagueState> s = DecodeLeagueState(*bytes, why);
  if (!s) why = "cannot be read whole (" + why + ")";
  return s;
}

// A read of the file itself that failed.
std::optional<LeagueState> ReadState(std::string& why) {
  // A failed read becomes nullopt with its reason, for the readers that must not throw;
  // LoadLeagueState then throws it as LeagueStateError.
  try {
    return ReadState(ReadLeagueStateBytes(), why);
  } catch (const std::exception& e) {
    why = std::string("cannot be read: ") + e.what();
    return std::nullopt;
  }
}

[[noreturn]] void Damaged(const std::string& why) {
  throw LeagueStateError(std::string(kLeagueStatePath) + " " + why +
                         "; nothing was done. It tells which packets were applied: mend it (KTSYSOP check names "
                         "the fault) or put back a copy, then run KTLEAGUE again.");
}

}  // namespace

LeagueState LeagueStateOf(const std::optional<std::string>& bytes) {
  std::string why;
  std::optional<LeagueState> s = ReadState(bytes, why);
  if (!s) Damaged(why);
  return *s;
}

LeagueState LoadLeagueState() {
  std::string why;
  std::optional<LeagueState> s = ReadState(why);
  if (!s) Damaged(why);
  return *s;
}

std::optional<LeagueState> LeagueStateToShow() {
  std::string why;
  return ReadState(why);
}

// Empty when the file reads whole or does not exist; otherwise one line with the reason.
std::vector<std::string> LeagueStateFaults() {
  std::string why;
  if (ReadState(why)) return {};
  return {why};
}

// One line per radio message: BBS, to, from and text, with each text clamped to its size.
std::string EncodeOutbox(const std::vector<OutgoingRadio>& lines) {
  std::string b;
  for (const OutgoingRadio& r : lines)
    b += std::to_string(r.Bbs) + "\t" + Text(r.Line.To, kMaxAliasSize) + "\t" + Text(r.Line.From, kMaxAliasSize) + "\t" +
         Text(r.Line.Text, kMaxRadioTextSize) + kLineEnd;
  return b;
}

// Lenient where the state is strict: a line with the wrong field count, a BBS outside 1..255, or a
// field that is empty after clamping is skipped rather than failing the outbox.
std::vector<OutgoingRadio> DecodeOutbox(const std::string& text) {
  std::vector<OutgoingRadio> out;
  for (const std::string& line : SplitTextLines(text)) {
    std::vector<std::string> f = Tabbed(line);
    OutgoingRadio r;
    if (f.size() != 4 || !Number(f[0], r.Bbs) || r.Bbs < 1 || r.Bbs > 255) continue;
    r.Line = {Text(f[1], kMaxAliasSize), Text(f[2], kMaxAliasSize), Text(f[3], kMaxRadioTextSize)};
    if (r.Line.To.empty() || r.Line.From.empty() || r.Line.Text.empty()) continue;
    out.push_back(r);
  }
  return out;
}

std::vector<OutgoingRadio> LoadOutbox() { return DecodeOutbox(Slurp(kLeagueOutboxPath)); }

// The whole outbox is read, added to and replaced through a side file. Lines that clamp to empty
// are not queued. The folder is made first because the first radio line can come before any league
// file exists.
void QueueLeagueRadio(int bbs, const std::string& to, const std::string& from, const std::vector<std::string>& lines) {
  std::vector<OutgoingRadio> box = LoadOutbox();
  for (const std::string& l : lines)
    if (!Text(l, kMaxRadioTextSize).empty()) box.push_back({bbs, {to, from, l}});
  MakeOwnFolder(kLeagueFolder);
  const std::string path = GameFilePath(kLeagueOutboxPath);
  ReplaceFileBytes(path, path + kReplaceSuffix, EncodeOutbox(box));
}

}  // namespace kt
