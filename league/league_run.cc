#include "league/league_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "gamedata/data_file.h"
#include "gamedata/file_names.h"
#include "gamedata/file_set.h"
#include "gamedata/folder_checks.h"
#include "gamedata/change_mark.h"
#include "gamedata/game_folder.h"
#include "gamedata/game_lock.h"
#include "gamedata/radio_file.h"
#include "gamedata/records.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "league/league_files.h"
#include "league/league_news.h"
#include "league/league_state.h"
#include "league/league_table.h"
#include "league/outbound.h"
#include "league/packet.h"
#include "sysop/json_writer.h"

namespace kt {

namespace {

constexpr size_t kMaxRadioBytes = 64 << 20;
constexpr size_t kKeptSentNews = 200;
// Packets set aside (applied, or refused) are kept this long for the sysop.
constexpr long long kKeptPacketDays = 30;

std::string Now(Clock& clock) { return DateText(clock.Today()) + " " + TimeText(clock.SecondsSinceMidnight()); }

// Seconds since 1970 by the clock: a send's sequence number is never below
// it, so a league folder lost or made anew still sends newer packets.
long long ClockSeconds(Clock& clock) {
  const Date d = clock.Today();
  const auto days = std::chrono::sys_days(std::chrono::year(d.year) / d.month / d.day).time_since_epoch().count();
  return static_cast<long long>(days) * 86400 + static_cast<long long>(clock.SecondsSinceMidnight());
}

void Log(LeagueIo& io, const std::string& line) {
  const std::string shown = WithoutControlBytes(line);
  io.out << shown << "\n";
  MakeOwnFolder(kLeagueFolder);
  AppendToFile(kLeagueFolder, kLeagueLogName, Now(io.clock) + " " + shown + kLineEnd);
}

std::string PacketName(int from, int to, long long sequence) {
  return "ktleague-" + std::to_string(from) + "-" + std::to_string(to) + "-" + std::to_string(sequence) + ".ktl";
}

// The addressee and sequence of a packet this program named; nullopt for
// any other name.
struct PacketFileName {
  int From = 0, To = 0;
  long long Sequence = 0;
};
std::optional<PacketFileName> ReadPacketName(const std::string& name) {
  PacketFileName n;
  char end = 0;
  if (std::sscanf(name.c_str(), "ktleague-%d-%d-%lld.kt%c", &n.From, &n.To, &n.Sequence, &end) != 4 || end != 'l' ||
      name != PacketName(n.From, n.To, n.Sequence))
    return std::nullopt;
  return n;
}

// A file of the inbound that may be a league packet: ours by name, or a
// copy the mailer renamed (binkd keeps the start of the name).
bool LeagueFile(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.starts_with("ktleague-") || lower.ends_with(".ktl");
}

std::string GameFolder() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// Where a packet for `to` goes: to the member, or to the hub when the
// settings name one.
const LeagueMember* NextHop(const LeagueConfig& config, int to) {
  if (config.Hub != 0 && config.Hub != to) return config.Member(config.Hub);
  return config.Member(to);
}

// Gives every packet waiting in league/ready/ to the mailer, oldest first;
// 1 when a node stayed busy (its packets wait for the next send).
int QueueReady(const LeagueConfig& config, LeagueIo& io) {
  std::vector<std::pair<PacketFileName, std::string>> ready;
  for (const std::string& name : RegularFiles(kLeagueReadyFolder))
    if (std::optional<PacketFileName> n = ReadPacketName(name)) ready.push_back({*n, name});
  std::stable_sort(ready.begin(), ready.end(), [](const auto& a, const auto& b) {
    return a.first.To != b.first.To ? a.first.To < b.first.To : a.first.Sequence < b.first.Sequence;
  });
  int status = kLeagueDone;
  std::vector<int> busy;
  const std::string queued = GameFolder() + "/" + kLeagueQueuedFolder + "/";
  for (const auto& [n, name] : ready) {
    const LeagueMember* hop = NextHop(config, n.To);
    if (!hop) {
      io.err << "KTLEAGUE: " << kLeagueReadyFolder << "/" << name << " is for BBS " << n.To
             << ", which is not a member; it stays there.\n";
      status = kLeagueRefused;
      continue;
    }
    if (std::find(busy.begin(), busy.end(), hop->Bbs) != busy.end()) continue;
    const bool done = WithNodeLock(config, hop->Address, io.busy_wait_seconds, [&](const OutboundFiles& node) {
      // Another KTLEAGUE may have queued it meanwhile.
      if (!ReadSmallFile(std::string(kLeagueReadyFolder) + "/" + name, kMaxPacketBytes)) return;
      AttachFile(config, node, queued + name);
      MoveFile(kLeagueReadyFolder, name, kLeagueQueuedFolder);
    });
    if (!done) {
      busy.push_back(hop->Bbs);
      io.err << "KTLEAGUE: the mailer is busy with " << hop->Address.Text() << "; the packets for BBS " << n.To
             << " wait in " << kLeagueReadyFolder << "/ for the next send.\n";
      status = kLeagueRefused;
    }
  }
  return status;
}

void MakeLeagueFolders() {
  for (const char* f : {kLeagueReadyFolder, kLeagueQueuedFolder, kLeagueDoneFolder, kLeagueBadFolder}) MakeOwnFolder(f);
}

// The universe's settings and standings, read under the action lock.
struct OwnGame {
  ConfigRecord Config;
  OwnStandings Standings;
  int Day = 0;
};
OwnGame ReadOwnGame(Clock& clock) {
  DataFile file;
  file.OpenExisting(GameFilePath(kDataFileName));
  OwnGame g;
  g.Config = CorrectConfig(DecodeConfig(file.ReadRecord(1)), Program::kGame);
  g.Standings = ReadOwnStandings(ReadOnlyFileRecords(file), g.Config);
  g.Day = DayNumber(g.Config.BaseYear(), clock.Today());
  return g;
}

// Scoped action lock of the caller's hold (nothing under KTMAINT's).
struct ActionLock {
  explicit ActionLock(LeagueIo& io) : io_(io) {
    if (io_.take_action) io_.take_action();
  }
  ~ActionLock() {
    if (io_.release_action) io_.release_action();
  }
  LeagueIo& io_;
};

}  // namespace

int LeagueSend(const LeagueConfig& config, LeagueIo& io) {
  MakeLeagueFolders();
  {
    ActionLock lock(io);
    // What a killed program left half put in place is finished first.
    SettleFileSet(".");
    const OwnGame game = ReadOwnGame(io.clock);
    LeagueState state = LoadLeagueState();
    const std::vector<OutgoingRadio> outbox = LoadOutbox();
    std::vector<std::string> notable = NotableHeadlines(ReadTextLines(GameFilePath(kNewsFileName)).value_or(
        std::vector<std::string>{}));
    std::vector<std::string> fresh;
    for (const std::string& n : notable)
      if (std::find(state.SentNews.begin(), state.SentNews.end(), n) == state.SentNews.end()) fresh.push_back(n);
    if (fresh.size() > kMaxPacketNews) fresh.erase(fresh.begin(), fresh.end() - kMaxPacketNews);
    const long long sequence = std::max(state.LastSent + 1, ClockSeconds(io.clock));
    FileSet set;
    for (const LeagueMember& m : config.Members) {
      Packet p;
      p.League = config.League, p.From = config.Bbs, p.Address = config.Address, p.Name = config.Name;
      p.To = m.Bbs, p.Sequence = sequence, p.Day = game.Day;
      p.Traders = game.Standings.Traders, p.Teams = game.Standings.Teams, p.News = fresh;
      for (const OutgoingRadio& r : outbox)
        if (r.Bbs == m.Bbs) p.Radio.push_back(r.Line);
      set.Write(std::string(kLeagueReadyFolder) + "/" + PacketName(config.Bbs, m.Bbs, sequence),
                EncodePacket(p, config.Secret));
    }
    for (const OutgoingRadio& r : outbox)
      if (!config.Member(r.Bbs))
        Log(io, "radio for " + r.Line.To + "@" + std::to_string(r.Bbs) + " dropped: BBS " + std::to_string(r.Bbs) +
                    " is not a member");
    state.LastSent = sequence;
    if (notable.size() > kKeptSentNews) notable.erase(notable.begin(), notable.end() - kKeptSentNews);
    state.SentNews = notable;
    set.Write(GameFilePath(kLeagueStatePath), EncodeLeagueState(state));
    set.Write(GameFilePath(kLeagueOutboxPath), "");
    set.Commit();
    Log(io, "sent packet " + std::to_string(sequence) + " (day " + std::to_string(game.Day) + ", " +
                std::to_string(game.Standings.Traders.size()) + " traders) to " +
                std::to_string(config.Members.size()) + " member(s)");
  }
  return QueueReady(config, io);
}

namespace {

struct Candidate {
  std::string File;
  kt::Packet Packet;
};

int SetAside(LeagueIo& io, const LeagueConfig& config, const std::string& name, const std::string& why) {
  const std::string moved = MoveFile(config.Inbound, name, kLeagueBadFolder);
  Log(io, "refused " + name + " (now " + kLeagueBadFolder + "/" + moved + "): " + why);
  return kLeagueRefused;
}

void Done(LeagueIo& io, const LeagueConfig& config, const std::string& name, const std::string& what) {
  const std::string moved = MoveFile(config.Inbound, name, kLeagueDoneFolder);
  Log(io, name + " (now " + kLeagueDoneFolder + "/" + moved + "): " + what);
}

// The living player whose alias is `alias` (case-blind, as shown: a
// one-word alias without its stored blank); 0 for none.
int TraderRecord(const DataFile& file, const ConfigRecord& config, const std::string& alias) {
  const std::string wanted = UpperCased(ShownName(alias));
  for (int r = 2; r <= config.LastPlayerRecord(); ++r) {
    const PlayerRecord p = DecodePlayer(file.ReadRecord(r));
    if (!p.IsFree() && !p.IsDead() && UpperCased(ShownName(p.Alias)) == wanted) return r;
  }
  return 0;
}

// Applies one packet: its radio lines to their addressees, its headlines to
// the newspaper, its standings to the league state, all as one file set.
std::string Apply(LeagueIo& io, LeagueState& state, const Packet& p) {
  DataFile file;
  file.OpenExisting(GameFilePath(kDataFileName));
  const ConfigRecord game = CorrectConfig(DecodeConfig(file.ReadRecord(1)), Program::kGame);
  FileSet set;
  int delivered = 0;
  std::vector<std::string> unknown;
  if (!p.Radio.empty()) {
    const std::string path = GameFilePath(kRadioFileName);
    std::string radio = ReadFileToRewrite(path, kMaxRadioBytes);
    radio.resize(radio.size() / kRadioRecordSize * kRadioRecordSize);
    const double sender = LeagueRadioSender(p.From);
    for (size_t i = 0; i < p.Radio.size();) {
      size_t end = i;
      while (end < p.Radio.size() && p.Radio[end].To == p.Radio[i].To && p.Radio[end].From == p.Radio[i].From) ++end;
      if (const int r = TraderRecord(file, game, p.Radio[i].To)) {
        std::vector<std::string> lines{PacketText("From " + p.Radio[i].From + "@" + std::to_string(p.From) + ":",
                                                  kMaxRadioTextSize)};
        for (size_t k = i; k < end; ++k) lines.push_back(p.Radio[k].Text);
        for (const std::string& line : lines) {
          const RadioBytes b = EncodeRadio(RadioMessage{1, static_cast<double>(r), sender, line});
          radio.append(b.begin(), b.end());
        }
        ++delivered;
      } else {
        unknown.push_back(p.Radio[i].To);
      }
      i = end;
    }
    if (delivered) set.Write(path, radio);
  }
  if (!p.News.empty()) {
    const std::string path = GameFilePath(kNewsFileName);
    std::string news = ReadFileToRewrite(path, kMaxRadioBytes);
    if (!news.empty() && !news.ends_with("\n")) news += kLineEnd;
    for (const std::string& line : LeagueNewsLines(p.Name, p.News)) news += line + kLineEnd;
    set.Write(path, news);
  }
  MemberStanding* m = state.Find(p.From);
  if (!m) {
    state.Members.push_back({});
    m = &state.Members.back();
  }
  *m = {p.From, p.Name, p.Sequence, p.Day, Now(io.clock), p.Traders, p.Teams};
  set.Write(GameFilePath(kLeagueStatePath), EncodeLeagueState(state));
  set.Commit();
  if (delivered && io.radio_arrived) io.radio_arrived();
  std::string what = "applied packet " + std::to_string(p.Sequence) + " of BBS " + std::to_string(p.From) + " (day " +
                     std::to_string(p.Day) + ", " + std::to_string(p.Traders.size()) + " traders, " +
                     std::to_string(delivered) + " radio message(s), " + std::to_string(p.News.size()) +
                     " headline(s))";
  for (const std::string& to : unknown) what += "; radio for " + to + " dropped: no such trader here";
  return what;
}

}  // namespace

int LeagueReceive(const LeagueConfig& config, LeagueIo& io) {
  MakeLeagueFolders();
  int status = kLeagueDone;
  bool forwarded = false;
  {
    ActionLock lock(io);
    SettleFileSet(".");
    LeagueState state = LoadLeagueState();
    std::vector<Candidate> candidates;
    for (const std::string& name : RegularFiles(config.Inbound)) {
      if (!LeagueFile(name)) continue;
      std::optional<std::string> bytes = ReadSmallFile(config.Inbound + "/" + name, kMaxPacketBytes);
      if (!bytes) {
        status = SetAside(io, config, name, "cannot be read, or larger than " + std::to_string(kMaxPacketBytes) + " bytes");
        continue;
      }
      std::string why;
      std::optional<Packet> p = ParsePacket(*bytes, config.Secret, why);
      const LeagueMember* from = p ? config.Member(p->From) : nullptr;
      if (!p) why = "not a valid packet: " + why;
      else if (p->League != config.League) why = "of the league \"" + p->League + "\", not \"" + config.League + "\"";
      else if (p->From == config.Bbs) why = "sent by this BBS itself";
      else if (!from) why = "from BBS " + std::to_string(p->From) + ", which is not a member";
      else if (!(from->Address == p->Address))
        why = "from " + p->Address.Text() + ", but member " + std::to_string(p->From) + " is " + from->Address.Text();
      else if (p->To != config.Bbs && !config.Member(p->To))
        why = "for BBS " + std::to_string(p->To) + ", which is not a member";
      else if (p->To != config.Bbs && config.Hub != 0)
        why = "for BBS " + std::to_string(p->To) + "; this BBS sends through a hub and forwards nothing";
      if (!why.empty()) {
        status = SetAside(io, config, name, why);
        continue;
      }
      if (p->To != config.Bbs) {
        // A hub's work: the packet goes on as it came, its author's signature with it.
        WriteNewFile(kLeagueReadyFolder, PacketName(p->From, p->To, p->Sequence), *bytes);
        Done(io, config, name, "forwarded to BBS " + std::to_string(p->To));
        forwarded = true;
        continue;
      }
      candidates.push_back({name, *p});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return a.Packet.From != b.Packet.From ? a.Packet.From < b.Packet.From : a.Packet.Sequence < b.Packet.Sequence;
    });
    for (const Candidate& c : candidates) {
      const MemberStanding* m = state.Find(c.Packet.From);
      const long long last = m ? m->Sequence : 0;
      if (c.Packet.Sequence < last) {
        status = SetAside(io, config, c.File,
                          "packet " + std::to_string(c.Packet.Sequence) + " is older than packet " +
                              std::to_string(last) + " of BBS " + std::to_string(c.Packet.From) + ", applied already");
      } else if (c.Packet.Sequence == last) {
        Done(io, config, c.File, "packet " + std::to_string(last) + " of BBS " + std::to_string(c.Packet.From) +
                                     " was applied already; nothing changed");
      } else {
        LeagueState next = state;
        const std::string what = Apply(io, next, c.Packet);
        state = next;
        Done(io, config, c.File, what);
      }
    }
  }
  if (forwarded && QueueReady(config, io) != kLeagueDone) status = kLeagueRefused;
  return status;
}

