#include "game/combat/encounter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "door/input.h"
#include "door/output.h"
#include "door/sound.h"
#include "door/text_display.h"
#include "game/combat/answers.h"
#include "game/combat/destruction.h"
#include "game/combat/fighters_mines.h"
#include "game/combat/ship_attack.h"
#include "game/decision.h"
#include "game/commerce/earth_shop.h"
#include "game/commerce/port_trading.h"
#include "game/game.h"
#include "game/play/presence.h"
#include "game/held_report.h"
#include "game/main_loop.h"
#include "game/play/sector_display.h"
#include "game/teams/radio.h"
#include "game/teams/team_menu.h"
#include "gamedata/fields.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {

constexpr int kXannor = -1;
constexpr int kMercenaries = -2;
// The record of sector 21 keeps the last victor over the Xannor headquarters.
constexpr int kXannorVictorSector = 21;
// A retreat draws a warp slot at most this often before it takes the first
// usable warp: a pinned clock re-seeds the draw with the same value.
constexpr int kRetreatDraws = 12;

SectorRecord ReadSector(Game& g) { return DecodeSector(g.data().ReadRecord(g.SectorRec)); }

// Writes the sector's fighters; none left clears the owner.
void WriteSectorFighters(Game& g, double fighters) {
  Record r = g.data().ReadRecord(g.SectorRec);
  fighters = std::max(0.0, fighters);
  SetNumber(r, sector_field::kFighters, fighters);
  if (fighters < 1) SetNumber(r, sector_field::kFighterOwner, 0);
  g.data().WriteRecord(g.SectorRec, r);
}

std::string& FirstName(Game& g) { return g.io.FirstName; }

int RetreatTarget(Game& g) {
  const int here = g.Sector;
  const double previous = g.Ship.PreviousSector;
  int target = previous >= 1 && previous <= SectorCount(g) ? static_cast<int>(previous) : 0;
  for (int draw = 0; draw < kRetreatDraws && (target == 0 || target == here); ++draw)
    target = g.Warps[static_cast<size_t>(RandomInt(g.io.random, g.io.clock, 6) - 1)];
  if (target == 0 || target == here) {
    for (int w : g.Warps)
      if (w != 0 && w != here) return w;
    return here;  // no warp leads elsewhere: the ship stays
  }
  return target;
}

enum class Escape { kEscaped, kCaught, kCounterAttack };

Escape EscapeDecision(Game& g, double enemy, HeldReport& out) {
  Session& io = g.io;
  const bool cloaked = g.CloakBonus > 0;
  if (g.Ship.Fighters < 1 && g.Ship.Shields < 1 && enemy > 0) {
    if (cloaked && io.random.Next() > 0.33) return Escape::kEscaped;
    out.Fore(1).Line("You didn't escape!");
    return Escape::kCaught;
  }
  if (!(io.random.Next() > 0.66 && enemy > 0)) return Escape::kEscaped;
  if (cloaked && io.random.Next() > 0.75) return Escape::kEscaped;
  return Escape::kCounterAttack;
}

// The enemy's attack on a retreating ship, on g.Ship's fighters and shields
// and the sector's `enemy`; true when the defenders are gone.
bool CounterAttack(Game& g, double& enemy, HeldReport& out) {
  Session& io = g.io;
  out.Line("ENEMY COUNTER-ATTACK!").Tune(5);
  enemy = std::max(0.0, enemy);
  double mine = std::max(0.0, g.Ship.Fighters);
  double lost = 0, destroyed = 0;
  while (enemy - destroyed > 0 && mine - lost > 0) {
    const double step = enemy - destroyed > 100 && mine - lost > 100 ? 100 : 1;
    if (io.random.Next() >= 0.45) lost += step;
    else destroyed += step;
  }
  lost = std::min(lost, mine);
  destroyed = std::min(destroyed, enemy);
  mine -= lost;
  enemy -= destroyed;
  g.Ship.Fighters = mine;
  out.Line("You lost" + NumberText(lost) + " fighters," + NumberText(mine) + " remain");
  out.Line("Enemy lost" + NumberText(destroyed) + " fighters," + NumberText(enemy) + " remain");
  if (mine < 1 && enemy > 0 && g.Ship.Shields > 0) {
    out.Blank().Line("Enemy attacking your ship!").Tune(5);
    FightersVsShields(io.random, enemy, g.Ship.Shields, out);
  }
  out.Blank();
  return enemy < 1;
}

