#include "game/play/login.h"

#include <algorithm>

#include "door/end_call.h"
#include "door/error_trap.h"
#include "door/input.h"
#include "door/output.h"
#include "door/status.h"
#include "door/text_display.h"
#include "game/game.h"
#include "game/play/new_ship.h"
#include "game/teams/radio_check.h"
#include "gamedata/fields.h"
#include "gamedata/guest_name.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

constexpr int kMaxAliasLength = 40;
constexpr const char* kForbiddenInAlias[] = {"Sysop", "Xannor", "Mercenaries"};

std::string Today(Game& g) { return DateText(g.io.clock.Today()); }

void SayAliasInUse(Session& io) { PrintLine(io, "I'm sorry " + io.FirstName + ", but that Alias is already in use."); }

// One pass of the new-alias dialogue; nullopt when it must start again.
std::optional<AliasEntry> AskForAlias(Game& g) {
  Session& io = g.io;
  io.Fore = 2;
  PrintLineAfterBlank(io, "You are a new player.");
  PrintLineAfterBlank(io, "Enter the FULL alias you wish to use in the game.");
  PrintLineAfterBlank(io, "Press [ENTER] to use your real name.");
  Prompt(io, "-+> ");
  std::string alias = ReadLine(io);
  if (alias.empty()) {
    alias = io.FirstName + " " + io.LastName;
    // A guest's own name says where he is from.
    if (io.Guest()) alias = GuestDefaultAlias(StorableName(alias), StorableName(io.BbsName), kMaxAliasLength);
  }
  // The same filter for a typed alias and the real name taken as one.
  alias = StorableName(alias);
  ProperName(alias);
  if (alias.empty()) return std::nullopt;
  for (const char* word : kForbiddenInAlias) {
    if (alias.find(word) != std::string::npos) {
      PrintLine(io, "That ALIAS is NOT allowed. Please choose another.");
      return std::nullopt;
    }
  }
  size_t blank = alias.find(' ');
  AliasEntry entry{RealFirstName(io), io.LastName, alias.substr(0, blank),
                   blank == std::string::npos ? "" : alias.substr(blank + 1)};
  ProperName(entry.AliasRest);
  if (entry.Alias().size() > kMaxAliasLength) {
    PrintBlank(io);
    Alert(io, "Too Long!");
    return std::nullopt;
  }
  bool taken = false;
  RunUnderProcedureTrap(io, TrappedOperation::kAliasFile, [&] { taken = AliasTaken(entry.Alias()); });
  if (taken) {
    SayAliasInUse(io);
    return std::nullopt;
  }
  io.Fore = 3;
  PrintBlank(io);
  io.Bright = 1;
  PrintLine(io, io.FirstName + " " + io.LastName + " a.k.a. " + entry.Alias());
  PrintBlank(io);
  io.Fore = 6;
  Prompt(io, "Is this OK (Y/[N])? ");
  if (ReadLineUpper(io) != "Y") return std::nullopt;
  return entry;
}

// The first free player record, 0 when the game is full.
int FreePlayerRecord(Game& g) {
  for (int r = 2; r <= g.config().LastPlayerRecord(); ++r)
    if (GetNumber(g.data().ReadRecord(r), player_field::kNameLength) < 1) return r;
  return 0;
}

void EnterNewPlayer(Game& g, const std::string& stored_name) {
  Session& io = g.io;
  io.Fore = 5;
  PrintLineAfterBlank(io, "Entering a new player...");
  int r = FreePlayerRecord(g);
  if (r == 0) {
    Alert(io, "I'm sorry but the game is full. Try again tomorrow.");
    AppendNews("***" + Today(g) + " " + g.PlayerName + ": New player not allowed - game full.");
    throw EndCall(EndReason::kLoginRefused);
  }
  g.call.Config = LoadConfig(g.data(), Program::kGame, io.LocalMode == 1);
  PrintLineAfterBlank(io, "Notice: If your ship is dead and you have not played for" +
                              NumberText(g.config().DeleteAfterDays));
  PrintLine(io, "days, it will be deleted to make room for someone else.");
  PrintBlank(io);
  // The ship and the name that makes the record his are written together.
  RecordTransaction entering(g.data());
  InitShip(g, r);
  Record rec = g.data().ReadRecord(r);
  SetText(rec, stored_name);
  SetNumber(rec, player_field::kNameLength, static_cast<double>(std::min<size_t>(stored_name.size(), kTextFieldSize)));
  SetNumber(rec, player_field::kTeam, 0);
  g.data().WriteRecord(r, rec);
  entering.Commit();
  g.PlayerRec = r;
  AppendNews("-=*=- " + Today(g) + " " + g.PlayerName + " New Player Entered -=*=-");
  OfferInstructions(g);
}

