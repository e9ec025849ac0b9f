#pragma once
// The Mercenaries' daily turn: hired with the port taxes, then every force moves.

#include "maint/maint.h"

namespace kt {

void MercenaryTurn(Maint& m);

}  // namespace kt
