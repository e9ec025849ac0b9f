#include "game/port_ownership.h"

namespace kt {

void PortTreasuries(Game&, bool) {}

}  // namespace kt