// The radio in a battle; for a player's fighters, their offer to surrender
// and the caller's answer: true when he accepts.
bool SurrenderRadio(Game& g, double owner) {
  Session& io = g.io;
  LoadPlayer(g);
  PrintLineAfterBlank(io, "RADIO MESSAGE COMING IN!");
  PlayTune(io, 4);
  PrintLineAfterBlank(io, "This is the captain of the fighter group in sector" + NumberText(g.Sector));
  if (owner > 1) {
    Alert(io, "WE WISH TO SURRENDER!!!");
    return AskYesNo(io, "Will you accept our surrender? [Y]/N -=>") != "N";
  }
  if (owner == kXannor) {
    PrintLine(io, "Whee fyte to the deeth hoo-man slyme!");
    PlayTune(io, 5);
  } else if (owner == kMercenaries) {
    PrintLine(io, "We'll DIE before joining with a slime like you " + FirstName(g) + "!");
    PlayTune(io, 5);
  }
  return false;
}

// The fighting so far, written before the caller is asked anything: the
// ship's losses and the sector's.
void CommitFighting(Game& g, double lost, double enemy_left) {
  RecordTransaction fighting(g.data());
  WriteSectorFighters(g, enemy_left);
  Record r = g.data().ReadRecord(g.PlayerRec);
  SetNumber(r, player_field::kFighters, std::max(0.0, GetNumber(r, player_field::kFighters) - lost));
  g.data().WriteRecord(g.PlayerRec, r);
  fighting.Commit();
}

// A player's fighters offer to surrender, a decision of its own: the radio,
// the answer and, when he accepts, the sector's fighters (of `owner`, as
// they stand) joining his ship. The number that joined, or nullopt when he
// declined or the fighters are gone. A refusal brings the radio again.
std::optional<double> Surrender(Game& g, double owner) {
  for (;;) {
    std::optional<std::optional<double>> joined = Decide(g, [&]() -> std::optional<double> {
      if (ReadSector(g).FighterOwner != owner || !(ReadSector(g).Fighters > 0)) return std::nullopt;
      if (!SurrenderRadio(g, owner)) return std::nullopt;
      const SectorRecord sector = ReadSector(g);
      if (sector.FighterOwner != owner || !(sector.Fighters > 0)) return std::nullopt;
      RecordTransaction joining(g.data());
      WriteSectorFighters(g, 0);
      Record r = g.data().ReadRecord(g.PlayerRec);
      SetNumber(r, player_field::kFighters, GetNumber(r, player_field::kFighters) + sector.Fighters);
      g.data().WriteRecord(g.PlayerRec, r);
      joining.Commit();
      return sector.Fighters;
    });
    if (joined) return *joined;
  }
}

std::string VictoryText(Game& g) {
  return "Congratulations go to " + g.PlayerName + " who defeated the Xannor HQ!!!";
}

// The bonus and the victor's mark of a fallen Xannor headquarters, written
// inside the battle's transaction.
void RecordHeadquartersVictory(Game& g) {
  AddCredits(g, 1000000);
  if (kXannorVictorSector <= SectorCount(g))
    g.data().SetNumber(g.config().SectorRecord(kXannorVictorSector), sector_field::kXannorGroup, g.PlayerRec);
}

// What the victor is told and the radio, once the victory is committed.
void XannorHeadquartersVictory(Game& g) {
  Session& io = g.io;
  for (int i = 0; i < 3; ++i) TransmitRadio(g, kEveryone, kEveryone, VictoryText(g));
  io.Fore = 7;
  ShowTextFile(io, "XannorHQ.TXT");
  PrintLine(io, "[PAUSE]");
  Pause(io, 99);
  LoadPlayer(g);
  PrintBlank(io);
  Alert(io, "Collect 1,000,000 credits bonus!");
  for (int i = 0; i < 3; ++i) PlayTune(io, 2);
}

std::string BonusText(double bonus, double destroyed) {
  return NumberText(bonus) + " turns bonus for destroying" + NumberText(destroyed) + " Xannor!!";
}

std::optional<Next> AttackFighters(Game& g) {
  Session& io = g.io;
  PrintLine(io, "<Attack>");
  // The decision rests on the group as the caller chose to attack it.
  ReadSector(g);
  LoadPlayer(g);
  if (!(g.Ship.Fighters > 0)) {
    Alert(io, "You don't have any fighters!");
    return std::nullopt;
  }
  Prompt(io, "How many fighters do you wish to use? ");
  std::optional<double> committed = ReadAmount(io);
  if (!committed) return std::nullopt;
  LoadPlayer(g);
  if (*committed > g.Ship.Fighters) {
    Alert(io, "You only have" + NumberText(g.Ship.Fighters) + "!");
    return std::nullopt;
  }
  if (*committed < 1) return std::nullopt;
  return Battle(g, *committed);
}

