#pragma once
// The PC character set of the game's display files, shown on a UTF-8 screen.

#include <optional>
#include <string>
#include <string_view>

namespace kt {

// Bytes 128-255 as the PC character set draws them, in UTF-8; others unchanged.
std::string Cp437ToUtf8(std::string_view bytes);
// One byte of 128-255 as the PC character set draws it, in UTF-8.
std::string_view Cp437HighByteInUtf8(unsigned char byte);

// True when the local screen expects UTF-8: a terminal whose locale names
// UTF-8, or that names no character set at all (today's default).
bool ScreenWantsUtf8(int screen_fd);

// What a terminal type (a telnet client's report, or TERM) says of the
// caller's character set: true for the Unicode terminals (xterm, linux,
// screen, tmux, putty, vt100/vt220, rxvt, kitty, alacritty, foot, wezterm and
// their variants), false for the PC-character terminals (ansi, ansi-bbs,
// syncterm, pc-ansi, cp437), nullopt for a name it does not know.
std::optional<bool> TerminalTypeWantsUtf8(std::string_view name);

// A caller on a telnet line: UTF-8 when the terminal type his client
// reported is a Unicode terminal's; the PC character set for the others, an
// unknown name, or no answer (nullopt).
bool TelnetCallerWantsUtf8(const std::optional<std::string>& reported);

// A caller on a pseudo-terminal, from what the telnet server or BBS set:
// a PC-character TERM says no; else a UTF-8 locale (LC_ALL, LC_CTYPE, LANG)
// or a Unicode terminal's TERM says yes; else no.
bool PtyCallerWantsUtf8();

}  // namespace kt
