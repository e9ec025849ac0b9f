/*
 * Turn accounting. OutOfTurns and SpendTurn reload the player before reading TurnsLeft, and
 * SpendTurn writes that count less one. TurnSpent reports the count, may run the Xannor strike,
 * and then reloads the player so callers see the strike's changes. DeductTurn chains SpendTurn,
 * TurnStrikeDrawn and TurnSpent in that order.
 */
#include "game/play/turns.h"

#include "door/output.h"
#include "game/combat/destruction.h"
#include "game/combat/missiles.h"
#include "game/game.h"
#include "gamedata/fields.h"
#include "gamedata/text.h"

namespace kt {

bool OutOfTurns(Game& g) {
  LoadPlayer(g);
  if (g.Ship.TurnsLeft > 0) return false;
  Alert(g.io, "Sorry but you have no turns left.");
  return true;
}

double SpendTurn(Game& g) {
  LoadPlayer(g);
  const double turns = g.Ship.TurnsLeft - 1;
  SetPlayerField(g, player_field::kTurnsLeft, turns);
  return turns;
}

void TurnSpent(Game& g, double turns, bool strike) {
  // The count is shown only from 40 down, so a player with many turns is not told after each move.
  if (turns < 41) {
    g.io.Fore = 3;
    g.io.Bright = 1;
    g.io.Blink = 1;
    PrintLine(g.io, "One Turn Deducted," + NumberText(turns) + " left.");
  }
  if (strike) XannorTurnStrike(g);
  LoadPlayer(g);
}

void XannorTurnStrike(Game& g) {
  FlightState state = PlayerFlight(g);
  if (XannorMissiles(g, state)) OwnShipDestroyed(g);
}

bool TurnStrikeDrawn(Game& g) { return g.io.random.Next() > 0.99; }

void DeductTurn(Game& g) {
  const double turns = SpendTurn(g);
  TurnSpent(g, turns, TurnStrikeDrawn(g));
}

int NestedRandom(Random& random, Clock& clock, int k, int n, int r) {
  // A zero count or range leaves `r` as passed. Otherwise each draw becomes the next range: with k
  // = 2 and n = 10, a first draw of 7 limits the second to 1..7.
  if (k == 0 || n == 0) return r;
  for (int i = 0; i < k; ++i) {
    r = RandomInt(random, clock, n);
    n = r;
  }
  return r;
}

}  // namespace kt