// The Mercenaries' refusal: the ship dies when it has nothing to fight
// with, else they fight all the fighters on board.
std::optional<Next> MercenariesAttack(Game& g) {
  LoadPlayer(g);
  if (g.Ship.Fighters < 1 && g.Ship.Shields < 1) OwnShipDestroyed(g);
  return Battle(g, g.Ship.Fighters);
}

std::optional<Next> BribeFighters(Game& g) {
  Session& io = g.io;
  LoadPlayer(g);
  const SectorRecord sector = ReadSector(g);
  const double enemy = sector.Fighters;
  if (sector.FighterOwner != kMercenaries) {
    Alert(io, "We don't accept no Bribes " + FirstName(g) + "!");
    if (sector.FighterOwner == kXannor || (enemy > g.Ship.Fighters && io.random.Next() < 0.33))
      return Battle(g, g.Ship.Fighters);
    return Next::kArrive;
  }
  if (sector.Planet != 0) {
    Alert(io, "Scram " + FirstName(g) + ", This planet is OURS!");
    return Next::kArrive;
  }
  if (io.random.Next() < 0.05 || (enemy > g.Ship.Fighters && io.random.Next() > 0.9)) {
    Alert(io, "We just want your miserable life " + FirstName(g) + "!");
    return MercenariesAttack(g);
  }
  PrintLineAfterBlank(io, "We MAY join up if you pay us enough " + FirstName(g) + "!");
  Prompt(io, "You have" + NumberText(g.Credits) + " credits. How much do you offer? -+>");
  std::optional<double> offer = ReadAmount(io);
  if (!offer) return Next::kArrive;
  LoadPlayer(g);
  if (*offer > g.Credits || *offer < enemy * (1 + 2 * io.random.Next())) {
    Alert(io, "You insult us " + FirstName(g) + "! Prepare to DIE!");
    return MercenariesAttack(g);
  }
  RecordTransaction bribe(g.data());
  Record s = g.data().ReadRecord(g.SectorRec);
  SetNumber(s, sector_field::kFighters, 0);
  SetNumber(s, sector_field::kFighterOwner, 0);
  g.data().WriteRecord(g.SectorRec, s);
  Record p = g.data().ReadRecord(g.PlayerRec);
  SetNumber(p, player_field::kFighters, g.Ship.Fighters + enemy);
  SetNumber(p, player_field::kCredits, g.Credits - *offer);
  g.data().WriteRecord(g.PlayerRec, p);
  bribe.Commit();
  Alert(io, "Good Deal! We join up with you!");
  PlayTune(io, 1);
  LoadPlayer(g);
  return Next::kArrive;
}

void EncounterHelp(Game& g) {
  Session& io = g.io;
  PrintLineAfterBlank(io, "<Help>");
  PrintBlank(io);
  for (const char* line : {"A - <A>ttack", "B - <B>ribe Fighters", "D - <D>rop a Mine",
                           "I - <I>nformation about your ship", "Q - <Q>uit the game", "R - <R>etreat",
                           "S - Display <S>ector", "T - <T>eam Menu"})
    PrintLine(io, line);
}

}  // namespace

bool HostileFighters(Game& g, const SectorRecord& sector) {
  if (!(sector.Fighters > 0)) return false;
  const double owner = sector.FighterOwner;
  if (owner == g.PlayerRec) return false;
  if (owner >= 2 && owner <= g.config().LastPlayerRecord() && g.Ship.Team != 0 &&
      DecodePlayer(g.data().ReadRecord(ActorCode(owner))).Team == g.Ship.Team)
    return false;
  return true;
}

