#pragma once
// A game folder as a sysop sets one up, for whole-call tests of the real
// programs: a universe from the real KT-INIT and the shipped display files,
// in the current directory.

#include <string>

namespace kt::testing {

// Runs KT-INIT with the default answers and copies the display files in.
void MakeGameFolder();
// DORINFO1.DEF of a local logon by `first` `last` (no ANSI, an hour left).
void WriteLocalDropFile(const std::string& first, const std::string& last);

}  // namespace kt::testing
