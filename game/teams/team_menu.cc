/*
 * Runs the team menu. Each pass reloads the player, shows his team through ShowTeamInfo, lists
 * only the choices his standing allows, and hands a valid single-digit answer to one of eight
 * handlers through Decide. Handlers that change both the player and a team reload the team after
 * the player has typed, check it again, and only then open a RecordTransaction, so the player's
 * team field and the team record commit together. Creating or joining a team also adds a line to
 * the news.
 */
#include "game/teams/team_menu.h"

#include <cmath>
#include <optional>
#include <string>

#include "door/input.h"
#include "door/output.h"
#include "game/decision.h"
#include "game/game.h"
#include "game/play/sector_display.h"
#include "game/teams/teams.h"
#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "gamedata/typed_number.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

// The longest team name kept. AskTeamName cuts longer answers to this length, and SearchTeam reads
// a member's name text at this width.
constexpr int kNameSize = 41;
// The check runs on the raw line before ProperName, so "Al" (2) is refused and "Ace" (3) passes.
constexpr int kShortestName = 3;

int Whole(double v) { return ClampedInt(v, Rounding::kHalfEven); }

// Reloads the player first, so the team number comes from the stored record rather than an earlier
// read; 0 means no team.
int OwnTeam(Game& g) {
  LoadPlayer(g);
  return Whole(g.Ship.Team);
}

// Asks for a team name; nullopt when the answer is too short.
std::optional<std::string> AskTeamName(Game& g) {
  Session& io = g.io;
  PrintBlank(io);
  Prompt(io, "Pick a name for your Team (41 chars. max)? ");
  std::string name = ReadLine(io);
  if (name.size() < kShortestName) {
    Alert(io, "Team names MUST more than 2 letters!");
    return std::nullopt;
  }
  // ProperName runs before the cut, so the 41-character limit applies to the final form of the
  // name.
  ProperName(name);
  if (name.size() > kNameSize) name.resize(kNameSize);
  return name;
}

// Asks until the password has exactly four characters.
std::string AskPassword(Game& g) {
  Session& io = g.io;
  for (;;) {
    PrintBlank(io);
    Prompt(io, "Please Pick a Password for your Team. (4 Chars.) :");
    std::string password = ReadLineUpper(io);
    // The answer is read uppercased, so JoinTeam's uppercased comparison matches whatever case the
    // founder typed.
    if (password.size() == team_field::kPasswordSize) return password;
    Alert(io, "Password MUST be 4 characters!");
  }
}

void RememberPassword(Game& g, const std::string& password) {
  Alert(g.io, "REMEMBER YOUR TEAM PASSWORD SO OTHERS CAN JOIN! -+> " + password);
}

// Only Name and NameLength change. The record is read after the answer, so the other team fields
// are written back as they are now.
void RenameTeam(Game& g) {
  const int team = OwnTeam(g);
  std::optional<std::string> name = AskTeamName(g);
  if (!name) return;
  TeamRecord rec = ReadTeamRecord(g, team);
  rec.Name = *name;
  rec.NameLength = static_cast<double>(name->size());
  WriteTeamRecord(g, team, rec);
}

void ChangePassword(Game& g) {
  const int team = OwnTeam(g);
  const std::string password = AskPassword(g);
  TeamRecord rec = ReadTeamRecord(g, team);
  rec.Password = password;
  WriteTeamRecord(g, team, rec);
  RememberPassword(g, password);
}

// Re-reads the team record so that only the four member slots change; each int goes into a double
// field.
void WriteSlots(Game& g, int team, const std::array<int, 4>& slots) {
  TeamRecord rec = ReadTeamRecord(g, team);
  for (size_t i = 0; i < slots.size(); ++i) rec.Members[i] = slots[i];
  WriteTeamRecord(g, team, rec);
}

// The first team number nobody uses; 0 when all are taken.
int FirstDeadTeam(Game& g) {
  // LoadTeam reports a free record as Dead, so the first free number wins.
  for (int t = 1; t <= team_field::kTeamCount; ++t)
    if (LoadTeam(g, t).Dead) return t;
  return 0;
}

