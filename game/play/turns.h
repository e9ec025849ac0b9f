#pragma once
// Turn accounting shared by every command that costs a turn, and the
// skewed draw used for losses.

#include "gamedata/clock.h"

namespace kt {

struct Game;

// True (after "Sorry but you have no turns left.") when the player has none.
bool OutOfTurns(Game& g);
// Takes one turn; below 41 turns says how many are left. With a chance of
// 1 % the Xannor strike at a player whose score is very high; a ship that
// strike destroys ends the call.
void DeductTurn(Game& g);
// DeductTurn in three steps, for an action that writes the spent turn
// together with its other changes: SpendTurn writes the player's turns
// less one (inside the caller's transaction) and returns them;
// TurnStrikeDrawn draws the 1 % chance; after the commit, TurnSpent says
// how many are left and lets the Xannor strike.
double SpendTurn(Game& g);
bool TurnStrikeDrawn(Game& g);
void TurnSpent(Game& g, double turns, bool strike);
// The Xannor strike a spent turn may bring, as its own action.
void XannorTurnStrike(Game& g);

// k nested draws: each a whole number from 1 to the previous result, the
// first from 1 to n, re-seeded from the clock before each. k or n of 0
// leaves `r` as it was.
int NestedRandom(Random& random, Clock& clock, int k, int n, int r = 0);

}  // namespace kt