// "You have been killed by ..." for the factions and a deleted player; a
// player killer is named further on.
void ReportKiller(Game& g, int killer) {
  Session& io = g.io;
  std::string who;
  if (killer == -1) who = "The Xannor!";
  else if (killer == -2) who = "mercenaries!";
  else if (killer == -98) who = "a deleted player.";
  else return;
  io.Bright = 1;
  io.Blink = 1;
  SendLine(io, "You have been killed by " + who);
}

// Holds above the maximum come down to it; only the cargo that no longer
// fits is thrown away, equipment first, then organics, then ore.
void CutHoldsToMaximum(Record& r, double max_holds) {
  using namespace player_field;
  SetNumber(r, kHolds, max_holds);
  double excess = -max_holds;
  for (int item : {kOre, kOrganics, kEquipment}) excess += GetNumber(r, Cargo(item));
  for (int item : {kEquipment, kOrganics, kOre}) {
    if (excess <= 0) break;
    const double load = GetNumber(r, Cargo(item));
    const double thrown = std::min(load, excess);
    if (thrown <= 0) continue;
    SetNumber(r, Cargo(item), load - thrown);
    excess -= thrown;
  }
}

// Sector and holds set right before play; whether anything changed.
bool SetRightForPlay(Record& r, double max_holds) {
  bool changed = false;
  if (GetNumber(r, player_field::kSector) < 1) {
    SetNumber(r, player_field::kSector, 1);
    SetNumber(r, player_field::kPreviousSector, 1);
    changed = true;
  }
  if (GetNumber(r, player_field::kHolds) > max_holds) {
    CutHoldsToMaximum(r, max_holds);
    changed = true;
  }
  return changed;
}

void EnterGame(Game& g) {
  Record r = g.data().ReadRecord(g.PlayerRec);
  if (SetRightForPlay(r, g.config().MaxHolds)) g.data().WriteRecord(g.PlayerRec, r);
  LoadPlayer(g);
  DrawStatusLine(g.io);
  CheckRadio(g, g.PlayerRec, false);
}

}  // namespace

std::optional<AliasEntry> FindAlias(const std::string& first, const std::string& last) {
  std::optional<AliasEntry> found;
  for (const AliasEntry& e : ReadAliases())
    if (e.RealFirst + " " + e.RealLast == first + " " + last) found = e;
  return found;
}

bool AliasTaken(const std::string& alias) {
  for (const AliasEntry& e : ReadAliases())
    if (e.Alias() == alias) return true;
  return false;
}

void ChooseAlias(Game& g) {
  Session& io = g.io;
  std::optional<AliasEntry> entry;
  RunUnderProcedureTrap(io, TrappedOperation::kAliasFile, [&] { entry = FindAlias(RealFirstName(io), io.LastName); });
  if (!entry) {
    for (;;) {
      do {
        entry = AskForAlias(g);
      } while (!entry);
      // Another new caller may have taken the alias while this one confirmed
      // it: checked again in the same action as the line is added.
      bool taken = false;
      RunUnderProcedureTrap(io, TrappedOperation::kAliasFile, [&] {
        taken = AliasTaken(entry->Alias());
        if (!taken) AppendAlias(*entry);
      });
      if (!taken) break;
      SayAliasInUse(io);
    }
    Alert(io, "Your Alias has been recorded. Have fun!");
    PrintBlank(io);
  }
  io.FirstName = entry->AliasFirst;
  io.LastName = entry->AliasRest;
}

