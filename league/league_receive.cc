// KTLEAGUE receive: every league packet of the mailer's inbound read and
// checked with no lock held, the run's radio lines, headlines and league
// state built beside the old files, and all of it put in place as one file
// set under the callers' action lock, once it is checked that nothing it was
// built from changed meanwhile.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "gamedata/data_file.h"
#include "gamedata/file_names.h"
#include "gamedata/file_set.h"
#include "gamedata/game_folder.h"
#include "gamedata/radio_file.h"
#include "gamedata/system_error.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "league/league_files.h"
#include "league/league_news.h"
#include "league/league_run.h"
#include "league/league_state.h"
#include "league/packet.h"
#include "league/run_support.h"

namespace kt {

namespace {

constexpr size_t kMaxRadioBytes = 64 << 20;

// A file of the inbound that may be a league packet: ours by name, or a
// copy the mailer renamed (binkd keeps the start of the name).
bool LeagueFile(const std::string& listed) {
  std::string lower = WithoutControlBytes(listed);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.starts_with("ktleague-") || lower.find(".ktl") != std::string::npos;
}

// Why an inbound entry is no file receive reads; nullopt for a plain file.
std::optional<std::string> NotAFileToRead(const FolderEntry& e) {
  const mode_t type = e.Stat.st_mode & S_IFMT;
  if (!IsPlainFileName(e.Name)) return "its name holds control characters";
  if (type == S_IFLNK) return "a link, not a file";
  if (type == S_IFIFO) return "a named pipe, not a file";
  if (type == S_IFDIR) return "a folder, not a file";
  if (type != S_IFREG) return "not a plain file";
  if (e.Stat.st_nlink > 1) return "a file with a second name (a hard link)";
  if (static_cast<size_t>(e.Stat.st_size) > kMaxPacketBytes)
    return "larger than " + std::to_string(kMaxPacketBytes) + " bytes";
  return std::nullopt;
}

// A packet of the inbound for this BBS, read and checked.
struct Arrival {
  std::string File;
  std::string Bytes;
  ino_t Inode = 0;
  kt::Packet Packet;
};

// What becomes of an arrival once the run is committed.
struct Verdict {
  bool Bad = false;  // set aside in league/bad (else league/done)
  std::string Text;  // for the log
};

// What the run reads of the game and the league, and builds from.
struct Inputs {
  std::optional<std::string> State;
  std::string Radio, News;
  std::vector<std::pair<int, std::string>> Traders;  // the living players
  bool operator==(const Inputs&) const = default;
};

// What the run writes.
struct Outcome {
  LeagueState State;
  bool StateChanged = false;
  std::optional<std::string> Radio, News;  // the new files, when they change
  int Messages = 0;                        // radio messages delivered
  std::vector<Verdict> Verdicts;           // one per arrival, in order
};

// What the run knows about the world: the settings, the clock's moment.
struct Run {
  const LeagueConfig& Config;
  long long Latest = 0;  // the highest sequence number this clock allows
  std::string Moment;    // "mm-dd-yyyy hh:mm:ss"
};

// The players' records as the data file holds them, read with no lock: a
// read that meets another node's commit half done is caught by the check
// at the commit.
std::string PlayerRecordsWithoutLock() {
  const GameFolder folder(".");
  ScopedFd in{folder.OpenExisting(folder.FindIgnoringCase(kDataFileName), O_RDONLY)};
  if (in.fd < 0) ThrowErrno("cannot open " + std::string(kDataFileName));
  auto read = [&](size_t size) {
    std::string bytes(size, '\0');
    const ssize_t got = ::pread(in.fd, bytes.data(), size, 0);
    if (got < 0) ThrowErrno("cannot read " + std::string(kDataFileName));
    bytes.resize(static_cast<size_t>(got));
    return bytes;
  };
  const ConfigRecord config = DecodeConfig(RecordImage(read(kRecordSize)).ReadRecord(1));
  return read(static_cast<size_t>(std::max(1, config.LastPlayerRecord())) * kRecordSize);
}

// What the run builds from. Under the action lock (`locked`) the players
// are read as every node reads them, what a killed node left settled first.
Inputs ReadInputs(bool locked) {
  Inputs in;
  in.State = ReadLeagueStateBytes();
  in.Radio = ReadFileToRewrite(GameFilePath(kRadioFileName), kMaxRadioBytes);
  in.News = ReadFileToRewrite(GameFilePath(kNewsFileName), kMaxRadioBytes);
  std::string players;
  if (locked) {
    DataFile file;
    file.OpenExisting(GameFilePath(kDataFileName));
    const ConfigRecord config = DecodeConfig(file.ReadRecord(1));
    players = file.ReadBytes(1, std::max(1, config.LastPlayerRecord()));
  } else {
    players = PlayerRecordsWithoutLock();
  }
  const RecordImage records(players);
  in.Traders = LivingTraders(records, CorrectConfig(DecodeConfig(records.ReadRecord(1)), Program::kGame));
  return in;
}

int TraderRecord(const Inputs& in, const std::string& alias) {
  const std::string wanted = UpperCased(ShownName(alias));
  for (const auto& [record, name] : in.Traders)
    if (name == wanted) return record;
  return 0;
}

// Applies packet `p` to `out`: its radio lines to their addressees, its
// headlines to the newspaper; its standings when it is the newest.
std::string Apply(const Run& run, const Inputs& in, const Packet& p, Outcome& out) {
  const std::string bbs_name = run.Config.BbsName(p.From);
  int delivered = 0;
  std::vector<std::string> unknown;
  const double sender = LeagueRadioSender(p.From);
  for (size_t i = 0; i < p.Radio.size();) {
    size_t end = i;
    while (end < p.Radio.size() && p.Radio[end].To == p.Radio[i].To && p.Radio[end].From == p.Radio[i].From) ++end;
    if (const int r = TraderRecord(in, p.Radio[i].To)) {
      if (!out.Radio) {
        out.Radio = in.Radio;
        out.Radio->resize(out.Radio->size() / kRadioRecordSize * kRadioRecordSize);
      }
      std::vector<std::string> lines{
          PacketText("From " + p.Radio[i].From + "@" + std::to_string(p.From) + ":", kMaxRadioTextSize)};
      for (size_t k = i; k < end; ++k) lines.push_back(p.Radio[k].Text);
      for (const std::string& line : lines) {
        const RadioBytes b = EncodeRadio(RadioMessage{1, static_cast<double>(r), sender, line});
        out.Radio->append(b.begin(), b.end());
      }
      ++delivered;
    } else {
      unknown.push_back(p.Radio[i].To);
    }
    i = end;
  }
  if (!p.News.empty()) {
    if (!out.News) out.News = in.News;
    if (!out.News->empty() && !out.News->ends_with("\n")) *out.News += kLineEnd;
    for (const std::string& line : LeagueNewsLines(bbs_name, p.News)) *out.News += line + kLineEnd;
  }
  MemberStanding* m = out.State.Find(p.From);
  if (!m) {
    out.State.Members.push_back({});
    m = &out.State.Members.back();
    m->Bbs = p.From;
  }
  // The standings are the newest packet's; a newest one beyond this clock's
  // reach came from a clock set wrong, and gives way.
  const bool newest = m->Applied.empty() || p.Sequence > m->Sequence || m->Sequence > run.Latest;
  if (newest) {
    m->Name = bbs_name, m->Sequence = p.Sequence, m->Day = p.Day, m->Received = run.Moment;
    m->Traders = p.Traders, m->Teams = p.Teams;
  }
  MarkApplied(*m, p.Sequence, run.Latest);
  out.StateChanged = true;
  out.Messages += delivered;
  std::string what = "applied packet " + std::to_string(p.Sequence) + " of BBS " + std::to_string(p.From) + " (day " +
                     std::to_string(p.Day) + ", " + std::to_string(p.Traders.size()) + " traders, " +
                     std::to_string(delivered) + " radio message(s), " + std::to_string(p.News.size()) +
                     " headline(s)" + (newest ? "" : ", older than the standings shown") + ")";
  for (const std::string& to : unknown) what += "; radio for " + to + " dropped: no such trader here";
  return what;
}

// Decides every arrival against the state and builds the files they change.
Outcome Decide(const Run& run, const Inputs& in, const LeagueState& state, const std::vector<Arrival>& arrivals) {
  Outcome out;
  out.State = state;
  for (const Arrival& a : arrivals) {
    const Packet& p = a.Packet;
    const std::string which = "packet " + std::to_string(p.Sequence) + " of BBS " + std::to_string(p.From);
    switch (HistoryOf(out.State.Find(p.From), p.Sequence)) {
      case PacketHistory::kAppliedBefore:
        out.Verdicts.push_back({false, which + " was applied already; nothing changed"});
        break;
      case PacketHistory::kTooOld:
        out.Verdicts.push_back({true, which + " is older than the " + std::to_string(kRememberedSeconds / 86400) +
                                          " days of packets this BBS remembers; it cannot be told from one "
                                          "applied before"});
        break;
      case PacketHistory::kNew:
        out.Verdicts.push_back({false, Apply(run, in, p, out)});
        break;
    }
  }
  return out;
}

// The run's files written beside the old ones, to be put in place together.
std::unique_ptr<FileSet> Build(const Outcome& out) {
  auto set = std::make_unique<FileSet>(".");
  if (out.Radio) set->Write(GameFilePath(kRadioFileName), *out.Radio);
  if (out.News) set->Write(GameFilePath(kNewsFileName), *out.News);
  if (out.StateChanged) set->Write(GameFilePath(kLeagueStatePath), EncodeLeagueState(out.State));
  return set;
}

// Where an inbound file went, for the log: " (now league/done/NAME)".
std::string Whereabouts(const std::optional<std::string>& moved, const std::string& folder, int error) {
  if (moved) return " (now " + folder + "/" + *moved + ")";
  if (error == ENOENT) return " (gone from the inbound meanwhile)";
  return std::string(" (left in the inbound, which it cannot be moved from: ") + std::strerror(error) +
         "; it is passed over from now on)";
}

UnmovableEntry Unmovable(const std::string& name, const struct stat& st) {
  return {name, static_cast<unsigned long long>(st.st_ino), std::max<long long>(0, st.st_mtime)};
}

}  // namespace

int LeagueReceive(const LeagueConfig& config, LeagueIo& io) {
  LeagueRunLock run_lock;
  LeagueLog log(io);
  SettleLeftBehind(io);
  Run run{config, ClockSeconds(io.clock) + kSequenceLeadSeconds, Now(io.clock)};
  // A state that cannot be read whole stops the run before anything moves.
  Inputs before = ReadInputs(false);
  LeagueState state = LeagueStateOf(before.State);

  int status = kLeagueDone;
  bool forwarded = false;
  const GameFolder bad(kLeagueBadFolder), done(kLeagueDoneFolder);
  const GameFolder inbound = [&] {
    try {
      return GameFolder(config.Inbound);
    } catch (const std::system_error& e) {
      throw std::system_error(e.code(), "cannot open the mailer's inbound " + config.Inbound);
    }
  }();
  std::vector<UnmovableEntry> unmovable;
  // An entry that cannot be set aside is told once, and passed over while it stays.
  auto set_aside = [&](const FolderEntry& e, const GameFolder& to, const std::string& why, ReadContents read) {
    const std::optional<std::string> moved = MoveEntry(inbound, e.Name, to, read);
    const int error = errno;
    const std::string refused = &to == &bad ? "refused " : "";
    if (!moved && error != ENOENT) unmovable.push_back(Unmovable(e.Name, e.Stat));
    log.Add(refused + ShownFileName(e.Name) + Whereabouts(moved, to.path(), error) + ": " + why);
  };

  std::vector<Arrival> arrivals;
  for (const FolderEntry& e : FolderEntries(inbound.path())) {
    if (!LeagueFile(e.Name)) continue;
    if (std::find(state.Unmovable.begin(), state.Unmovable.end(), Unmovable(e.Name, e.Stat)) !=
        state.Unmovable.end()) {
      unmovable.push_back(Unmovable(e.Name, e.Stat));
      continue;
    }
    if (std::optional<std::string> why = NotAFileToRead(e)) {
      status = kLeagueRefused;
      set_aside(e, bad, *why, {});
      continue;
    }
    std::optional<std::string> bytes = ReadSmallFile(config.Inbound + "/" + e.Name, kMaxPacketBytes);
    if (!bytes) {
      status = kLeagueRefused;
      set_aside(e, bad, "cannot be read", {});
      continue;
    }
    const ReadContents read{&*bytes, e.Stat.st_ino};
    std::string why;
    std::optional<Packet> p = ParsePacket(*bytes, [&](int bbs) { return config.KeyOf(bbs); }, why);
    const LeagueMember* from = p ? config.Member(p->From) : nullptr;
    if (!p) why = "not a valid packet: " + why;
    else if (p->League != config.League) why = "of the league \"" + p->League + "\", not \"" + config.League + "\"";
    else if (p->From == config.Bbs) why = "sent by this BBS itself";
    else if (!(from->Address == p->Address))
      why = "from " + p->Address.Text() + ", but member " + std::to_string(p->From) + " is " + from->Address.Text();
    else if (p->To != config.Bbs && !config.Member(p->To))
      why = "for BBS " + std::to_string(p->To) + ", which is not a member";
    else if (p->To != config.Bbs && config.Hub != 0)
      why = "for BBS " + std::to_string(p->To) + "; this BBS sends through a hub and forwards nothing";
    else if (p->Sequence > run.Latest)
      why = "packet " + std::to_string(p->Sequence) + " of BBS " + std::to_string(p->From) +
            " is numbered more than a day ahead of this BBS's clock; nothing of it was applied";
    if (!why.empty()) {
      status = kLeagueRefused;
      set_aside(e, bad, why, read);
      continue;
    }
    if (p->To != config.Bbs) {
      // A hub's work: the packet goes on as it came, its author's signature with it.
      WriteNewFile(kLeagueReadyFolder, PacketName(p->From, p->To, p->Sequence), *bytes);
      set_aside(e, done, "forwarded to BBS " + std::to_string(p->To), read);
      forwarded = true;
      continue;
    }
    arrivals.push_back({e.Name, std::move(*bytes), e.Stat.st_ino, std::move(*p)});
  }
  // Packets of one author are applied oldest first.
  std::stable_sort(arrivals.begin(), arrivals.end(), [](const Arrival& a, const Arrival& b) {
    return a.Packet.From != b.Packet.From ? a.Packet.From < b.Packet.From : a.Packet.Sequence < b.Packet.Sequence;
  });

  Outcome out = Decide(run, before, state, arrivals);
  if (unmovable != state.Unmovable) out.State.Unmovable = unmovable, out.StateChanged = true;
  if (out.StateChanged || out.Radio || out.News) {
    std::unique_ptr<FileSet> set = Build(out);
    ActionScope lock(io);
    const Inputs now = ReadInputs(true);
    if (!(now == before)) {
      // A caller's radio message or headline came meanwhile: the same
      // packets, built again from the files as they are now.
      set.reset();
      Outcome again = Decide(run, now, LeagueStateOf(now.State), arrivals);
      again.State.Unmovable = out.State.Unmovable;
      again.StateChanged = true;
      out = std::move(again);
      set = Build(out);
    }
    set->Commit();
    if (out.Messages && io.radio_arrived) io.radio_arrived();
  }

  // Each packet goes where it belongs, and the log tells what was done.
  std::vector<UnmovableEntry> stuck;
  for (size_t i = 0; i < arrivals.size(); ++i) {
    const Arrival& a = arrivals[i];
    const Verdict& v = out.Verdicts[i];
    const std::string refused = v.Bad ? "refused " : "";
    if (v.Bad) status = kLeagueRefused;
    const GameFolder& to = v.Bad ? bad : done;
    const std::optional<std::string> moved = MoveEntry(inbound, a.File, to, {&a.Bytes, a.Inode});
    const int error = errno;
    if (!moved && error != ENOENT) stuck.push_back({a.File, a.Inode, 0});
    log.Add(refused + a.File + Whereabouts(moved, to.path(), error) + ": " + v.Text);
  }
  if (!stuck.empty()) {
    // Passed over from now on, while each stays the same file.
    for (const UnmovableEntry& u : stuck)
      if (const std::optional<struct stat> st = inbound.Stat(u.Name); st && st->st_ino == u.Inode)
        out.State.Unmovable.push_back(Unmovable(u.Name, *st));
    FileSet set(".");
    set.Write(GameFilePath(kLeagueStatePath), EncodeLeagueState(out.State));
    ActionScope lock(io);
    set.Commit();
  }
  bad.Sync();
  done.Sync();
  inbound.Sync();
  log.Flush();
  if (forwarded && QueueReady(config, io) != kLeagueDone) status = kLeagueRefused;
  return status;
}

}  // namespace kt