void CreateTeam(Game& g) {
  Session& io = g.io;
  Alert(io, "Entering a New Team...");
  // This check comes before any question, so a player is not asked for a name when no number is
  // free.
  if (FirstDeadTeam(g) == 0) {
    // Every team number is taken; there is no team 0 to found.
    Alert(io, "All 50 Teams are taken! Join one instead.");
    return;
  }
  std::optional<std::string> name = AskTeamName(g);
  if (!name) return;
  const std::string password = AskPassword(g);
  // The name, the captain, the member and the password are written
  // together: a team is never left half made.
  const int team = FirstDeadTeam(g);
  // The search runs again after the typing, because another player may have taken the last free
  // number meanwhile.
  if (team == 0) {
    Alert(io, "All 50 Teams are taken! Join one instead.");
    return;
  }
  RecordTransaction founding(g.data());
  SetPlayerField(g, player_field::kTeam, team);
  TeamRecord rec = ReadTeamRecord(g, team);
  rec.Name = *name;
  rec.NameLength = static_cast<double>(name->size());
  rec.Captain = g.PlayerRec;
  // The founder takes the first slot. The three zero slots are open, and Full counts a zero as a
  // free place.
  rec.Members = {static_cast<double>(g.PlayerRec), 0, 0, 0};
  rec.Password = password;
  WriteTeamRecord(g, team, rec);
  founding.Commit();
  RememberPassword(g, password);
  io.Fore = 3;
  AppendNews(g.PlayerName + " Created Team" + NumberText(team) + " -=- " + *name);
  Alert(io, "Team number [" + NumberText(team) + " ] [" + *name + "] CREATED!");
}

void JoinTeam(Game& g) {
  Session& io = g.io;
  PrintBlank(io);
  // Only live teams are listed.
  for (int t = 1; t <= team_field::kTeamCount; ++t) {
    LoadedTeam team = LoadTeam(g, t);
    if (!team.Dead) PrintLine(io, NumberText(t) + "] " + team.Name);
  }
  PrintBlank(io);
  Prompt(io, "What Team number do you wish to join (0=quit)? ");
  // The answer is floored, so "2.7" picks team 2; 0, negatives and anything under 1 leave the
  // menu.
  double value = std::floor(NumericValue(ReadNumberText(io)));
  if (value < 1) return;
  // A number above the team count gives 0, which LoadTeam reports as Dead; for example, 73 ends in
  // "That team is dead!".
  const int t = CheckedInt(value, Rounding::kDown, 1, team_field::kTeamCount).value_or(0);
  LoadedTeam team = LoadTeam(g, t);
  if (team.Dead) {
    Alert(io, "That team is dead!");
    return;
  }
  if (team.Full()) {
    Alert(io, "The Team you picked is full!!");
    return;
  }
  PrintLine(io, "Team #" + NumberText(t) + " the " + team.Name);
  Prompt(io, "Please enter Password to Join Team? ");
  if (ReadLineUpper(io) != team.Password) {
    Alert(io, "Invalid Password entered!");
    return;
  }
  // Others may have joined, left or changed the team while he typed: the
  // player's field and his slot change together, from the team as it is now.
  const std::string password = team.Password;
  team = LoadTeam(g, t);
  // A captain who changed the password while this player typed makes the old password worthless,
  // so the join is refused.
  if (team.Dead || team.Password != password) {
    Alert(io, "Too late! That team has changed meanwhile.");
    return;
  }
  if (team.Full()) {
    Alert(io, "Too late! The Team you picked is full!!");
    return;
  }
  // Full was false on the fresh load, so an empty slot exists and the first one found takes the
  // player.
  for (int& slot : team.Slots) {
    if (slot == 0) {
      slot = g.PlayerRec;
      break;
    }
  }
  RecordTransaction joining(g.data());
  SetPlayerField(g, player_field::kTeam, t);
  WriteSlots(g, t, team.Slots);
  joining.Commit();
  AppendNews(g.PlayerName + " Joined Team" + NumberText(t));
  Alert(io, "Your Team info has been recorded!  Have fun!");
}

void QuitTeam(Game& g) {
  Session& io = g.io;
  // Any answer other than "Y" keeps the player on his team.
  if (AskYesNo(io, "Are you sure you wish to quit your Team [N]? ") != "Y") return;
  const int old = OwnTeam(g);
  // The player's field, his slot and a team left dead change together.
  RecordTransaction quitting(g.data());
  SetPlayerField(g, player_field::kTeam, 0);
  LoadedTeam team = LoadTeam(g, old);
  // A dead team, or a number outside 1..50, has no slots to write back.
  if (!team.Dead) {
    for (int& slot : team.Slots)
      if (slot == g.PlayerRec) slot = 0;
    WriteSlots(g, old, team.Slots);
  }
  // The team is loaded again after the slots are written, to see whether they are now all empty.
  // The range check keeps ReadTeamRecord from throwing for a number outside 1..50.
  if (LoadTeam(g, old).Dead && old >= 1 && old <= team_field::kTeamCount) {
    // The last member is gone: the team is free again; its name stays.
    TeamRecord rec = ReadTeamRecord(g, old);
    rec.Captain = 0;
    rec.Password = "    ";
    rec.Members = {};
    WriteTeamRecord(g, old, rec);
  }
  quitting.Commit();
  io.Fore = 6;
  PrintLineAfterBlank(io, "You have been removed from Team play");
}

