/*
 * Opens the radio file for each message and appends it, with recipient and sender stored as
 * doubles.
 */
#include "game/teams/radio.h"

#include "gamedata/radio_file.h"

namespace kt {

void SendRadio(int to, int from, const std::string& text) {
  RadioFile file;
  file.Open();
  file.Append(RadioMessage{to == kEveryone ? kBroadcastCounter : 1, static_cast<double>(to),
                           static_cast<double>(from), text});
}

}  // namespace kt
