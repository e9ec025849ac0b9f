/*
 * PlanMend reads a game snapshot and builds a MendPlan without writing anything, and ApplyMend
 * later carries that plan out. Leftover files are judged first: a committed file-set manifest
 * stops all other planning, and any other leftover is queued for removal. After that the journal
 * is noted, PlanRecords edits records through a PlannedRecords overlay so that each step sees the
 * edits of the steps before it, and PlanSideFiles adds alias-line drops and missing line ends.
 * ApplyMend follows the same order: it settles the file set, removes leftovers, opens the data
 * file, writes the records in one transaction and then rewrites the text files.
 */
#include "sysop/mend.h"

#include <algorithm>
#include <set>

#include "game/combat/ship_death.h"
#include "gamedata/alias_file.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/file_names.h"
#include "gamedata/file_set.h"
#include "gamedata/game_folder.h"
#include "gamedata/records.h"
#include "gamedata/text_file.h"
#include "maint/delete_player.h"
#include "sysop/player_fields.h"
#include "sysop/game_check.h"
#include "sysop/universe_check.h"

namespace kt {

namespace {

// The snapshot with the planned changes laid over it.
class PlannedRecords : public RecordSource {
 public:
  explicit PlannedRecords(const GameSnapshot& base) : base_(base) {}
  // A read returns the planned version of a record when there is one, so a later planning step
  // sees what an earlier step decided.
  Record ReadRecord(int n) const override {
    auto it = changed_.find(n);
    return it != changed_.end() ? it->second : base_.ReadRecord(n);
  }
  // Writing a record that equals the snapshot's removes its entry, so Changed() holds only records
  // that really differ. For example, a team record that is read and written back with no slot
  // cleared leaves no entry.
  void WriteRecord(int n, const Record& r) override {
    if (r == base_.ReadRecord(n)) changed_.erase(n);
    else changed_[n] = r;
  }
  const std::map<int, Record>& Changed() const { return changed_; }

