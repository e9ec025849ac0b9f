#include "league/league_state.h"

#include <charconv>

#include "gamedata/file_names.h"
#include "gamedata/text_file.h"
#include "league/league_files.h"

namespace kt {

namespace {

constexpr const char* kStateMagic = "KTLEAGUE-STATE 1";
constexpr size_t kMaxStateBytes = 64 << 20;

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

bool Number(const std::string& s, long long& v) {
  if (s.empty() || s.size() > 18) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && v >= 0;
}

template <typename Int>
bool Number(const std::string& s, Int& v) {
  long long w = 0;
  if (!Number(s, w) || w > 999'999'999) return false;
  v = static_cast<Int>(w);
  return true;
}

std::string Text(const std::string& s, size_t size) { return PacketText(s, size); }

// The league's own files are rewritten from what is read here: one that
// cannot be read throws rather than read as empty.
std::string Slurp(const char* path) { return ReadFileToRewrite(GameFilePath(path), kMaxStateBytes); }

}  // namespace

MemberStanding* LeagueState::Find(int bbs) {
  for (MemberStanding& m : Members)
    if (m.Bbs == bbs) return &m;
  return nullptr;
}
const MemberStanding* LeagueState::Find(int bbs) const { return const_cast<LeagueState*>(this)->Find(bbs); }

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
    line({"member", bbs, std::to_string(m.Sequence), std::to_string(m.Day), Text(m.Received, 19), Text(m.Name, 40)});
    for (const LeagueTrader& t : m.Traders)
      line({"trader", bbs, std::to_string(t.Score), std::to_string(t.Ports), std::to_string(t.Planets),
            std::to_string(t.Team), Text(t.Alias, kMaxAliasSize)});
    for (const LeagueTeam& t : m.Teams)
      line({"team", bbs, std::to_string(t.Number), std::to_string(t.Score), Text(t.Name, kMaxTeamNameSize)});
  }
  return b;
}

LeagueState DecodeLeagueState(const std::string& text) {
  LeagueState s;
  std::vector<std::string> lines = SplitTextLines(text);
  if (lines.empty() || lines[0] != kStateMagic) return s;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> f = Tabbed(lines[i]);
    int bbs = 0;
    if (f[0] == "sent" && f.size() == 2) {
      Number(f[1], s.LastSent);
    } else if (f[0] == "sentnews" && f.size() == 2) {
      s.SentNews.push_back(Text(f[1], kMaxNewsSize));
    } else if (f[0] == "member" && f.size() == 6 && Number(f[1], bbs) && !s.Find(bbs)) {
      MemberStanding m;
      m.Bbs = bbs;
      if (!Number(f[2], m.Sequence) || !Number(f[3], m.Day)) continue;
      m.Received = Text(f[4], 19), m.Name = Text(f[5], 40);
      s.Members.push_back(m);
    } else if (f[0] == "trader" && f.size() == 7 && Number(f[1], bbs) && s.Find(bbs)) {
      LeagueTrader t;
      if (!Number(f[2], t.Score) || !Number(f[3], t.Ports) || !Number(f[4], t.Planets) || !Number(f[5], t.Team))
        continue;
      t.Alias = Text(f[6], kMaxAliasSize);
      s.Find(bbs)->Traders.push_back(t);
    } else if (f[0] == "team" && f.size() == 5 && Number(f[1], bbs) && s.Find(bbs)) {
      LeagueTeam t;
      if (!Number(f[2], t.Number) || !Number(f[3], t.Score)) continue;
      t.Name = Text(f[4], kMaxTeamNameSize);
      s.Find(bbs)->Teams.push_back(t);
    }
  }
  return s;
}

LeagueState LoadLeagueState() { return DecodeLeagueState(Slurp(kLeagueStatePath)); }

std::string EncodeOutbox(const std::vector<OutgoingRadio>& lines) {
  std::string b;
  for (const OutgoingRadio& r : lines)
    b += std::to_string(r.Bbs) + "\t" + Text(r.Line.To, kMaxAliasSize) + "\t" + Text(r.Line.From, kMaxAliasSize) + "\t" +
         Text(r.Line.Text, kMaxRadioTextSize) + kLineEnd;
  return b;
}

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

void QueueLeagueRadio(int bbs, const std::string& to, const std::string& from, const std::vector<std::string>& lines) {
  std::vector<OutgoingRadio> box = LoadOutbox();
  for (const std::string& l : lines)
    if (!Text(l, kMaxRadioTextSize).empty()) box.push_back({bbs, {to, from, l}});
  MakeOwnFolder(kLeagueFolder);
  const std::string path = GameFilePath(kLeagueOutboxPath);
  ReplaceFileBytes(path, path + kReplaceSuffix, EncodeOutbox(box));
}

}  // namespace kt