// Checks every player record from 2 upward except the current player's. For each teammate it
// prints the name and sector, then scans all sectors twice: once for his defense fighters and once
// for his planets. That is two full sector scans per teammate.
void SearchTeam(Game& g) {
  Session& io = g.io;
  PrintLineAfterBlank(io, "Locating Team Members, Planets & Defenses.");
  const int team = OwnTeam(g);
  const int sectors = SectorCount(g);
  bool found = false;
  for (int m = 2; m <= g.config().LastPlayerRecord(); ++m) {
    if (m == g.PlayerRec) continue;
    Record member = g.data().ReadRecord(m);
    PlayerRecord p = DecodePlayer(member);
    if (Whole(p.Team) != team) continue;
    PrintLineAfterBlank(io, "Name                                     Sector");
    PrintLine(io, "====================                     ======");
    PrintLine(io, GetText(member, kNameSize) + NumberText(p.Sector));
    found = true;
    bool printed = false;
    for (int s = 1; s <= sectors; ++s) {
      SectorRecord sector = DecodeSector(g.data().ReadRecord(g.config().SectorRecord(s)));
      // A sector counts when it has fighters and their owner field rounds to the member's record
      // number.
      if (!(sector.Fighters > 0) || Whole(sector.FighterOwner) != m) continue;
      if (!printed) PrintText(io, "Defending;");
      PrintText(io, NumberText(s));
      printed = true;
    }
    if (printed) PrintBlank(io);
    printed = false;
    for (int s = 1; s <= sectors; ++s) {
      SectorRecord sector = DecodeSector(g.data().ReadRecord(g.config().SectorRecord(s)));
      // PlanetNumber turns the sector's planet field into a planet number; 0 means the sector has
      // no planet.
      int planet = g.config().PlanetNumber(sector.Planet);
      if (planet == 0) continue;
      PlanetRecord pl = DecodePlanet(g.data().ReadRecord(g.config().PlanetRecord(planet)));
      if (Whole(pl.Owner) != m) continue;
      if (!printed) PrintText(io, "Planets;");
      PrintText(io, NumberText(s));
      printed = true;
    }
    if (printed) PrintBlank(io);
  }
  if (!found) PrintLine(io, "None Found");
}

void TransferFighters(Game& g) {
  Session& io = g.io;
  LoadPlayer(g);
  const double here = g.data().GetNumber(g.SectorRec, sector_field::kFighters);
  // This only reinforces a force that already exists, so a sector with zero fighters is refused.
  if (here == 0) {
    Alert(io, "There IS no defense force here!");
    return;
  }
  double n = 0;
  for (;;) {
    PrintLineAfterBlank(io, "You have" + NumberText(g.Ship.Fighters) + " fighters.");
    PrintLineAfterBlank(io, "There are" + NumberText(here) + " fighters here.");
    Prompt(io, "How many fighters do you wish to transfer? ");
    n = NumericValue(ReadNumberText(io));
    // Any amount under 1 ends the transfer without change.
    if (n < 1) return;
    // The ship is reloaded before each comparison, so the limit is the ship's current fighter
    // count.
    LoadPlayer(g);
    if (n <= g.Ship.Fighters) break;
    Alert(io, "You only have" + NumberText(g.Ship.Fighters) + "!");
  }
  // The defense force or the ship's fighters may have been fought meanwhile;
  // the ship's and the sector's, as they are now, change together.
  LoadPlayer(g);
  const double now_here = g.data().GetNumber(g.SectorRec, sector_field::kFighters);
  if (now_here == 0) {
    Alert(io, "There IS no defense force here!");
    return;
  }
  if (n > g.Ship.Fighters) {
    Alert(io, "You only have" + NumberText(g.Ship.Fighters) + "!");
    return;
  }
  RecordTransaction transfer(g.data());
  // The amount is added to the fresh counts: with 100 fighters in the sector, 50 on the ship and n
  // = 30, the sector gets 130 and the ship keeps 20.
  g.data().SetNumber(g.SectorRec, sector_field::kFighters, now_here + n);
  SetPlayerField(g, player_field::kFighters, g.Ship.Fighters - n);
  transfer.Commit();
  // The ship is reloaded so that g.Ship shows the new fighter count.
  LoadPlayer(g);
  Alert(io, "Fighters transferred!");
}

