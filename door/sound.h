#pragma once
// Tunes: BEL for a caller without ANSI, ANSI music for an ANSI caller, BEL
// on the local screen in place of the speaker.

namespace kt {

struct Session;

// Tune n (0 nothing, 1-5 the game's tunes, above 5 the one last chosen).
void PlayTune(Session& s, int n);
// The N command: sound to the caller on or off.
void ToggleSound(Session& s);

}  // namespace kt
