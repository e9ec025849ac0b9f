#pragma once
// Typing display files (opening screens, instructions, the scoreboard) to
// the caller, and finding the game's fixed file names without regard to case.

#include <optional>
#include <string>
#include <vector>

namespace kt {

struct Session;

// Types a text file; a missing one is shown and logged in the newspaper as
// "*** GAME FILE [name] NOT FOUND! ***" and the call goes on.
void ShowTextFile(Session& s, const std::string& name);

// The path of an existing file whose name matches `name` without regard to
// case (the exact name first), in the directory the name gives.
std::optional<std::string> FindFileIgnoringCase(const std::string& name);

// The lines of a display file, up to an end-of-file mark (Ctrl-Z);
// nullopt when it cannot be opened.
std::optional<std::vector<std::string>> ReadDisplayLines(const std::string& name);

}  // namespace kt
