#pragma once
// Typing display files (opening screens, instructions, the scoreboard) to
// the caller; their names are matched without regard to case.

#include <optional>
#include <string>
#include <vector>

#include "gamedata/file_names.h"

namespace kt {

struct Session;

// Types a text file; a missing one is shown and logged in the newspaper as
// "*** GAME FILE [name] NOT FOUND! ***" and the call goes on.
void ShowTextFile(Session& s, const std::string& name);

// The lines of a display file, up to an end-of-file mark (Ctrl-Z);
// nullopt when it cannot be opened. Refuses as ReadTextFileBytes.
std::optional<std::vector<std::string>> ReadDisplayLines(const std::string& name);

}  // namespace kt