int LeagueStatus(const LeagueConfig& config, LeagueIo& io, bool json) {
  OwnGame game;
  LeagueState state;
  std::vector<OutgoingRadio> outbox;
  {
    ActionLock lock(io);
    game = ReadOwnGame(io.clock);
    state = LoadLeagueState();
    outbox = LoadOutbox();
  }
  const LeagueTable table = BuildLeagueTable(config, state, game.Standings);
  struct Waiting {
    std::string File, Where;
    int To = 0;
  };
  std::vector<Waiting> waiting;
  for (const char* folder : {kLeagueReadyFolder, kLeagueQueuedFolder})
    for (const std::string& name : RegularFiles(folder))
      if (std::optional<PacketFileName> n = ReadPacketName(name))
        waiting.push_back({name, folder == kLeagueReadyFolder ? "not yet given to the mailer" : "in the mailer's outbound",
                           n->To});
  if (json) {
    JsonWriter w(io.out);
    w.BeginObject();
    w.Field("league", config.League);
    w.Key("bbs");
    w.BeginObject();
    w.Field("number", static_cast<double>(config.Bbs));
    w.Field("name", config.Name);
    w.Field("address", config.Address.Text());
    w.Field("day", static_cast<double>(game.Day));
    w.Field("last_sent", static_cast<double>(state.LastSent));
    w.EndObject();
    w.Key("traders");
    w.BeginArray();
    for (const LeagueTraderRow& r : table.Traders) {
      w.BeginObject();
      w.Field("rank", static_cast<double>(r.Rank));
      w.Field("bbs", static_cast<double>(r.Bbs));
      w.Field("bbs_name", r.BbsName);
      w.Field("alias", r.Trader.Alias);
      w.Field("score", static_cast<double>(r.Trader.Score));
      w.Field("ports", static_cast<double>(r.Trader.Ports));
      w.Field("planets", static_cast<double>(r.Trader.Planets));
      w.Field("team", static_cast<double>(r.Trader.Team));
      w.EndObject();
    }
    w.EndArray();
    w.Key("teams");
    w.BeginArray();
    for (const LeagueTeamRow& r : table.Teams) {
      w.BeginObject();
      w.Field("rank", static_cast<double>(r.Rank));
      w.Field("bbs", static_cast<double>(r.Bbs));
      w.Field("bbs_name", r.BbsName);
      w.Field("team", static_cast<double>(r.Team.Number));
      w.Field("name", r.Team.Name);
      w.Field("score", static_cast<double>(r.Team.Score));
      w.EndObject();
    }
    w.EndArray();
    w.Key("members");
    w.BeginArray();
    for (const LeagueMember& m : config.Members) {
      w.BeginObject();
      w.Field("bbs", static_cast<double>(m.Bbs));
      w.Field("name", m.Name);
      w.Field("address", m.Address.Text());
      if (const MemberStanding* s = state.Find(m.Bbs)) {
        w.Key("last_packet");
        w.BeginObject();
        w.Field("sequence", static_cast<double>(s->Sequence));
        w.Field("day", static_cast<double>(s->Day));
        w.Field("applied", s->Received);
        w.EndObject();
      } else {
        w.Key("last_packet");
        w.Null();
      }
      w.EndObject();
    }
    w.EndArray();
    w.Key("queued");
    w.BeginObject();
    w.Key("packets");
    w.BeginArray();
    for (const Waiting& q : waiting) {
      w.BeginObject();
      w.Field("file", q.File);
      w.Field("to", static_cast<double>(q.To));
      w.Field("where", q.Where);
      w.EndObject();
    }
    w.EndArray();
    w.Key("radio");
    w.BeginArray();
    for (const OutgoingRadio& r : outbox) {
      w.BeginObject();
      w.Field("bbs", static_cast<double>(r.Bbs));
      w.Field("to", r.Line.To);
      w.Field("from", r.Line.From);
      w.Field("text", r.Line.Text);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndObject();
    io.out << "\n";
    return kLeagueDone;
  }
  io.out << "League " << config.League << ": BBS " << config.Bbs << " " << config.Name << " (" << config.Address.Text()
         << "), day " << game.Day << "\n\n";
  for (const std::string& line : LeagueTableLines(table)) io.out << line << "\n";
  io.out << "\nMembers' last packets:\n";
  for (const LeagueMember& m : config.Members) {
    io.out << "  " << RightField(3, std::to_string(m.Bbs)) << " " << PadField(24, m.Name) << " "
           << PadField(16, m.Address.Text()) << " ";
    if (const MemberStanding* s = state.Find(m.Bbs))
      io.out << "packet " << s->Sequence << ", day " << s->Day << ", applied " << s->Received << "\n";
    else
      io.out << "none yet\n";
  }
  io.out << "\nQueued:\n";
  for (const Waiting& q : waiting) io.out << "  " << q.File << " for BBS " << q.To << ", " << q.Where << "\n";
  io.out << "  " << outbox.size() << " radio line(s) for the next send\n";
  return kLeagueDone;
}

void UseCallersHold(LeagueIo& io, GameLock& lock) {
  io.take_action = [&lock] { lock.TakeAction(); };
  io.release_action = [&lock] { lock.ReleaseAction(); };
  io.radio_arrived = [&lock] {
    try {
      lock.Changes().Bump({kRadioChannel});
    } catch (const std::exception&) {
      // the messages are kept; each caller reads them at his next radio check
    }
  };
}

int RunKtLeague(int argc, char** argv, LeagueIo& io) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto bad = [&](const std::string& why) {
    io.err << "KTLEAGUE: " << why << "\n" << kLeagueUsage;
    return kLeagueBadArguments;
  };
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    io.out << kLeagueUsage;
    return kLeagueDone;
  }
  bool json = false;
  if (args.size() == 2 && args[0] == "status" && args[1] == "--json") json = true;
  else if (args.size() != 1 || (args[0] != "send" && args[0] != "receive" && args[0] != "status"))
    return bad(args.empty() ? "no command given" : "unknown command or option \"" + WithoutControlBytes(args[0]) + "\"");
  std::vector<std::string> faults;
  std::optional<LeagueConfig> config = LoadLeagueConfig(faults);
  if (!config) {
    for (const std::string& f : faults) io.err << "KTLEAGUE: " << kLeagueConfigName << " " << f << "\n";
    io.err << "KTLEAGUE: nothing was done.\n";
    return kLeagueRefused;
  }
  if (args[0] != "status")
    if (std::optional<std::string> refusal = UnwritableGameFiles("KTLEAGUE")) {
      io.err << "KTLEAGUE: " << *refusal << " Nothing was done.\n";
      return kLeagueRefused;
    }
  try {
    EntryRefusal why{};
    std::optional<GameLock> lock = GameLock::Enter(".", &why);
    if (!lock) {
      io.err << "KTLEAGUE: the game is taken by the maintenance run or a sysop's program; nothing was done. "
                "Run KTLEAGUE again later.\n";
      return kLeagueRefused;
    }
    UseCallersHold(io, *lock);
    if (args[0] == "send") return LeagueSend(*config, io);
    if (args[0] == "receive") return LeagueReceive(*config, io);
    return LeagueStatus(*config, io, json);
  } catch (const std::exception& e) {
    io.err << "KTLEAGUE: " << e.what() << "\n";
    return kLeagueRefused;
  }
}

