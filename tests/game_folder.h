#pragma once
// A game folder as a sysop sets one up, for whole-call tests of the real
// programs: a universe from the real KT-INIT and the shipped display files,
// in the current directory.

#include <string>

namespace kt::testing {

// Runs KT-INIT with the default answers and copies the display files in.
void MakeGameFolder();
// DORINFO1.DEF of a local logon by `first` `last` (no ANSI, an hour left),
// at `path` (another node's drop file).
void WriteLocalDropFile(const std::string& first, const std::string& last, const std::string& path = "DORINFO1.DEF");

}  // namespace kt::testing
