/*
 * Charges the player first. It then walks every other player record whose sector in this call's
 * table is negative, marks each detected and names those with a name. A closing line tells when
 * none was found.
 */
#include "game/commerce/anti_cloak.h"

#include <algorithm>

#include "door/output.h"
#include "door/sound.h"
#include "game/commerce/port_trading.h"
#include "gamedata/records.h"
#include "gamedata/text.h"

namespace kt {

void AntiCloak(Game& g, double price) {
  Session& io = g.io;
  // Paid first: what it shows comes after the purchase stands.
  AddCredits(g, -price);
  PrintLine(io, "Anti-Cloaking device activated!");
  PrintBlank(io);
  io.Fore = 2;
  io.Bright = 1;
  PrintLine(io, "Waves of electromagnetic disruption flood the galaxy...");
  PrintBlank(io);
  PlayTune(io, 2);
  io.Fore = 6;
  bool uncloaked = false;
  for (int r = 2; r <= g.config().LastPlayerRecord(); ++r) {
    // The loop takes a negative sector from PlayerSectorOf as cloaked; a record with an empty name
    // is still marked but not announced.
    if (r == g.PlayerRec || PlayerSectorOf(g, r) >= 0) continue;
    MarkDetected(g, r);
    PlayerRecord p = DecodePlayer(g.data().ReadRecord(r));
    if (p.NameLength == 0) continue;
    uncloaked = true;
    io.Bright = 1;
    PrintLine(io, ShownName(p.Alias) + " is uncloaked!");
    PlayTune(io, 1);
  }
  io.Fore = 2;
  if (!uncloaked) PrintLine(io, "Too bad noone was cloaked anyhow!");
  PrintBlank(io);
  io.Bright = 1;
  PrintLine(io, "...the effect fades.");
  PlayTune(io, 5);
  io.Fore = 3;
}

}  // namespace kt
