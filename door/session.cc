/*
 * Whole-second clock time for the session, and the caller's first name carrying the guest tag when
 * there is one.
 */
#include "door/session.h"

#include <cmath>

#include "gamedata/guest_name.h"

namespace kt {

double Session::Now() const { return std::floor(clock.SecondsSinceMidnight()); }

std::string RealFirstName(const Session& s) {
  return s.Guest() ? GuestRealFirstName(s.GuestTag, s.FirstName) : s.FirstName;
}

}  // namespace kt
