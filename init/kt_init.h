#pragma once
// KT-INIT, the sysop's creator of a new game: the dialogue, the default
// settings in record 1, the free player records and the universe.

#include <istream>
#include <ostream>
#include <stdexcept>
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

// The sysop's output closed (a pager quit, a pipe cut) before the new game
// was put in place: the old game stays.
struct OutputClosedError : std::runtime_error {
  OutputClosedError() : std::runtime_error("the output was closed before the new game was complete") {}
};

// Runs the whole program on the files of the current directory, reading the
// sysop's answers from `in`, holding the game folder all the while; the new
// game is built in memory and put in place whole. Returns the exit status
// (1 when another program holds the game). Throws std::system_error on file
// errors and OutputClosedError (the old game then stands), and
// CommittedSetError when the new game stands but a file of it is put in
// place only by the next program that opens the game.
int RunKtInit(InitState& state, std::istream& in, std::ostream& out);

}  // namespace kt
