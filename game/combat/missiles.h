#pragma once
// Cruise missiles and sensor robots: the launches, the one Flight that
// carries every missile and robot (the player's, a ship's shot back, the
// Xannor's), and the two counter-strikes.

#include <string>

namespace kt {

struct Game;
class HeldReport;
enum class Next;

// Who a flight flies for and what it leaves to strike back. A flight's
// state lives only as long as the launch that started it.
struct FlightState {
  int Launcher = 0;          // a player record, or -1 for the Xannor
  std::string LauncherName;  // as the reports and the newspaper name him
  int ShotBackTarget = 0;    // the last ship hit and not destroyed
  int XannorRevenge = 0;     // the launcher whose missiles left a Xannor group alive
  bool StrikingBack = false;  // a defender's or the Xannor's flight at whoever hit them
  // A flight striking back: the Union police let it by, it ignores the avoid
  // list and a ship it destroys plays no tune. Decided by who flies it, not
  // by what the flight has hit so far.
  bool CounterStrike() const { return StrikingBack; }
};

// A flight state for the current player.
FlightState PlayerFlight(Game& g);

// The R command (also from the computer, the Earth shop and the planet menu).
Next LaunchRobot(Game& g);
// The ! command (also from the computer).
Next LaunchMissiles(Game& g);

// Flies a robot, or `count` missiles, from `start` along the shortest
// course to `target`; the missiles are used up by what they hit. Part of
// an action: it writes inside the caller's transaction and what it reports
// goes to `out`, told once the action is committed.
void Flight(Game& g, FlightState& state, int start, int target, bool robot, double count, HeldReport& out);

// The ship in state.ShotBackTarget fires back at the current player, as
// part of the launch that hit it (see Flight); true when that destroyed him
// (his death is recorded, the caller ends the call).
bool ShotBack(Game& g, FlightState& state, HeldReport& out);
// The Xannor fire from their headquarters at a random sector, or, after
// state.XannorRevenge was set, at the sector of that player (the current
// player, or a ship whose shot back left their group alive); only at a player whose score
// is very high unless for revenge. True when that destroyed him (his death
// is recorded). Part of an action, as ShotBack.
bool XannorMissiles(Game& g, FlightState& state, HeldReport& out);
// The same as an action of its own: committed, then told.
bool XannorMissiles(Game& g, FlightState& state);

}  // namespace kt
