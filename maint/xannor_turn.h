#pragma once
// The Xannor's daily turn: their headquarters and twenty fighter groups.

#include "maint/maint.h"

namespace kt {

void XannorTurn(Maint& m);

}  // namespace kt
