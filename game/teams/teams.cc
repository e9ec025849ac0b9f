/*
 * Maps team numbers 1..kTeamCount onto the records of the sectors with the same numbers, reading
 * and writing only the team fields through DecodeTeam and EncodeTeam. LoadTeam turns a record into
 * a LoadedTeam of whole numbers and leaves it Dead when the number is out of range or the record
 * is free. ShowTeamInfo prints the player's team lines and may write him in as captain.
 */
#include "game/teams/teams.h"

#include <stdexcept>

#include "door/output.h"
#include "game/game.h"
#include "game/play/sector_display.h"
#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

int Whole(double v) { return ClampedInt(v, Rounding::kHalfEven); }

bool ValidTeamNumber(int team) { return team >= 1 && team <= team_field::kTeamCount; }

}  // namespace

bool LoadedTeam::Full() const {
  for (int s : Slots)
    if (s == 0) return false;
  return true;
}

std::string TeamName(Game& g, int team) {
  // An out-of-range number gives an empty name instead of the throw from ReadTeamRecord.
  if (!ValidTeamNumber(team)) return "";
  return ReadTeamRecord(g, team).Name;
}

TeamRecord ReadTeamRecord(Game& g, int team) {
  if (!ValidTeamNumber(team)) throw std::out_of_range("team number");
  return DecodeTeam(g.data().ReadRecord(g.config().SectorRecord(team)));
}

void WriteTeamRecord(Game& g, int team, const TeamRecord& rec) {
  if (!ValidTeamNumber(team)) throw std::out_of_range("team number");
  const int n = g.config().SectorRecord(team);
  // The record is read for merging, and EncodeTeam then overwrites only the team fields, so the
  // sector's own fields in the same record survive.
  Record r = g.data().ReadRecordToMerge(n);
  EncodeTeam(rec, r);
  g.data().WriteRecord(n, r);
}

LoadedTeam LoadTeam(Game& g, int team) {
  LoadedTeam t;
  if (!ValidTeamNumber(team)) return t;
  TeamRecord rec = ReadTeamRecord(g, team);
  // A free record returns the default LoadedTeam: Dead, with all four slots 0.
  if (rec.IsFree()) return t;
  t.Dead = false;
  t.Name = rec.Name;
  t.Password = rec.Password;
  t.Captain = Whole(rec.Captain);
  t.IsCaptain = t.Captain == g.PlayerRec;
  for (size_t i = 0; i < t.Slots.size(); ++i) t.Slots[i] = Whole(rec.Members[i]);
  return t;
}

bool IsTeamMate(Game& g, int record) {
  // The current player always counts as his own mate, even without a team.
  if (record == g.PlayerRec) return true;
  if (record < 2 || record > g.config().LastPlayerRecord()) return false;
  int team = Whole(DecodePlayer(g.data().ReadRecord(g.PlayerRec)).Team);
  // Team 0 means no team, so two teamless players never count as mates.
  if (team == 0) return false;
  return Whole(DecodePlayer(g.data().ReadRecord(record)).Team) == team;
}

bool ShowTeamInfo(Game& g) {
  Session& io = g.io;
  LoadPlayer(g);
  const int t = Whole(g.Ship.Team);
  if (t == 0) {
    SendLine(io, "You do not belong to a team.");
    return false;
  }
  LoadedTeam team = LoadTeam(g, t);
  SendLine(io, "Team     :" + NumberText(t) + ", " + team.Name);
  SendLine(io, "");
  // A number outside 1..50 names no team record to lead (or to write a new
  // captain into); the player can only quit it.
  if (!ValidTeamNumber(t)) return false;
  if (team.IsCaptain) {
    SendLine(io, "You are the Captain of Team" + NumberText(t) + "!");
    return true;
  }
  int c = team.Captain;
  if (c >= 2 && c <= g.config().LastPlayerRecord()) {
    PlayerRecord captain = DecodePlayer(g.data().ReadRecord(c));
    // A captain counts only if his record has a name and still names this team; otherwise c
    // becomes 0 and the current player is promoted below.
    if (!(captain.NameLength > 0) || Whole(captain.Team) != t) c = 0;
  }
  if (c < 2 || c > g.config().LastPlayerRecord()) {
    // Only the captain field of the team's sector record is written here, in a single SetNumber
    // call.
    g.data().SetNumber(g.config().SectorRecord(t), team_field::kCaptain, g.PlayerRec);
    SendLine(io, "Your team has no captain! You've been promoted to Captain!");
    SendLine(io, "Congratulations Captain! See Team Menu for your new options!");
    return true;
  }
  SendLine(io, "Your Team Captain is: " + PlayerAlias(g, c) + "!");
  return false;
}

}  // namespace kt
