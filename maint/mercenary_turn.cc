#include "maint/mercenary_turn.h"

namespace kt {

void MercenaryTurn(Maint&) {}

}  // namespace kt
