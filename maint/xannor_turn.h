#pragma once
// The Xannor's daily turn: their headquarters and twenty fighter groups.
// Between runs a group is its sector (kept in sector record g) and the
// fighters owned by the Xannor there; during the turn they live here.

#include <array>

#include "gamedata/fields.h"
#include "maint/maint.h"

namespace kt {

constexpr int kXannorGroups = sector_field::kXannorGroupCount;

struct XannorGroup {
  int Sector = 0;  // 0: the group does not exist
  double Fighters = 0;
};

struct Xannor {
  explicit Xannor(Maint& run) : m(run) {}

  Maint& m;
  std::array<XannorGroup, kXannorGroups + 1> Groups{};  // 1..20; 1 is the headquarters group
  int HQ = 0;                // the headquarters sector; 0 when the settings name none
  double TopScore = 0;
  int Prey = 0;              // the player group 20 hunts, or 0
  int PreySector = 0;
  double Regeneration = 0;
  int HotSector = 0;

  XannorGroup& Group(int g) { return Groups[static_cast<size_t>(g)]; }
  void Clear(int g) { Group(g) = {}; }
};

void XannorTurn(Maint& m);

// The steps of the turn (for tests; XannorTurn runs them in order).
void LoadGroups(Xannor& x);
void StoreGroups(Xannor& x);
// Group g moves one warp from `from` to `to` and fights the mines and the
// defenders it finds there.
void MoveGroup(Xannor& x, int g, int from, int to);
void AttackPlanet(Xannor& x, int g);
void AttackPlayer(Xannor& x, int p, int g);
// Group g's walk of the night (step 14 for one group).
void WalkGroup(Xannor& x, int g);

}  // namespace kt
