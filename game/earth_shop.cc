#include "game/earth_shop.h"

namespace kt {

void EarthReport(Game&) {}

}  // namespace kt