Next Encounter(Game& g) {
  Session& io = g.io;
  ShowSector(g, g.Warps, false);
  Alert(io, "You have to defeat the fighters before you can enter this sector.");
  for (;;) {
    LoadPlayer(g);
    io.Fore = 3;
    PrintLineAfterBlank(io, "Fighters:" + NumberText(g.Ship.Fighters) + " /" + NumberText(ReadSector(g).Fighters));
    bool redisplay = false;
    while (!redisplay) {
      Prompt(io, "Option? (A,B,D,I,Q,R,S,T,?=Help):? ");
      std::string answer = ReadLineUpper(io);
      if (answer.empty()) answer = "?";
      redisplay = true;
      if (answer == "S") {
        ShowSector(g, g.Warps, false);
        continue;
      }
      if (answer == "I") {
        ShowShipInfo(g);
        continue;
      }
      // The whole answer is found wherever it occurs: BD is the bribe.
      constexpr std::string_view kOptions = "RAQBDT";
      const size_t at = kOptions.find(answer);
      // Each option is a decision of its own, begun when it is chosen; a
      // refused one brings the caller back here, never past the fighters.
      std::optional<std::optional<Next>> next = std::optional<Next>();
      switch (at == std::string_view::npos ? ' ' : kOptions[at]) {
        case 'R':
          next = Decide(g, [&] { return std::optional<Next>(Retreat(g)); });
          break;
        case 'A':
          next = Decide(g, [&] { return AttackFighters(g); });
          break;
        case 'Q':
          QuitGame(g);
          break;
        case 'B':
          next = Decide(g, [&] { return BribeFighters(g); });
          break;
        case 'D':
          if (Decide(g, [&] { LayMines(g); })) return Next::kArrive;
          next.reset();
          break;
        case 'T':
          TeamMenu(g);
          break;
        default:
          if (answer == "?") {
            EncounterHelp(g);
            break;
          }
          Alert(io, "Invalid command.");
          PrintBlank(io);
          redisplay = false;
      }
      if (!next) {
        // Refused: the fighters as they stand now, unless they are gone.
        LoadPlayer(g);
        if (!HostileFighters(g, ReadSector(g))) return Next::kRedisplaySector;
        continue;
      }
      if (*next) return **next;
    }
  }
}

Next Retreat(Game& g) {
  Session& io = g.io;
  PrintLine(io, "<Retreat>");
  LoadPlayer(g);
  const int target = RetreatTarget(g);
  const double enemy_before = ReadSector(g).Fighters;
  double enemy = enemy_before;
  HeldReport out;
  // The escape, every counter-attack and a death are decided first and
  // written together; the caller is told once they are committed.
  enum class End { kEscaped, kCaught, kWipedOut } end = End::kEscaped;
  for (;;) {
    const Escape escape = EscapeDecision(g, enemy, out);
    if (escape == Escape::kCaught) {
      end = End::kCaught;
      break;
    }
    if (escape == Escape::kEscaped) break;
    if (CounterAttack(g, enemy, out)) {
      out.Blank().Blink().Line("Defense force wiped out!");
      end = End::kWipedOut;
      break;
    }
    if (g.Ship.Fighters >= 1 || g.Ship.Shields >= 1) break;
  }
  const int left = g.Sector;
  {
    RecordTransaction retreat(g.data());
    if (enemy != enemy_before) WriteSectorFighters(g, enemy);
    Record r = g.data().ReadRecord(g.PlayerRec);
    SetNumber(r, player_field::kFighters, g.Ship.Fighters);
    SetNumber(r, player_field::kShields, g.Ship.Shields);
    if (end == End::kEscaped) {
      SetNumber(r, player_field::kSector, target);
      SetNumber(r, player_field::kPreviousSector, left);
    }
    g.data().WriteRecord(g.PlayerRec, r);
    if (end == End::kCaught) ShipDestroyed(g, g.PlayerRec, g.PlayerRec, out);
    retreat.Commit();
  }
  out.Tell(io);
  LoadPlayer(g);
  if (end == End::kCaught) OwnShipDestroyed(g);
  if (end == End::kWipedOut) return Next::kArrive;
  PrintLine(io, "You escaped!");
  PlayTune(io, 1);
  g.SkipMines = false;
  return Next::kArrive;
}

