#pragma once
// The anti-cloak device: for the rest of this call every cloaked ship can be
// seen (and attacked); the cloaks on record are not touched.

#include "game/game.h"

namespace kt {

// Uncloaks every other player in this call's table and takes `price`.
void AntiCloak(Game& g, double price);

}  // namespace kt
