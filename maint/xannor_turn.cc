#include "maint/xannor_turn.h"

namespace kt {

void XannorTurn(Maint&) {}

}  // namespace kt
