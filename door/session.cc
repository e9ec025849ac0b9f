#include "door/session.h"

#include <cmath>

namespace kt {

double Session::Now() const { return std::floor(clock.SecondsSinceMidnight()); }

}  // namespace kt
