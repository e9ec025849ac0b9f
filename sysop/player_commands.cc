// KTSYSOP players, player, set, delete and revive.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "game/combat/ship_death.h"
#include "game/play/new_ship.h"
#include "game/teams/scoreboard.h"
#include "gamedata/data_file.h"
#include "gamedata/data_file_check.h"
#include "gamedata/fields.h"
#include "gamedata/file_names.h"
#include "gamedata/file_set.h"
#include "gamedata/game_lock.h"
#include "gamedata/records.h"
#include "gamedata/text.h"
#include "maint/delete_player.h"
#include "maint/maint.h"
#include "maint/universe_image.h"
#include "sysop/commands.h"
#include "sysop/game_view.h"
#include "sysop/json_writer.h"
#include "sysop/player_fields.h"
#include "sysop/players_view.h"
#include "sysop/text_table.h"

namespace kt {

namespace {

// A team left with no members is free: its name, captain and password go
// with its last member, as a new team starts from nothing.
void ClearTeamIfEmpty(Record& sector_record) {
  // The record is changed in place; the caller writes it back.
  if (DecodeTeam(sector_record).IsFree()) EncodeTeam(TeamRecord{}, sector_record);
}

// Player `r` leaves his team (his slot cleared, the team freed when he was
// its last member); the team's sector record is written. His own record is
// the caller's to change.
void LeaveTeam(DataFile& file, const ConfigRecord& c, int r, double team) {
  // Nothing is done unless the team is a whole number from 1 to kTeamCount that also has a sector
  // record. Team 0 (no team) and 2.5 both return at once.
  if (!(team >= 1 && team <= team_field::kTeamCount && team == std::floor(team) && team <= c.Sectors())) return;
  const int n = c.SectorRecord(static_cast<int>(team));
  Record rec = file.ReadRecord(n);
  // Every slot naming `r` is cleared, not just the first one found.
  for (int slot = 1; slot <= team_field::kMemberSlots; ++slot)
    if (GetNumber(rec, team_field::MemberSlot(slot)) == r) SetNumber(rec, team_field::MemberSlot(slot), 0);
  ClearTeamIfEmpty(rec);
  file.WriteRecord(n, rec);
}

// The data file opened for a writing command (its journal settled); nullopt
// after the error line when it is damaged.
std::optional<DataFile> OpenForWriting(SysopIo& io) {
  // Opening settles the journal. CheckDataFile returns a description of the damage, and that text
  // becomes the error line.
  DataFile file;
  file.OpenExisting(kDataFileName);
  if (std::optional<std::string> damage = CheckDataFile(file)) {
    io.err << "KTSYSOP: " << *damage << "\n";
    return std::nullopt;
  }
  return file;
}

// A command's player argument checked against the game as read; nullopt
// after the one-line error.
std::optional<int> PlayerArgument(SysopIo& io, const GameSnapshot& game, const std::string& which) {
  std::string error;
  // FindPlayer resolves a record number or an alias against the snapshot and fills `error` when it
  // cannot.
  std::optional<int> r = FindPlayer(game, game.Stored(), which, error);
  if (!r) BadUsage(io, error);
  return r;
}

// A text is refused when it is empty, longer than 40 characters, not wholly consumed by strtod, or
// not finite. The character filter then refuses texts strtod would take, such as hex and "inf",
// and also a leading blank, because strtod skips it but ' ' fails the filter. For example, "1e3"
// gives 1000, while " 5" and "0x10" give nullopt.
std::optional<double> NumberArgument(const std::string& text) {
  if (text.empty() || text.size() > 40) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  for (char c : text)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
      return std::nullopt;  // no hex, no "inf"
  return v;
}

}  // namespace

// The only option is --json, and any other argument is bad usage. The game is only read, and no
// lock is taken.
int PlayersCommand(const Args& args, SysopIo& io) {
  bool json = false;
  for (const std::string& a : args) {
    if (a == "--json") json = true;
    else return BadUsage(io, "players takes only --json, not \"" + a + "\"");
  }
  std::optional<GameSnapshot> game = ReadGame(io);
  if (!game) return kSysopBadUsage;
  const std::vector<PlayerRow> rows = PlayerRows(*game, game->Stored(), io.clock);
  // The JSON output is one array with an object per row, followed by a newline.
  if (json) {
    JsonWriter w(io.out);
    w.BeginArray();
    for (const PlayerRow& row : rows) WritePlayerJson(w, row);
    w.EndArray();
    io.out << "\n";
    return kSysopOk;
  }
  using Align = TextTable::Align;
  TextTable table;
  // There are fifteen headings, and each Row below must give fifteen cells in the same order.
  for (const auto& [heading, align] :
       std::initializer_list<std::pair<const char*, Align>>{{"Rank", Align::kRight},
                                                            {"Rec", Align::kRight},
                                                            {"Alias", Align::kLeft},
                                                            {"Caller", Align::kLeft},
                                                            {"Sector", Align::kRight},
                                                            {"Turns", Align::kRight},
                                                            {"Credits", Align::kRight},
                                                            {"Fighters", Align::kRight},
                                                            {"Shields", Align::kRight},
                                                            {"Ports", Align::kRight},
                                                            {"Planets", Align::kRight},
                                                            {"Team", Align::kRight},
                                                            {"Last call", Align::kLeft},
                                                            {"State", Align::kLeft},
                                                            {"Score", Align::kRight}})
    table.Column(heading, align);
  // The rank is the row's 1-based position in the order PlayerRows returns.
  int rank = 0;
  for (const PlayerRow& row : rows)
    table.Row({std::to_string(++rank), std::to_string(row.Record), Shown(ShownName(row.P.Alias)), Shown(row.Caller),
               ValueText(row.P.Sector), ValueText(row.P.TurnsLeft), ValueText(row.P.Credits),
               ValueText(row.P.Fighters), ValueText(row.P.Shields), ValueText(row.P.PortsOwned),
               std::to_string(row.Planets), ValueText(row.P.Team), row.LastCall,
               Shown(ShortState(row.P.KilledBy, row.Record)), ValueText(row.Score)});
  table.Print(io.out);
  return kSysopOk;
}

// The command only reads the game. It prints a summary from PlayerRowOf and then every player
// field with its raw stored value.
int PlayerCommand(const Args& args, SysopIo& io) {
  if (args.size() != 1) return BadUsage(io, "player takes one record number or alias: KTSYSOP player N|ALIAS");
  std::optional<GameSnapshot> game = ReadGame(io);
  if (!game) return kSysopBadUsage;
  std::optional<int> r = PlayerArgument(io, *game, args[0]);
  if (!r) return kSysopBadUsage;
  const ConfigRecord& c = game->Stored();
  const Record rec = game->ReadRecord(*r);
  const PlayerRow row = PlayerRowOf(*game, c, io.clock, *r);
  io.out << "Player record " << *r << " (record " << *r << " of " << kDataFileName << ")\n";
  io.out << "  alias            " << Shown(ShownName(row.P.Alias)) << "\n";
  io.out << "  caller           " << (row.Caller.empty() ? "(no line in ktname.dat)" : Shown(row.Caller)) << "\n";
  io.out << "  state            " << row.State << "\n";
  io.out << "  last call        " << row.LastCall << "\n";
  io.out << "  planets owned    " << row.Planets << "\n";
  io.out << "  score now        " << ValueText(row.Score) << " (rank " << row.Rank << " on the scoreboard)\n";
  io.out << "Fields:\n";
  TextTable fields;
  fields.Column("name", TextTable::Align::kLeft);
  fields.Column("bytes", TextTable::Align::kLeft);
  fields.Column("value", TextTable::Align::kRight);
  fields.Column(" meaning", TextTable::Align::kLeft);
  for (const PlayerField& f : PlayerFields()) {
    const double v = GetNumber(rec, f.Offset);
    std::string meaning = std::string(" ") + f.Meaning;
    // A value outside the field's range is still shown, with the fault noted in brackets.
    if (std::optional<std::string> why = FieldValueFault(f.Range, v, c)) meaning += "  [value " + *why + "]";
    // Each field spans four bytes from its offset; for example, offset 8 shows as "8-11".
    fields.Row({f.Name, std::to_string(f.Offset) + "-" + std::to_string(f.Offset + 3), ValueText(v), meaning});
  }
  fields.Print(io.out, "  ");
  return kSysopOk;
}

namespace {

// What a value of `field` means for player `p` beyond the field's range:
// a living ship is in a sector of the universe and a dead one in none,
// life and death go through the game's own rules, a team exists and has
// room. nullopt when the value may be set.
std::optional<std::string> SetRefusal(const PlayerField& field, double value, const PlayerRecord& p, int r,
                                      DataFile& data, const ConfigRecord& c) {
  const std::string sectors = "1 to " + std::to_string(c.Sectors());
  if (field.Offset == player_field::kSector) {
    // A dead ship can only be in sector 0, and a living one never is.
    if (p.IsDead() && value != 0) return "player " + std::to_string(r) + " is dead: his ship is in sector 0 (revive gives him a new one)";
    if (!p.IsDead() && value == 0) return "sector 0 is for a dead ship; a living ship is in a sector " + sectors;
  }
  if (field.Offset == player_field::kKilledBy) {
    // Clearing killed-by does not revive a player; that is left to revive.
    if (p.IsDead() && value == 0) return "killed-by 0 brings no ship back: KTSYSOP revive " + std::to_string(r) + " gives him a new one";
    // For a dead player, changing killed-by to another nonzero value is allowed as it stands.
    if (p.IsDead() && value != p.KilledBy) return std::nullopt;
  }
  // A team of 0 (leaving the team) is never refused here.
  if (field.Offset == player_field::kTeam && value != 0) {
    if (p.IsDead()) return "player " + std::to_string(r) + " is dead; a dead player is in no team";
    // A team above the sector count has no sector record to hold it.
    if (value > c.Sectors()) return "team " + ValueText(value) + " does not exist";
    const TeamRecord t = DecodeTeam(data.ReadRecord(c.SectorRecord(static_cast<int>(value))));
    // Keeping the same team needs no free slot. Joining another team needs a team that is not free
    // and has at least one empty slot.
    if (value != p.Team) {
      if (t.IsFree()) return "team " + ValueText(value) + " does not exist";
      bool room = false;
      for (double m : t.Members) room = room || m == 0;
      if (!room) return "team " + ValueText(value) + " has four members already";
    }
  }
  return std::nullopt;
}

}  // namespace

// The arguments are checked before the game is read, and the player is first resolved against an
// unlocked snapshot.
int SetCommand(const Args& args, SysopIo& io) {
  if (args.size() != 3) return BadUsage(io, "set takes a player, a field and a value: KTSYSOP set N FIELD VALUE");
  const PlayerField* field = FindPlayerField(args[1]);
  if (!field) return BadUsage(io, "no player field is named \"" + Shown(args[1]) + "\" (KTSYSOP player N lists them)");
  if (!field->Settable) return BadUsage(io, std::string(field->Name) + " is not set by hand (delete frees a record)");
  std::optional<double> value = NumberArgument(args[2]);
  if (!value) return BadUsage(io, "\"" + Shown(args[2]) + "\" is not a number");
  std::optional<GameSnapshot> game = ReadGame(io);
  if (!game) return kSysopBadUsage;
  std::optional<int> r = PlayerArgument(io, *game, args[0]);
  if (!r) return kSysopBadUsage;
  if (std::optional<std::string> why = FieldValueFault(field->Range, *value, game->Stored(), true))
    return BadUsage(io, std::string(field->Name) + " " + ValueText(*value) + " " + *why);

  // Once the lock is held, the record and config are read again from the file, because the
  // snapshot may have changed before the lock was taken.
  std::optional<GameLock> lock = TakeGameForWriting(io);
  if (!lock) return kSysopFound;
  std::optional<DataFile> file = OpenForWriting(io);
  if (!file) return kSysopFound;
  Record rec = file->ReadRecord(*r);
  const PlayerRecord p = DecodePlayer(rec);
  if (p.IsFree()) return BadUsage(io, "player record " + std::to_string(*r) + " is free");
  const ConfigRecord config = DecodeConfig(file->ReadRecord(1));
  if (std::optional<std::string> why = SetRefusal(*field, *value, p, *r, *file, config))
    return BadUsage(io, std::string(field->Name) + " " + ValueText(*value) + ": " + *why);
  const double before = GetNumber(rec, field->Offset);
  std::string also;
  {
    RecordTransaction change(*file);
    // Only a living player given a nonzero killer dies. A living player given 0 takes the plain
    // path below, and a dead player gets here only with a value SetRefusal allowed.
    if (field->Offset == player_field::kKilledBy && !p.IsDead() && *value != 0) {
      // A living ship dies as in the game: sector 0, ports and fighters
      // handed on, the team left (and freed when he was its last member).
      const ShipDeath death = RecordShipDeath(*file, config, *r, *r);
      // The death rewrote his record, so it is read again before the killer is set.
      rec = file->ReadRecord(*r);
      SetNumber(rec, player_field::kKilledBy, *value);
      // The team from before the death is used, since that is the team whose slot names him.
      LeaveTeam(*file, config, *r, p.Team);
      also = " (his ship is destroyed: sector 0, " + std::to_string(death.Ports) +
             " port(s) to nobody, fighters in space to the Mercenaries, no team)";
    } else if (field->Offset == player_field::kTeam && *value != p.Team) {
      // The old slot is left first. The first empty slot of the new team is then taken, and
      // SetRefusal has already made sure one exists.
      LeaveTeam(*file, config, *r, p.Team);
      if (*value != 0) {
        const int n = config.SectorRecord(static_cast<int>(*value));
        Record team = file->ReadRecord(n);
        for (int slot = 1; slot <= team_field::kMemberSlots; ++slot)
          if (GetNumber(team, team_field::MemberSlot(slot)) == 0) {
            SetNumber(team, team_field::MemberSlot(slot), *r);
            break;
          }
        file->WriteRecord(n, team);
      }
      SetNumber(rec, field->Offset, *value);
    } else {
      SetNumber(rec, field->Offset, *value);
    }
    // Every write in this command, including LeaveTeam's, is committed as one transaction.
    file->WriteRecord(*r, rec);
    change.Commit();
  }
  // The new value is read back from the record that was written, so the output shows what was
  // stored.
  const double after = GetNumber(rec, field->Offset);
  io.out << "Player " << *r << " " << Shown(ShownName(DecodePlayer(rec).Alias)) << ": " << field->Name << " "
         << ValueText(before) << " -> " << ValueText(after) << also << "\n";
  return kSysopOk;
}

int DeleteCommand(const Args& args, SysopIo& io) {
  bool yes = false;
  Args players;
  for (const std::string& a : args) {
    // --yes or -y may stand anywhere, and exactly one other argument must remain.
    if (a == "--yes" || a == "-y") yes = true;
    else players.push_back(a);
  }
  if (players.size() != 1) return BadUsage(io, "delete takes one player: KTSYSOP delete N|ALIAS [--yes]");
  std::optional<GameSnapshot> game = ReadGame(io);
  if (!game) return kSysopBadUsage;
  std::optional<int> r = PlayerArgument(io, *game, players[0]);
  if (!r) return kSysopBadUsage;
  const PlayerRecord shown = DecodePlayer(game->ReadRecord(*r));
  if (shown.IsFree()) return BadUsage(io, "player record " + std::to_string(*r) + " is free");

  // What will go, and one question (asked before the game is taken: no
  // lock waits for the sysop's answer).
  const PlayerRow row = PlayerRowOf(*game, game->Stored(), io.clock, *r);
  io.out << "KTSYSOP delete will remove player " << *r << " " << Shown(ShownName(shown.Alias)) << " ("
         << (row.Caller.empty() ? "no line in " + std::string(kAliasFileName) : Shown(row.Caller)) << "):\n";
  if (!shown.IsDead())
    io.out << "  his ship in sector " << ValueText(shown.Sector) << ", destroyed first: " << ValueText(shown.PortsOwned)
           << " port(s) to nobody, fighters in space to the Mercenaries\n";
  io.out << "  his " << row.Planets << " planet(s) to nobody, his team slot, his line in " << kAliasFileName
         << ", his record (free for a new player)\n";
  if (!yes) {
    io.out << "Delete " << Shown(ShownName(shown.Alias)) << " (y/N)? " << std::flush;
    std::string answer;
    // A missing answer, or anything other than y, Y or yes, changes nothing. A trailing '\r' is
    // dropped first.
    std::getline(io.in, answer);
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    if (answer != "y" && answer != "Y" && answer != "yes") {
      io.out << "Nothing was changed.\n";
      return kSysopFound;
    }
  }

  std::optional<GameLock> lock = TakeGameForWriting(io);
  if (!lock) return kSysopFound;
  // Here OpenForWriting only settles the journal and checks the file. The DataFile it returns is
  // dropped, and the universe is loaded whole below.
  if (!OpenForWriting(io)) return kSysopFound;  // settles the journal, refuses a damaged file
  const std::string path = GameFilePath(kDataFileName);
  UniverseImage data;
  data.Load(path);
  const ConfigRecord stored = DecodeConfig(data.ReadRecord(1));
  // The Maint gets a fixed seed and a console stream whose text is never shown. Only its config,
  // side files, news and records are used.
  SeededRandom random(1);
  std::ostringstream console;
  Maint m{data, CorrectConfig(stored, Program::kMaintenance), io.clock, random, console};
  m.side.Load();
  // VisibleSector gets one zero per record up to the last player, so it can be indexed by record
  // number.
  m.VisibleSector.assign(static_cast<size_t>(m.LastPlayer()) + 1, 0);
  const PlayerRecord p = DecodePlayer(data.ReadRecord(*r));
  if (p.IsFree()) return BadUsage(io, "player record " + std::to_string(*r) + " is free");
  // An alias that differs from the one shown in the question means the record changed hands while
  // the sysop answered.
  if (p.Alias != shown.Alias) {
    io.err << "KTSYSOP: player record " << *r << " changed while you answered; nothing was changed.\n";
    return kSysopFound;
  }
  if (!p.IsDead()) {
    // A living ship dies first, so its ports and fighters do not outlive it.
    ShipDeath death = RecordShipDeath(data, m.config, *r, *r);
    io.out << "The ship of " << Shown(ShownName(p.Alias)) << " is destroyed first: " << death.Ports
           << " port(s) to nobody, fighters in space to the Mercenaries.\n";
  }
  const std::string line = "  - " + ShownName(p.Alias) + " deleted from game";
  // The news line is written before the player is deleted.
  m.News(line);
  DeletePlayer(m, *r);
  RemoveAlias(m, p.Alias);
  // The universe and its side files change together, as after a maintenance run.
  FileSet files;
  // The universe is added to the same FileSet as the side files, so a single Commit puts them all
  // in place.
  data.Commit(files, path);
  m.side.AddTo(files);
  files.Commit();
  io.out << Shown(line) << "\n";
  return kSysopOk;
}

int ReviveCommand(const Args& args, SysopIo& io) {
  if (args.size() != 1) return BadUsage(io, "revive takes one player: KTSYSOP revive N|ALIAS");
  std::optional<GameSnapshot> game = ReadGame(io);
  if (!game) return kSysopBadUsage;
  std::optional<int> r = PlayerArgument(io, *game, args[0]);
  if (!r) return kSysopBadUsage;
  // This snapshot check only gives an early error. The check after the lock is the one that
  // counts.
  if (!DecodePlayer(game->ReadRecord(*r)).IsDead())
    return BadUsage(io, "player " + std::to_string(*r) + " is alive; only a dead player is revived");

  std::optional<GameLock> lock = TakeGameForWriting(io);
  if (!lock) return kSysopFound;
  std::optional<DataFile> file = OpenForWriting(io);
  if (!file) return kSysopFound;
  Record rec = file->ReadRecord(*r);
  const PlayerRecord before = DecodePlayer(rec);
  if (before.IsFree() || !before.IsDead()) return BadUsage(io, "player " + std::to_string(*r) + " is not dead");
  const ConfigRecord config = CorrectConfig(DecodeConfig(file->ReadRecord(1)), Program::kGame);
  // FitNewShip refits the record using today's day number, counted from the game's base year.
  FitNewShip(rec, config, DayNumber(config.BaseYear(), io.clock.Today()));
  {
    RecordTransaction revive(*file);
    // A dead player is in no team: a slot or team field his death left is
    // cleared (and the team freed when he was its last member).
    LeaveTeam(*file, config, *r, before.Team);
    SetNumber(rec, player_field::kTeam, 0);
    file->WriteRecord(*r, rec);
    revive.Commit();
  }
  const PlayerRecord after = DecodePlayer(rec);
  // The killer is named from the killed-by value before the revival, looked up in the snapshot.
  io.out << "Player " << *r << " " << Shown(ShownName(after.Alias)) << " (" << KillerText(*game, game->Stored(), before.KilledBy)
         << ") has a new ship in sector " << ValueText(after.Sector) << ": " << ValueText(after.Fighters)
         << " fighters, " << ValueText(after.Credits) << " credits, " << ValueText(after.TurnsLeft) << " turns.\n";
  return kSysopOk;
}

}  // namespace kt
