#pragma once
// KT-INIT, the sysop's creator of a new game: the dialogue, the default
// settings in record 1, the free player records and the universe.

#include <istream>
#include <ostream>
#include <string>

#include "gamedata/clock.h"

namespace kt {

constexpr int kInitPlayers = 50;

struct InitState {
  Clock& clock;
  Random& random;
  // Standard output is a terminal: the progress may move the cursor.
  bool terminal = false;
};

// Reads a line after showing "? ", without its leading and trailing blanks;
// the end of the input reads as an empty answer.
std::string AskLine(std::istream& in, std::ostream& out);

// Runs the whole program on the files of the current directory, reading the
// sysop's answers from `in`, holding the game folder all the while. Returns
// the exit status (1 when another program holds the game). Throws
// std::system_error on file errors.
int RunKtInit(InitState& state, std::istream& in, std::ostream& out);

}  // namespace kt