namespace {

// Removes the packets of league/done and league/bad older than
// kKeptPacketDays by the clock.
void PruneSetAside(LeagueIo& io) {
  const long long before = ClockSeconds(io.clock) - kKeptPacketDays * 86400;
  for (const char* folder : {kLeagueDoneFolder, kLeagueBadFolder}) {
    const std::vector<std::string> names = RegularFiles(folder);
    if (names.empty()) continue;
    const kt::GameFolder dir(folder);
    int removed = 0;
    for (const std::string& name : names) {
      const std::optional<struct stat> st = dir.Stat(name);
      if (st && S_ISREG(st->st_mode) && st->st_mtime < before && RemoveFile(folder, name)) ++removed;
    }
    if (removed)
      Log(io, "removed " + std::to_string(removed) + " packet(s) older than " + std::to_string(kKeptPacketDays) +
                  " days from " + folder);
  }
}

}  // namespace

int NightlyLeague(LeagueIo& io) {
  if (!LeagueConfigExists()) return kLeagueDone;
  std::vector<std::string> faults;
  std::optional<LeagueConfig> config = LoadLeagueConfig(faults);
  if (!config) {
    for (const std::string& f : faults) io.err << "KTMAINT: " << kLeagueConfigName << " " << f << "\n";
    io.err << "KTMAINT: no league packets were sent or received.\n";
    return kLeagueRefused;
  }
  try {
    io.out << "\nLeague " << config->League << ": receiving and sending packets.\n";
    const int received = LeagueReceive(*config, io);
    const int sent = LeagueSend(*config, io);
    PruneSetAside(io);
    return received == kLeagueDone && sent == kLeagueDone ? kLeagueDone : kLeagueRefused;
  } catch (const std::exception& e) {
    io.err << "KTMAINT: league: " << e.what() << "\n";
    return kLeagueRefused;
  }
}

}  // namespace kt
