#pragma once
// The sysop's lockout list lockout.dat: one full name per line.

namespace kt {

struct Session;

constexpr const char* kLockoutFileName = "lockout.dat";

// Refuses a caller whose first and last name are on the list (after
// capitalisation): the revocation lines, a pause, and the end of the call.
void CheckLockout(Session& s);

}  // namespace kt
