/*
 * Starts a decision on the data file, and tells the caller in bright text when his decision was
 * refused.
 */
#include "game/decision.h"

#include "door/output.h"
#include "game/game.h"
#include "gamedata/data_file.h"

namespace kt {

void BeginDecision(Game& g) { g.data().BeginDecision(); }

void TellRefusal(Game& g) {
  g.io.Bright = 1;
  PrintLineAfterBlank(g.io, "Someone else changed things while you decided. Nothing was done.");
}

}  // namespace kt
