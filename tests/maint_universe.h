#pragma once
// A mid-game universe for whole maintenance runs: every player record in
// use, warps, ports with treasuries, planets, fighters and mines of players
// and both factions spread over the sectors, the Xannor groups placed, and
// radio and newspaper files of a realistic size. Written into the current
// directory; the same seed gives the same files.

#include <cstdint>

namespace kt::testing {

struct MidGameSize {
  int players = 50;
  int sectors = 1000;
  int ports = 300;
  int planets = 75;
  int radio_messages = 1500;
  int news_lines = 400;
};

void MakeMidGameUniverse(uint32_t seed, const MidGameSize& size = {});

}  // namespace kt::testing
