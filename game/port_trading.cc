/*
 * Defines the port refresh and commerce report calls declared alongside.
 */
#include "game/port_trading.h"

namespace kt {

void RefreshPort(Game&, int) {}

void CommerceReport(Game&, int) {}

}  // namespace kt
