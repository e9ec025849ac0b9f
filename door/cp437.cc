/*
 * Turns PC characters (bytes 128-255) into UTF-8 through a 128-entry table, and decides whether a
 * caller or the local screen wants UTF-8. It judges from terminal type names, TERM and the locale
 * variables. Verdicts on terminal types have three values, so the telnet, pseudo-terminal and
 * screen checks each settle the unknown case their own way.
 */
#include "door/cp437.h"

#include <unistd.h>

#include <cstdlib>

namespace kt {

namespace {

// Code points of bytes 128-255.
const char8_t* const kHighHalf[128] = {
    u8"\u00C7", u8"\u00FC", u8"\u00E9", u8"\u00E2", u8"\u00E4", u8"\u00E0", u8"\u00E5", u8"\u00E7",
    u8"\u00EA", u8"\u00EB", u8"\u00E8", u8"\u00EF", u8"\u00EE", u8"\u00EC", u8"\u00C4", u8"\u00C5",
    u8"\u00C9", u8"\u00E6", u8"\u00C6", u8"\u00F4", u8"\u00F6", u8"\u00F2", u8"\u00FB", u8"\u00F9",
    u8"\u00FF", u8"\u00D6", u8"\u00DC", u8"\u00A2", u8"\u00A3", u8"\u00A5", u8"\u20A7", u8"\u0192",
    u8"\u00E1", u8"\u00ED", u8"\u00F3", u8"\u00FA", u8"\u00F1", u8"\u00D1", u8"\u00AA", u8"\u00BA",
    u8"\u00BF", u8"\u2310", u8"\u00AC", u8"\u00BD", u8"\u00BC", u8"\u00A1", u8"\u00AB", u8"\u00BB",
    u8"\u2591", u8"\u2592", u8"\u2593", u8"\u2502", u8"\u2524", u8"\u2561", u8"\u2562", u8"\u2556",
    u8"\u2555", u8"\u2563", u8"\u2551", u8"\u2557", u8"\u255D", u8"\u255C", u8"\u255B", u8"\u2510",
    u8"\u2514", u8"\u2534", u8"\u252C", u8"\u251C", u8"\u2500", u8"\u253C", u8"\u255E", u8"\u255F",
    u8"\u255A", u8"\u2554", u8"\u2569", u8"\u2566", u8"\u2560", u8"\u2550", u8"\u256C", u8"\u2567",
    u8"\u2568", u8"\u2564", u8"\u2565", u8"\u2559", u8"\u2558", u8"\u2552", u8"\u2553", u8"\u256B",
    u8"\u256A", u8"\u2518", u8"\u250C", u8"\u2588", u8"\u2584", u8"\u258C", u8"\u2590", u8"\u2580",
    u8"\u03B1", u8"\u00DF", u8"\u0393", u8"\u03C0", u8"\u03A3", u8"\u03C3", u8"\u00B5", u8"\u03C4",
    u8"\u03A6", u8"\u0398", u8"\u03A9", u8"\u03B4", u8"\u221E", u8"\u03C6", u8"\u03B5", u8"\u2229",
    u8"\u2261", u8"\u00B1", u8"\u2265", u8"\u2264", u8"\u2320", u8"\u2321", u8"\u00F7", u8"\u2248",
    u8"\u00B0", u8"\u2219", u8"\u00B7", u8"\u221A", u8"\u207F", u8"\u00B2", u8"\u25A0", u8"\u00A0",
};

// The first set, non-empty variable wins, in the usual precedence; an empty view when none is set.
std::string_view LocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "";
}

// Matches the spellings anywhere in the name, e.g. "en_US.UTF-8" or "C.utf8".
bool NamesUtf8(std::string_view locale) {
  return locale.find("UTF-8") != std::string_view::npos || locale.find("utf8") != std::string_view::npos ||
         locale.find("UTF8") != std::string_view::npos || locale.find("utf-8") != std::string_view::npos;
}

}  // namespace

// Only ASCII letters are lowercased, so "XTERM-256color" becomes "xterm-256color" and matches
// "xterm" plus "-". The PC names are checked first, and a bare "st" matches only "st" or "st-...".
std::optional<bool> TerminalTypeWantsUtf8(std::string_view name) {
  std::string n;
  for (char c : name) n += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const char* pc : {"ansi", "ansi-bbs", "ansi-mono", "syncterm", "pc-ansi", "pcansi", "cp437", "ibmpc", "scoansi"})
    if (n == pc) return false;
  if (n.starts_with("ansi-") || n.starts_with("syncterm") || n.starts_with("cp437")) return false;
  for (const char* unicode : {"xterm", "linux", "screen", "tmux", "putty", "vt100", "vt102", "vt220", "vt320", "rxvt",
                              "kitty", "alacritty", "foot", "wezterm", "konsole", "gnome", "st", "iterm", "contour",
                              "mintty", "eterm"})
    if (n == unicode || n.starts_with(std::string(unicode) + "-")) return true;
  return std::nullopt;
}

bool TelnetCallerWantsUtf8(const std::optional<std::string>& reported) {
  // No report and an unknown name both give false.
  return reported && TerminalTypeWantsUtf8(*reported).value_or(false);
}

bool PtyCallerWantsUtf8() {
  const char* term = std::getenv("TERM");
  // A missing TERM is treated as empty, which no list matches, so it gives nullopt.
  const std::optional<bool> by_term = TerminalTypeWantsUtf8(term ? term : "");
  if (by_term == false) return false;
  // A PC-character TERM outranks the locale; otherwise either a UTF-8 locale or a Unicode TERM is
  // enough.
  return NamesUtf8(LocaleName()) || by_term == true;
}

std::string_view Cp437HighByteInUtf8(unsigned char byte) {
  // The mask keeps the index inside the table even for a byte below 128: 65 gives (65-128)&127 =
  // 65.
  return reinterpret_cast<const char*>(kHighHalf[(byte - 128) & 127]);
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // The input size is only a lower bound, since each high byte grows to two or three bytes.
  out.reserve(bytes.size());
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 128) {
      out += ch;
    } else {
      out += reinterpret_cast<const char*>(kHighHalf[c - 128]);
    }
  }
  return out;
}

bool ScreenWantsUtf8(int screen_fd) {
  // A file or pipe, not a terminal, never gets UTF-8.
  if (screen_fd < 0 || !::isatty(screen_fd)) return false;
  std::string_view locale = LocaleName();
  // A missing locale, or C or POSIX, counts as UTF-8.
  if (locale.empty() || locale == "C" || locale == "POSIX") return true;
  return NamesUtf8(locale);
}

}  // namespace kt
