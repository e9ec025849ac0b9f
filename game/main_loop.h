#pragma once
// The main command loop: one letter per command, each command handing back
// one of the loop's re-entry points.

namespace kt {

struct Game;
enum class Next;

// Runs the loop from `start` until the call ends (EndCall).
[[noreturn]] void RunMainLoop(Game& g, Next start);
// Asks for one command and carries it out.
Next MainPrompt(Game& g);
// The Q command: asks, then leaves the game through the exit.
void QuitGame(Game& g);
// The help text of the main prompt.
void ShowHelp(Game& g);

}  // namespace kt
