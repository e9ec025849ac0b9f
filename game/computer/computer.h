#pragma once
// The ship's computer (C command): a command prompt of its own with fifteen
// numbered items and most of the main prompt's letters. It runs inside the
// one command and hands the main loop the re-entry point of the item that
// leaves it.

namespace kt {

struct Game;
enum class Next;

// Switches the computer on and runs its prompt until an item leaves it.
Next Computer(Game& g);

}  // namespace kt