std::optional<Next> Battle(Game& g, double committed) {
  Session& io = g.io;
  // A ship without fighters has nothing to fight with: back to the menu.
  LoadPlayer(g);
  if (g.Ship.Fighters < 1) return std::nullopt;
  const SectorRecord sector = ReadSector(g);
  const double owner = sector.FighterOwner;
  const std::string owner_name = FighterOwnerName(g, ActorCode(owner));
  double enemy = std::max(0.0, sector.Fighters);
  // Since the last write (lost, destroyed) and in all (for the report).
  double lost = 0, destroyed = 0, all_lost = 0, all_destroyed = 0;
  bool asked = false;
  std::optional<double> surrendered;
  PlayTune(io, 2);
  io.random.Reseed(io.clock.SecondsSinceMidnight());
  while (lost < committed && destroyed < enemy) {
    const double step = committed - lost > 1000 && enemy - destroyed > 1000 ? 750 : 1;
    if (!asked && committed - lost > 10 * (enemy - destroyed)) {
      asked = true;
      if (owner > 1) {
        // A player's fighters offer to surrender: the battle so far stands
        // before the caller answers, and the answer is a decision of its own.
        if (lost > 0 || destroyed > 0) CommitFighting(g, lost, enemy - destroyed);
        all_lost += lost;
        all_destroyed += destroyed;
        committed -= lost;
        lost = destroyed = 0;
        surrendered = Surrender(g, owner);
        if (surrendered) break;
        // Declined: the battle goes on with the sector and the ship as they stand now.
        LoadPlayer(g);
        const SectorRecord now = ReadSector(g);
        enemy = now.FighterOwner == owner ? std::max(0.0, now.Fighters) : 0;
        committed = std::min(committed, g.Ship.Fighters);
        continue;
      }
      SurrenderRadio(g, owner);
    }
    if (io.random.Next() - g.CloakBonus > 0.45) lost += step;
    else destroyed += step;
  }
  // The battle is decided; its result, a bonus and a death are written
  // together before the caller is told any of it.
  LoadPlayer(g);
  HeldReport out;
  lost = std::min(lost, std::max(0.0, committed));
  destroyed = std::min(destroyed, enemy);
  double fighters = std::max(0.0, g.Ship.Fighters - lost);
  enemy -= destroyed;
  all_lost += lost;
  all_destroyed += destroyed;
  if (surrendered) {
    out.Blank().Line(" We join your forces!").Tune(1);
    out.News(NumberText(*surrendered) + " fighters in sector" + NumberText(g.Sector) + " surrendered to " +
             g.PlayerName);
    out.Line(NumberText(*surrendered) + " fighters surrendered!");
    enemy = 0;
  }
  out.Blank().Line(" You lost" + NumberText(all_lost) + " fighter(s)");
  out.Line(" You destroyed" + NumberText(all_destroyed) + " enemy fighters.");
  double shields = g.Ship.Shields;
  if (fighters < 1 && enemy > 0) {
    out.Alert("Fighters gone! Enemy attacking your ship!").Blank();
    FightersVsShields(io.random, enemy, shields, out);
  }
  const bool dead = fighters < 1 && shields < 1;
  const double bonus = owner == kXannor && !dead ? std::floor(all_destroyed / 250) : 0;
  const bool hq_falls = enemy < 1 && !dead && owner == kXannor && g.Sector == g.config().XannorSector();
  {
    // The sector gives up its fighters before the ship gains any.
    RecordTransaction result(g.data());
    WriteSectorFighters(g, enemy);
    Record r = g.data().ReadRecord(g.PlayerRec);
    SetNumber(r, player_field::kFighters, fighters);
    SetNumber(r, player_field::kShields, shields);
    if (bonus >= 1) SetNumber(r, player_field::kTurnsLeft, GetNumber(r, player_field::kTurnsLeft) + bonus);
    g.data().WriteRecord(g.PlayerRec, r);
    if (dead) ShipDestroyed(g, g.PlayerRec, g.PlayerRec, out);
    if (hq_falls) RecordHeadquartersVictory(g);
    result.Commit();
  }
  if (!dead && all_destroyed > 0)
    out.News(g.PlayerName + " destroyed" + NumberText(all_destroyed) + " fighters belonging to " + owner_name);
  if (bonus >= 1) out.News(g.PlayerName + " collected" + BonusText(bonus, all_destroyed));
  if (hq_falls) {
    const std::string stars(79, '*');
    out.News(stars).News(VictoryText(g)).News(stars);
  }
  out.Tell(io);
  LoadPlayer(g);
  if (dead) OwnShipDestroyed(g);
  PrintBlank(io);
  if (bonus >= 1) {
    io.Bright = 1;
    PrintLine(io, "Collect" + BonusText(bonus, all_destroyed));
    if (enemy < 1) ClearanceSale(g, true);
  }
  if (enemy >= 1) return std::nullopt;
  PrintLine(io, "You defeated all the fighters and have" + NumberText(fighters) + " left.");
  if (hq_falls) XannorHeadquartersVictory(g);
  return Next::kRedisplaySector;
}

}  // namespace kt
