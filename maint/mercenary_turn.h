#pragma once
// The Mercenaries' daily turn: hired with the port taxes, then every force
// (fighters owned by the Mercenaries in a sector) moves.

#include "maint/maint.h"

namespace kt {

constexpr double kMercenaryBatch = 2500;

void MercenaryTurn(Maint& m);

// The steps of the turn (for tests; MercenaryTurn runs them in order).
// Hires INT(tax total / 10) Mercenaries in forces of at most 2500, each in
// a sector without fighters; returns how many were hired.
double HireMercenaries(Maint& m, double tax_total);
// The force in sector c lifts off and walks to a random target.
void MoveMercenaries(Maint& m, int c);

}  // namespace kt
