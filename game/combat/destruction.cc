/*
 * Handles a ship's death and what follows for the current caller. ShipDestroyed records the death
 * through RecordShipDeath, tells a killer who is the current player about port titles, and writes
 * the newspaper line. Salvage gives the current player random shares of the wreck, and
 * OwnShipDestroyed ends the call.
 */
#include "game/combat/destruction.h"

#include <algorithm>
#include <cmath>

#include "door/output.h"
#include "door/sound.h"
#include "game/call.h"
#include "game/combat/answers.h"
#include "game/game.h"
#include "game/play/sector_display.h"
#include "gamedata/fields.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"

namespace kt {

// Any other code, neither the current player nor a player record, falls back to the current
// player's name.
std::string KillerName(Game& g, int killer) {
  if (killer == -1) return "The Xannor";
  if (killer == -2) return "Mercenaries";
  if (killer == g.PlayerRec) return g.PlayerName;
  if (IsPlayerRecord(g.config(), killer)) return PlayerAlias(g, killer);
  return g.PlayerName;
}

ShipDeath ShipDestroyed(Game& g, int victim, int killer) {
  ShipDeath death = RecordShipDeath(g.data(), g.config(), victim, killer);
  // The titles line needs ports actually passed to the killer, at least one of them, and the
  // killer being this caller.
  if (death.PortsToKiller && death.Ports > 0 && killer == g.PlayerRec) {
    SendLine(g.io, "The titles to" + NumberText(death.Ports) + " ports of " + death.VictimName + " are now yours!");
  }
  // A victim who is his own killer died without a player killer, so the news names no one.
  if (victim == killer) AppendNews("  -  " + death.VictimName + " was killed!");
  else AppendNews("  -  " + KillerName(g, killer) + " killed " + death.VictimName);
  // The reload keeps g's cached fields in step with the records the death changed.
  if (killer == g.PlayerRec || victim == g.PlayerRec) LoadPlayer(g);
  return death;
}

void Salvage(Game& g, int victim, const ShipDeath& death) {
  Session& io = g.io;
  if (!IsPlayerRecord(g.config(), g.PlayerRec)) return;
  PrintBlank(io);
  SendLine(io, "You destroyed the ship and salvaged the following:");
  const PlayerRecord wreck = DecodePlayer(g.data().ReadRecord(victim));
  Random& rnd = io.random;
  // Each amount is the floor of a random fraction, with negatives taken as 0; for example, 40
  // holds and a draw of 0.5 give 20.
  double holds = std::floor(std::max(0.0, wreck.Holds) * rnd.Next());
  const double credits = std::floor(rnd.Next() * std::max(0.0, death.CreditsBefore));
  const double robots = std::floor(rnd.Next() * std::max(0.0, wreck.SensorRobots));
  const double missiles = std::floor(rnd.Next() * std::max(0.0, wreck.Missiles));

  Record rec = g.data().ReadRecord(g.PlayerRec);
  PlayerRecord me = DecodePlayer(rec);
  bool any = false;
  if (credits != 0) {
    me.Credits += credits;
    SendLine(io, "Credits:" + NumberText(credits));
    any = true;
  }
  if (robots != 0) {
    me.SensorRobots += robots;
    SendLine(io, "Sensor robots:" + NumberText(robots));
    any = true;
  }
  if (missiles != 0) {
    me.Missiles += missiles;
    SendLine(io, "Cruise Missiles:" + NumberText(missiles));
    any = true;
  }
  // Capped so the ship never passes MaxHolds; if it is already at or above the cap, holds is zero
  // or less and no hold is picked.
  if (me.Holds + holds > g.config().MaxHolds) holds = g.config().MaxHolds - me.Holds;
  // The holds are picked one by one from the wreck: ore, organics,
  // equipment or empty, in proportion to what is left of each.
  std::array<double, 3> cargo{};
  double empty = 0;
  if (holds > 0) {
    std::array<double, 3> left = {std::max(0.0, wreck.Cargo[0]), std::max(0.0, wreck.Cargo[1]),
                                  std::max(0.0, wreck.Cargo[2])};
    int in_wreck = WholeCount(wreck.Holds);
    // Each pick draws x below the wreck's remaining holds, which shrink by one per pick. With 5
    // ore and 3 organics left, x = 6 falls in organics and x = 9 lands past all cargo, giving an
    // empty hold.
    for (int n = WholeCount(holds); n > 0 && in_wreck > 0; --n, --in_wreck) {
      const double x = RandomInt(rnd, io.clock, in_wreck) - 1;
      double below = 0;
      int kind = 3;
      for (int c = 0; c < 3; ++c) {
        below += left[static_cast<size_t>(c)];
        if (x < below) {
          kind = c;
          break;
        }
      }
      if (kind < 3) {
        left[static_cast<size_t>(kind)] -= 1;
        cargo[static_cast<size_t>(kind)] += 1;
      } else {
        empty += 1;
      }
    }
    me.Holds += empty + cargo[0] + cargo[1] + cargo[2];
    for (size_t c = 0; c < 3; ++c) me.Cargo[c] += cargo[c];
  }
  EncodePlayer(me, rec);
  g.data().WriteRecord(g.PlayerRec, rec);
  if (empty != 0) SendLine(io, NumberText(empty) + " empty" + " holds ");
  const char* with[3] = {"with ore", "with organics", "with equipment"};
  for (size_t c = 0; c < 3; ++c)
    if (cargo[c] != 0) SendLine(io, NumberText(cargo[c]) + " holds " + with[c]);
  // Holds gained also count, so NOTHING! appears only when every share came to zero.
  any = any || empty != 0 || cargo[0] != 0 || cargo[1] != 0 || cargo[2] != 0;
  if (!any) SendLine(io, "NOTHING!");
  LoadPlayer(g);
}

void OwnShipDestroyed(Game& g, int killer) {
  Session& io = g.io;
  io.Fore = 3;
  Alert(io, "Your ship has been destroyed!");
  PlayTune(io, 3);
  // Zero means no one else is to blame, so the player counts as his own killer.
  if (killer == 0) killer = g.PlayerRec;
  // A nonzero killed-by field means the action that killed him has already recorded the death.
  if (g.data().GetNumber(g.PlayerRec, player_field::kKilledBy) == 0) ShipDestroyed(g, g.PlayerRec, killer);
  LeaveGame(g);
}

}  // namespace kt
