// KTLEAGUE send: today's packet for every member, signed with this BBS's
// key, built with no lock held and put in place with the new state and the
// emptied outbox as one file set under the callers' action lock; then every
// packet waiting in league/ready/ is given to the mailer.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "gamedata/file_names.h"
#include "gamedata/file_set.h"
#include "gamedata/folder_checks.h"
#include "gamedata/game_folder.h"
#include "gamedata/text_file.h"
#include "league/league_files.h"
#include "league/league_news.h"
#include "league/league_run.h"
#include "league/league_state.h"
#include "league/league_table.h"
#include "league/outbound.h"
#include "league/packet.h"
#include "league/run_support.h"

namespace kt {

namespace {

constexpr size_t kKeptSentNews = 200;

// What a send builds from, besides the universe: checked unchanged at its commit.
struct Inputs {
  std::optional<std::string> State;
  std::string Outbox;
  bool operator==(const Inputs&) const = default;
};

Inputs ReadInputs() { return {ReadLeagueStateBytes(), ReadFileToRewrite(GameFilePath(kLeagueOutboxPath), 64 << 20)}; }

// What a send writes, and tells.
struct Sending {
  std::unique_ptr<FileSet> Set;
  long long Sequence = 0;
  std::vector<std::string> Dropped;  // radio lines for BBSes that are not members
};

Sending Build(const LeagueConfig& config, Clock& clock, const SigningKey& key, const Inputs& in,
              const GameImage& game, const OwnStandings& standings) {
  Sending s;
  LeagueState state = LeagueStateOf(in.State);
  const std::vector<OutgoingRadio> outbox = DecodeOutbox(in.Outbox);
  std::vector<std::string> notable =
      NotableHeadlines(ReadTextLines(GameFilePath(kNewsFileName)).value_or(std::vector<std::string>{}));
  std::vector<std::string> fresh;
  for (const std::string& n : notable)
    if (std::find(state.SentNews.begin(), state.SentNews.end(), n) == state.SentNews.end()) fresh.push_back(n);
  if (fresh.size() > kMaxPacketNews) fresh.erase(fresh.begin(), fresh.end() - kMaxPacketNews);
  s.Sequence = std::max(state.LastSent + 1, ClockSeconds(clock));
  s.Set = std::make_unique<FileSet>(".");
  for (const LeagueMember& m : config.Members) {
    Packet p;
    p.League = config.League, p.From = config.Bbs, p.Address = config.Address;
    p.To = m.Bbs, p.Sequence = s.Sequence, p.Day = game.Day;
    p.Traders = standings.Traders, p.Teams = standings.Teams, p.News = fresh;
    for (const OutgoingRadio& r : outbox)
      if (r.Bbs == m.Bbs) p.Radio.push_back(r.Line);
    s.Set->Write(std::string(kLeagueReadyFolder) + "/" + PacketName(config.Bbs, m.Bbs, s.Sequence), EncodePacket(p, key));
  }
  for (const OutgoingRadio& r : outbox)
    if (!config.Member(r.Bbs))
      s.Dropped.push_back("radio for " + r.Line.To + "@" + std::to_string(r.Bbs) + " dropped: BBS " +
                          std::to_string(r.Bbs) + " is not a member");
  state.LastSent = s.Sequence;
  if (notable.size() > kKeptSentNews) notable.erase(notable.begin(), notable.end() - kKeptSentNews);
  state.SentNews = notable;
  s.Set->Write(GameFilePath(kLeagueStatePath), EncodeLeagueState(state));
  s.Set->Write(GameFilePath(kLeagueOutboxPath), "");
  return s;
}

}  // namespace

int LeagueSend(const LeagueConfig& config, LeagueIo& io) {
  LeagueRunLock run_lock;
  LeagueLog log(io);
  const SigningKey key = LoadLeagueKey();
  SettleLeftBehind(io);
  const GameImage game = ReadGameImage(io);
  const OwnStandings standings = ReadOwnStandings(game.Records, game.Config);
  const Inputs before = ReadInputs();
  Sending s = Build(config, io.clock, key, before, game, standings);
  {
    ActionScope lock(io);
    const Inputs now = ReadInputs();
    if (!(now == before)) {
      // A caller queued a radio line meanwhile: it goes in this send.
      s.Set.reset();
      s = Build(config, io.clock, key, now, game, standings);
    }
    s.Set->Commit();
  }
  for (const std::string& line : s.Dropped) log.Add(line);
  log.Add("sent packet " + std::to_string(s.Sequence) + " (day " + std::to_string(game.Day) + ", " +
          std::to_string(standings.Traders.size()) + " traders) to " + std::to_string(config.Members.size()) +
          " member(s)");
  log.Flush();
  return QueueReady(config, io);
}

int QueueReady(const LeagueConfig& config, LeagueIo& io) {
  // The packets waiting, and those given to the mailer before, by the
  // member whose node they go to.
  struct Hop {
    std::vector<std::pair<PacketFileName, std::string>> Ready;
    std::vector<std::string> Queued;
  };
  std::map<int, Hop> by_hop;
  int status = kLeagueDone;
  for (const char* folder : {kLeagueReadyFolder, kLeagueQueuedFolder}) {
    for (const std::string& name : RegularFiles(folder)) {
      const std::optional<PacketFileName> n = ReadPacketName(name);
      if (!n) continue;
      const LeagueMember* hop = NextHop(config, n->To);
      if (hop && folder == kLeagueReadyFolder) {
        by_hop[hop->Bbs].Ready.push_back({*n, name});
      } else if (hop) {
        by_hop[hop->Bbs].Queued.push_back(name);
      } else if (folder == kLeagueReadyFolder) {
        io.err << "KTLEAGUE: " << kLeagueReadyFolder << "/" << name << " is for BBS " << n->To
               << ", which is not a member; it stays there.\n";
        status = kLeagueRefused;
      }
    }
  }
  LeagueLog log(io);
  const GameFolder ready(kLeagueReadyFolder), queued(kLeagueQueuedFolder);
  const std::string queued_path = CurrentFolder() + "/" + kLeagueQueuedFolder + "/";
  for (auto& [bbs, hop] : by_hop) {
    std::stable_sort(hop.Ready.begin(), hop.Ready.end(), [](const auto& a, const auto& b) {
      return a.first.To != b.first.To ? a.first.To < b.first.To : a.first.Sequence < b.first.Sequence;
    });
    const LeagueMember* member = config.Member(bbs);
    const bool done = WithNodeLock(config, member->Address, io.busy_wait_seconds, [&](const OutboundFiles& node) {
      // A packet given to the mailer whose line the attach list lost (the
      // machine stopped before it was on disk) is named again; the rest go
      // in one write, before they move to where their lines name them.
      const std::vector<std::string> listed = AttachedPaths(node);
      std::vector<std::string> paths;
      for (const std::string& name : hop.Queued)
        if (std::find(listed.begin(), listed.end(), queued_path + name) == listed.end()) {
          paths.push_back(queued_path + name);
          log.Add(std::string(kLeagueQueuedFolder) + "/" + name + " was in no attach list of " +
                  member->Address.Text() + "; it is named there again");
        }
      for (const auto& [n, name] : hop.Ready) paths.push_back(queued_path + name);
      AttachFiles(config, node, paths);
      for (const auto& [n, name] : hop.Ready) MoveInto(ready, name, queued);
    });
    if (!done && !hop.Ready.empty()) {
      io.err << "KTLEAGUE: the mailer is busy with " << member->Address.Text() << "; " << hop.Ready.size()
             << " packet(s) wait in " << kLeagueReadyFolder << "/ for the next send.\n";
      status = kLeagueRefused;
    }
  }
  queued.Sync();
  ready.Sync();
  return status;
}

}  // namespace kt
