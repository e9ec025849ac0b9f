#pragma once
// The sysop's lockout list lockout.dat: one full name per line.

#include "gamedata/file_names.h"

namespace kt {

struct Session;

// Refuses a caller whose first and last name are on the list (after
// capitalisation): the revocation lines, a pause, and the end of the call.
void CheckLockout(Session& s);

}  // namespace kt