// Goes through the captain's team slots, skipping empty slots and his own. It asks about each
// member in turn and acts on the first "Y", then returns, so one call banishes at most one member.
void BanishMember(Game& g) {
  Session& io = g.io;
  const int own = OwnTeam(g);
  LoadedTeam team = LoadTeam(g, own);
  for (int m : team.Slots) {
    if (m <= 0 || m == g.PlayerRec) continue;
    if (AskYesNo(io, "Banish " + PlayerAlias(g, m) + " (Y/[N])? ") != "Y") continue;
    // The member may have left, or others joined, while the captain
    // answered: his team field and his slot change together, from the team
    // as it is now.
    const int member = m;
    LoadedTeam now = LoadTeam(g, own);
    bool still = false;
    for (int& slot : now.Slots)
      if (slot == member) {
        slot = 0;
        still = true;
      }
    if (!still) {
      Alert(io, PlayerAlias(g, member) + " has already left the Team.");
      return;
    }
    RecordTransaction banishing(g.data());
    // The member's team field is cleared only if it still names this team, so a member who has
    // moved to another team keeps it.
    if (ClampedInt(g.data().GetNumber(member, player_field::kTeam), Rounding::kHalfEven) == own)
      g.data().SetNumber(member, player_field::kTeam, 0);
    WriteSlots(g, own, now.Slots);
    banishing.Commit();
    Alert(io, "Done. Now change your Team Password!");
    return;
  }
  PrintLine(io, "End of List");
}

// Whether the answer to the menu's question is one the player may choose.
bool ChoiceAllowed(double n, bool in_team, bool captain) {
  // Examples: 2 while in a team, 5 while teamless and 7 for a non-captain are all refused.
  if (n > 10 || n < 1) return false;
  if ((n == 2 || n == 3) && in_team) return false;
  if (n > 3 && !in_team) return false;
  if (n > 6 && !captain) return false;
  return true;
}

}  // namespace

void TeamMenu(Game& g) {
  Session& io = g.io;
  for (;;) {
    io.Fore = 6;
    PrintBlank(io);
    // ShowTeamInfo may promote the player on this pass, so the captain's choices can appear
    // without leaving the menu.
    const bool captain = ShowTeamInfo(g);
    io.LineCount = 0;
    LoadPlayer(g);
    // The player is reloaded after ShowTeamInfo, and in_team comes from that fresh record.
    const bool in_team = Whole(g.Ship.Team) != 0;
    PrintLineAfterBlank(io, "1) Exit Team menu");
    if (!in_team) {
      PrintLine(io, "2) Create a Team");
      PrintLine(io, "3) Join a Team");
    } else {
      PrintLine(io, "4) Quit a Team");
      PrintLine(io, "5) Search for Team Members & Resources");
      PrintLine(io, "6) Transfer Fighters to Defense Force");
      if (captain) {
        PrintLine(io, "7) Banish a Team Member");
        PrintLine(io, "8) Change Team Password");
        PrintLine(io, "9) Change Team Name");
      }
    }
    io.Fore = 6;
    PrintBlank(io);
    Prompt(io, "Team Command? ");
    const std::string answer = ReadLine(io);
    if (!ChoiceAllowed(NumericValue(answer), in_team, captain)) {
      Alert(io, "Invalid Choice!");
      continue;
    }
    // Answers such as "10" or "01" pass the check above and show the menu again.
    if (answer == "1") return;
    // Each choice is a decision of its own, begun when it is chosen; a
    // refused one shows the team as it stands and asks again.
    static void (*const kChoices[])(Game&) = {CreateTeam,       JoinTeam,     QuitTeam,       SearchTeam,
                                               TransferFighters, BanishMember, ChangePassword, RenameTeam};
    // Only a single digit from '2' to '9' runs a handler. The index is the digit minus '2', so '2'
    // runs CreateTeam and '9' runs RenameTeam.
    if (answer.size() == 1 && answer[0] >= '2' && answer[0] <= '9')
      Decide(g, [&] { kChoices[answer[0] - '2'](g); });
  }
}

}  // namespace kt
