#include "game/game.h"

#include "gamedata/fields.h"
#include "gamedata/mbf.h"

namespace kt {

void LoadPlayer(Game& g) {
  g.Ship = DecodePlayer(g.data().ReadRecord(g.PlayerRec));
  g.Sector = static_cast<int>(RoundHalfEven(g.Ship.Sector));
  g.SectorRec = g.Sector + g.config().LastPlayerRecord();
  g.Credits = g.Ship.Credits;
  g.CloakBonus = g.Ship.Cloak < 0 ? 0.15 : 0.0;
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
