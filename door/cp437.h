#pragma once
// The PC character set of the game's display files, shown on a UTF-8 screen.

#include <string>
#include <string_view>

namespace kt {

// Bytes 128-255 as the PC character set draws them, in UTF-8; others unchanged.
std::string Cp437ToUtf8(std::string_view bytes);

// True when the local screen expects UTF-8: a terminal whose locale names
// UTF-8, or that names no character set at all (today's default).
bool ScreenWantsUtf8(int screen_fd);

}  // namespace kt