 private:
  // Only a reference is held, so the snapshot must outlive the overlay.
  const GameSnapshot& base_;
  std::map<int, Record> changed_;
};

std::string Num(double v) { return ValueText(v); }
std::string Str(int v) { return std::to_string(v); }

// A value names a player only when it is a whole number from 2 up to the last player record. For
// example, 0, 1 and 2.5 all fail.
bool IsPlayer(const ConfigRecord& c, double v) { return v >= 2 && v <= c.LastPlayerRecord() && v == static_cast<int>(v); }

// The alias a free record's last player had: its text field without the blanks after it.
std::string StaleAlias(const Record& r) {
  std::string text = GetText(r, kTextFieldSize);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The steps run in a fixed order and all read through `data`. Fighters are handed on first, team
// slots are cleared next, stale team fields after that, then dead ships leave their sectors, and
// ports owned are recounted last.
void PlanRecords(const GameSnapshot& game, MendPlan& plan) {
  const ConfigRecord& c = game.Stored();
  PlannedRecords data(game);
  auto player = [&](int r) { return DecodePlayer(data.ReadRecord(r)); };

  // Fighters in space of dead players and of free records.
  for (int r = 2; r <= c.LastPlayerRecord(); ++r) {
    const PlayerRecord p = player(r);
    if (!p.IsDead() && !p.IsFree()) continue;
    // The sectors and counts are gathered before the handover changes the owners, so the report
    // can name each sector with the fighters it held.
    std::vector<std::pair<int, double>> held;
    for (int s = 1; s <= c.Sectors(); ++s) {
      const SectorRecord sec = DecodeSector(data.ReadRecord(c.SectorRecord(s)));
      if (sec.FighterOwner == r) held.emplace_back(s, sec.Fighters);
    }
    if (held.empty()) continue;
    // A free record's fighters are removed, while a dead player's fighters go to the Mercenaries.
    if (p.IsFree()) RemoveFightersOf(data, c, r);
    else HandFightersToMercenaries(data, c, r);
    for (auto [s, fighters] : held)
      plan.Changes.push_back("sector " + Str(s) + ": " + Num(fighters) + " fighters of " +
                             (p.IsFree() ? "free player record " + Str(r) + " are removed, as a deletion does"
                                         : "dead player " + Str(r) + " go to the Mercenaries, as a death does"));
  }

  // Team slots of players who are not in the team.
  const int teams = std::min(team_field::kTeamCount, c.Sectors());
  for (int t = 1; t <= teams; ++t) {
    const int n = c.SectorRecord(t);
    Record rec = data.ReadRecord(n);
    for (int slot = 1; slot <= team_field::kMemberSlots; ++slot) {
      const double m = GetNumber(rec, team_field::MemberSlot(slot));
      // A slot holding 0 is empty.
      if (m == 0) continue;
      std::string why;
      if (!IsPlayer(c, m)) {
        why = "names no player record";
      } else {
        const PlayerRecord p = player(static_cast<int>(m));
        if (p.IsFree()) why = "names free player record " + Num(m);
        else if (p.IsDead()) why = "names dead player " + Num(m);
        else if (p.Team != t) why = "names player " + Num(m) + ", whose team is " + Num(p.Team);
      }
      if (why.empty()) continue;
      SetNumber(rec, team_field::MemberSlot(slot), 0);
      plan.Changes.push_back("team " + Str(t) + ": slot " + Str(slot) + " (" + Num(m) + ") " + why + ": cleared");
    }
    // The record is written back on every pass; the overlay discards it when no slot changed.
    data.WriteRecord(n, rec);
  }
  // A dead player or free record keeps no team, as a death and a deletion leave it.
  for (int r = 2; r <= c.LastPlayerRecord(); ++r) {
    Record rec = data.ReadRecord(r);
    const PlayerRecord p = DecodePlayer(rec);
    // Only dead players and free records that still name a team are looked at.
    if (p.Team == 0 || (!p.IsDead() && !p.IsFree())) continue;
    bool listed = false;
    if (p.Team >= 1 && p.Team <= teams && p.Team == static_cast<int>(p.Team))
      for (double m : DecodeTeam(data.ReadRecord(c.SectorRecord(static_cast<int>(p.Team)))).Members)
        listed = listed || m == r;
    if (listed) continue;
    SetNumber(rec, player_field::kTeam, 0);
    data.WriteRecord(r, rec);
    plan.Changes.push_back("player " + Str(r) + ": team " + Num(p.Team) + " of a " + (p.IsFree() ? "free record" : "dead player") +
                           " without a slot there: set to 0");
  }

  // A dead player's ship is nowhere, as the death leaves it.
  for (int r = 2; r <= c.LastPlayerRecord(); ++r) {
    Record rec = data.ReadRecord(r);
    const PlayerRecord p = DecodePlayer(rec);
    // Only a dead, non-free player whose sector is not already 0 is moved.
    if (p.IsFree() || !p.IsDead() || p.Sector == 0) continue;
    SetNumber(rec, player_field::kSector, 0);
    data.WriteRecord(r, rec);
    plan.Changes.push_back("player " + Str(r) + ": dead in sector " + Num(p.Sector) + ": moved to sector 0, as a death does");
  }

  // Ports owned, recounted for the living.
  std::map<int, int> owned;
  for (int port = 1; port <= c.Ports(); ++port) {
    const double owner = DecodePort(data.ReadRecord(c.PortRecord(port))).Owner;
    if (IsPlayer(c, owner)) ++owned[static_cast<int>(owner)];
  }
  for (int r = 2; r <= c.LastPlayerRecord(); ++r) {
    Record rec = data.ReadRecord(r);
    const PlayerRecord p = DecodePlayer(rec);
    // Free records and dead players are skipped.
    if (p.IsFree() || p.IsDead() || p.PortsOwned == owned[r]) continue;
    SetNumber(rec, player_field::kPortsOwned, owned[r]);
    data.WriteRecord(r, rec);
    plan.Changes.push_back("player " + Str(r) + ": ports owned " + Num(p.PortsOwned) + " recounted to " + Str(owned[r]));
  }
  plan.Records = data.Changed();
}

// Aliases are read from the snapshot itself, since the record steps do not change which records
// are free or what they are called.
void PlanSideFiles(const GameSnapshot& game, MendPlan& plan) {
  const ConfigRecord& c = game.Stored();
  std::set<std::string> living, stale;
  for (int r = 2; r <= c.LastPlayerRecord(); ++r) {
    const Record rec = game.ReadRecord(r);
    const PlayerRecord p = DecodePlayer(rec);
    if (p.IsFree()) stale.insert(StaleAlias(rec));
    else living.insert(p.Alias);
  }
  if (std::optional<std::string> path = FindFileIgnoringCase(kAliasFileName)) {
    for (const std::string& line : ReadTextLines(*path).value_or(std::vector<std::string>{})) {
      std::optional<AliasEntry> e = ParseAliasLine(line);
      // Lines are skipped when they do not parse, when they are the dummy line, or when they
      // belong to an alias in use. Living aliases are compared untrimmed.
      if (!e || line == kDummyAliasLine || living.count(e->Alias())) continue;
      const std::string alias = e->Alias();
      // A line is dropped only when its trimmed alias is a free record's stale alias, and never
      // when that alias is blank.
      if (!stale.count(Trimmed(alias)) || Trimmed(alias).empty()) continue;
      // Each alias is listed once even when several lines carry it, but every such line gets its
      // own change message.
      if (std::find(plan.DropAliases.begin(), plan.DropAliases.end(), alias) == plan.DropAliases.end())
        plan.DropAliases.push_back(alias);
      plan.Changes.push_back(std::string(kAliasFileName) + ": the line of \"" + alias +
                             "\", whose record is free, is dropped");
    }
  }
  for (const char* name : {kAliasFileName, kNewsFileName, "lockout.dat"}) {
    std::optional<std::string> path = FindFileIgnoringCase(name);
    if (!path) continue;
    std::optional<std::string> bytes = ReadFileBytes(*path);
    // Only the last byte is tested, so an empty file or one already ending in '\n' needs nothing.
    if (!bytes || bytes->empty() || bytes->back() == '\n') continue;
    plan.EndLastLine.push_back(name);
    plan.Changes.push_back(std::string(name) + ": a line end is added after the last line");
  }
}

// The file without the lines whose alias is dropped; every other byte kept.
std::string WithoutAliases(const std::string& bytes, const std::vector<std::string>& drop) {
  // Each piece runs up to and including its '\n', or to the end of the file for a last line that
  // has none. Kept pieces are therefore copied byte for byte, with their own line ends.
  std::string kept;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    end = end == std::string::npos ? bytes.size() : end + 1;
    const std::string line = bytes.substr(at, end - at);
    std::vector<std::string> text = SplitTextLines(line);
    // A line that does not parse as an alias entry is kept.
    std::optional<AliasEntry> e = text.empty() ? std::nullopt : ParseAliasLine(text.front());
    // The alias is matched exactly as stored in DropAliases, without trimming.
    if (!e || std::find(drop.begin(), drop.end(), e->Alias()) == drop.end()) kept += line;
    at = end;
  }
  return kept;
}

}  // namespace

MendPlan PlanMend(const GameSnapshot& game) {
  MendPlan plan;
  const std::vector<std::string> leftovers = LeftoverFiles();
  if (std::find(leftovers.begin(), leftovers.end(), kFileSetManifestName) != leftovers.end()) {
    // The committed set is the game: it goes in place before anything else is judged.
    plan.SettleFiles = true;
    plan.Changes.push_back(std::string(kFileSetManifestName) +
                           ": the set of files a killed program committed is put in place");
    return plan;
  }
  // Each remaining leftover is removed. The message depends on whether its name ends with the
  // file-set suffix.
  for (const std::string& file : leftovers) {
    plan.DropNewFiles.push_back(file);
    plan.Changes.push_back(file + (file.ends_with(kFileSetSuffix) ? ": the new file of a set never committed is removed"
                                                                   : ": the temporary file of a program cut short is removed"));
  }
  const JournalFound& j = game.Journal();
  // Any journal bytes mean something to do. A complete journal is settled and an incomplete one is
  // dropped, and in both cases the work is done when ApplyMend opens the data file.
  if (j.Bytes > 0) {
    plan.SettleJournal = true;
    const std::string journal = JournalPath(kDataFileName);
    plan.Changes.push_back(j.Complete ? journal + ": the finished action of " + std::to_string(j.Records) +
                                            " records is settled into " + kDataFileName
                                      : journal + ": the unfinished action (" + std::to_string(j.Bytes) +
                                            " bytes) is dropped");
  }
  PlanRecords(game, plan);
  PlanSideFiles(game, plan);
  return plan;
}

void ApplyMend(const MendPlan& plan) {
  // The file set goes in place before anything reads the game files.
  if (plan.SettleFiles) SettleFileSet(".");
  const GameFolder folder(".");
  // Each file is found by a case-insensitive name before it is removed.
  for (const std::string& file : plan.DropNewFiles) folder.Remove(folder.FindIgnoringCase(file));
  {
    DataFile data;
    data.OpenExisting(kDataFileName);  // settles the journal
    // The scope closes the data file before the side files are rewritten.
    if (!plan.Records.empty()) {
      RecordTransaction mend(data);
      for (const auto& [n, r] : plan.Records) data.WriteRecord(n, r);
      mend.Commit();
    }
  }
  if (!plan.DropAliases.empty()) {
    const std::string path = GameFilePath(kAliasFileName);
    std::optional<std::string> bytes = ReadFileBytes(path);
    // When the alias file cannot be read, it is left as it is.
    if (bytes) ReplaceFileBytes(kAliasFileName, "tempwork", WithoutAliases(*bytes, plan.DropAliases));
  }
  for (const std::string& name : plan.EndLastLine) {
    const std::string path = GameFilePath(name);
    std::optional<std::string> bytes = ReadFileBytes(path);
    // The file is checked again at apply time, so a file that already gained a line end is left
    // alone.
    if (!bytes || bytes->empty() || bytes->back() == '\n') continue;
    // A trailing '\r' gets only '\n', which completes the pair; any other last byte gets kLineEnd.
    ReplaceFileBytes(name, name + kReplaceSuffix, *bytes + (bytes->back() == '\r' ? "\n" : kLineEnd));
  }
}

}  // namespace kt