Next Login(Game& g) {
  Session& io = g.io;
  PrintLineAfterBlank(io, "Welcome " + io.FirstName + "!");
  PrintLine(io, "Searching my records for your name.");
  if (io.NameFiltered) {
    // The names as filtered could be another caller's: he would play that player.
    SendLine(io, "Your name holds a character the game cannot store; please ask the sysop.");
    throw EndCall(EndReason::kLoginRefused);
  }
  if (!io.Guest() && LooksLikeGuestName(io.FirstName)) {
    // Such a name is a guest's of another BBS: he would play that guest's player.
    SendLine(io, "A name that begins with a [TAG] is kept for callers of other BBSes; please ask the sysop.");
    throw EndCall(EndReason::kLoginRefused);
  }
  ChooseAlias(g);
  // As stored in the player record: a one-word alias keeps its blank.
  const std::string stored_name = io.FirstName + " " + io.LastName;
  g.PlayerName = ShownName(stored_name);
  g.PlayerRec = 0;
  for (int r = 2; r <= g.config().LastPlayerRecord(); ++r) {
    Record rec = g.data().ReadRecord(r);
    if (GetText(rec, GetNumber(rec, player_field::kNameLength)) == stored_name) {
      g.PlayerRec = r;
      break;
    }
  }
  if (g.PlayerRec != 0) {
    io.Fore = 2;
    PrintBlank(io);
    Logon(g);
  } else {
    EnterNewPlayer(g, stored_name);
  }
  EnterGame(g);
  return Next::kArrive;
}

void Logon(Game& g) {
  Session& io = g.io;
  const int today = g.call.Today;
  Record rec = g.data().ReadRecord(g.PlayerRec);
  PlayerRecord p = DecodePlayer(rec);
  int last = ClampedInt(p.LastCallDay, Rounding::kHalfEven);
  g.PlayerName = ShownName(p.Alias);
  if (today == last) SendLine(io, "You have been on today.");
  int killer = ClampedInt(p.KilledBy, Rounding::kHalfEven);
  double turns = p.TurnsLeft;
  SetNumber(rec, player_field::kLastCallDay, today);
  if (today != last) {
    if (turns < g.config().TurnsPerDay) turns = g.config().TurnsPerDay;
    SetNumber(rec, player_field::kTurnsLeft, turns);
    SetNumber(rec, player_field::kLotteryPlays, 0);
  }
  // A destroyed ship is fitted out again with the day's turns, in the same
  // write as the day's stamp; the caller is told the count he will play with.
  const bool refused = killer == g.PlayerRec && today == last;
  if (killer != 0 && !refused) FitOutShip(g, rec);
  // A ship that stays destroyed today stays out of every sector.
  if (!refused) SetRightForPlay(rec, g.config().MaxHolds);
  g.data().WriteRecord(g.PlayerRec, rec);
  AppendNews("-=*=- " + Today(g) + " " + g.PlayerName + " Logged on -=*=-");
  const double playing_turns = killer != 0 && !refused ? g.config().TurnsPerDay : turns;
  PrintBlank(io);
  SendLine(io, "You have" + NumberText(playing_turns) + " turns left.");
  if (killer == 0) return;
  PrintBlank(io);
  ReportKiller(g, killer);
  if (killer == g.PlayerRec) {
    SendLine(io, "You managed to kill yourself on your last time on.");
    if (refused) {
      PrintBlank(io);
      io.Bright = 1;
      io.Blink = 1;
      io.Fore = 7;
      SendLine(io, "You will be allowed to play again tomorrow!");
      throw EndCall(EndReason::kLoginRefused);
    }
  } else if (killer > 1 && killer <= g.config().LastPlayerRecord()) {
    Record killer_rec = g.data().ReadRecord(killer);
    if (GetNumber(killer_rec, player_field::kNameLength) != 0) {
      io.Bright = 1;
      io.Blink = 1;
      SendLine(io, ShownName(DecodePlayer(killer_rec).Alias) + " destroyed your ship!");
    }
  }
  PrintBlank(io);
  SendLine(io, "Your ship is being initialized.");
  Pause(io, 5);
}

void InitShip(Game& g, int record) {
  Session& io = g.io;
  PrintBlank(io);
  SendLine(io, "Your ship is being initialized.");
  Record rec = g.data().ReadRecord(record);
  FitOutShip(g, rec);
  g.data().WriteRecord(record, rec);
}

void FitOutShip(Game& g, Record& rec) {
  FitNewShip(rec, LoadConfig(g.data(), Program::kGame, g.io.LocalMode == 1), g.call.Today);
}

void OfferInstructions(Game& g) {
  if (AskYesNo(g.io, "Do you want instructions (Y/N) [N]? ") == "Y") ShowTextFile(g.io, "ktinstr.doc");
}

}  // namespace kt
