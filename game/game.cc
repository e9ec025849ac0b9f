/*
 * Loads the current player's record into the Game and works out where other players appear to be.
 * PlayerSectorOf relies on the Detected table, which MarkDetected grows when needed.
 * DrawBasePrices draws a run's three base trade prices.
 */
#include "game/game.h"

#include <algorithm>

#include "door/end_call.h"
#include "door/output.h"
#include "gamedata/fields.h"
#include "gamedata/text.h"
#include "gamedata/mbf.h"
#include "gamedata/whole_number.h"

namespace kt {

void LoadPlayer(Game& g) {
  g.Ship = DecodePlayer(g.data().ReadRecord(g.PlayerRec));
  // A sector beyond the universe is damage to the player's own record: the
  // call ends in order with one line rather than reading other records as sectors.
  const int sectors = g.config().Sectors();
  // The negated comparison also refuses a NaN sector. With 1000 sectors, 1000.4 passes and 1000.6
  // ends the call.
  if (!(g.Ship.Sector <= sectors + 0.5)) {
    SendLine(g.io, "Your ship's record is damaged (sector" + NumberText(g.Ship.Sector) + "). Please tell your sysop.");
    throw EndCall(EndReason::kError);
  }
  // A negative stored sector is kept, but it is clamped to no lower than minus the sector count.
  // SectorRec counts sector records on from the last player record.
  g.Sector = std::max(ClampedInt(g.Ship.Sector, Rounding::kHalfEven), -sectors);
  g.SectorRec = g.Sector + g.config().LastPlayerRecord();
  g.Credits = g.Ship.Credits;
  g.CloakBonus = g.Ship.Cloak < 0 ? 0.15 : 0.0;
}

int PlayerSectorOf(Game& g, int r) {
  if (r < 2 || r > g.config().LastPlayerRecord()) return 0;
  const PlayerRecord p = DecodePlayer(g.data().ReadRecord(r));
  if (p.IsFree() || p.IsDead()) return 0;
  const int sector = ClampedInt(p.Sector, Rounding::kHalfEven);
  // Detected is indexed by record and may be shorter than r, so an index beyond its end counts as
  // not found.
  const bool seen = r == g.PlayerRec || (static_cast<size_t>(r) < g.Detected.size() && g.Detected[static_cast<size_t>(r)]);
  return p.Cloak < 0 && !seen ? -sector : sector;
}

void MarkDetected(Game& g, int r) {
  if (r < 0) return;
  // The table grows with false entries, so records that were never marked stay undetected.
  if (g.Detected.size() <= static_cast<size_t>(r)) g.Detected.resize(static_cast<size_t>(r) + 1, false);
  g.Detected[static_cast<size_t>(r)] = true;
}

void SetPlayerField(Game& g, int offset, double value) { g.data().SetNumber(g.PlayerRec, offset, value); }

std::array<double, 3> DrawBasePrices(Random& random) {
  const float middle[3] = {20, 30, 40};
  const float spread[3] = {5, 7, 10};
  std::array<double, 3> prices{};
  for (int c = 0; c < 3; ++c) {
    float r1 = static_cast<float>(random.Next());
    float r2 = static_cast<float>(random.Next());
    prices[static_cast<size_t>(c)] = middle[c] - spread[c] * r1 + spread[c] * r2;
  }
  return prices;
}

}  // namespace kt
