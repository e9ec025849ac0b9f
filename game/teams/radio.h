#pragma once
// Sending radio messages; shared by the game and the maintenance run.

#include <string>

namespace kt {

constexpr int kEveryone = -2;  // the recipient of a broadcast
constexpr double kBroadcastCounter = 30;

// Appends one message to ktrmsg.dat: counter 30 for a broadcast (to = -2),
// 1 otherwise; the text blank-padded (or cut) to 74 characters.
void SendRadio(int to, int from, const std::string& text);

}  // namespace kt
