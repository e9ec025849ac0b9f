#include "game/decision.h"

#include "game/commerce/port_trading.h"
#include "game/game.h"
#include "game/planets/planet_growth.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/records.h"

namespace kt {

void BeginDecision(Game& g) { g.data().BeginDecision(); }

bool DerivedChangeOnly(const ConfigRecord& config, int n, const Record& kept, const Record& now) {
  Record expected = kept;
  if (n >= 2 && n <= config.LastPlayerRecord()) {
    SetNumber(expected, player_field::kScore, GetNumber(now, player_field::kScore));
  } else if (config.Planets() > 0 && n >= config.PlanetRecord(1) && n <= config.PlanetRecord(config.Planets())) {
    const PlanetRecord grown_to = DecodePlanet(now);
    PlanetRecord p = DecodePlanet(kept);
    GrowPlanet(p, grown_to.UpdateDay, grown_to.UpdateMinute);
    EncodePlanetNumbers(p, expected);
  } else if (n >= config.PortRecord(1) && n <= config.LastPortRecord()) {
    const PortRecord grown_to = DecodePort(now);
    PortRecord p = DecodePort(kept);
    GrowPort(p, grown_to.RefreshDay, grown_to.RefreshMinute);
    EncodePort(p, expected);
  } else {
    return false;
  }
  return expected.bytes == now.bytes;
}

void WatchDecisions(Game& g) {
  g.data().SetDerivedChange(
      [&g](int n, const Record& kept, const Record& now) { return DerivedChangeOnly(g.config(), n, kept, now); });
}

}  // namespace kt
