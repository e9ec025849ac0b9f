#pragma once
// The ship's computer's communication items: sending a radio message to a
// player, to the player's team or to everybody; the message log; the
// galactic newspaper.

namespace kt {

struct Game;

// Item 5: writes up to ten lines and transmits them.
void SendRadioMessage(Game& g);
// Item 6: the messages the player sent and received that the file still holds.
void RadioMessageLog(Game& g);
// Item 8: the galactic newspaper, oldest line first.
void ReadNewspaper(Game& g);

}  // namespace kt
