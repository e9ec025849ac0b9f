#pragma once
// The hand-over file ktreinit.tmp: one line, the game's own command line
// (its door options and the drop file's path, as JoinedArguments writes them). The game writes it when a player initiates
// Genesis; KTREINIT reads and deletes it. Missing or empty, it tells
// KTREINIT that the sysop started it by hand.

#include <optional>
#include <string>

namespace kt {

constexpr const char* kHandOverFileName = "ktreinit.tmp";

// Writes the command line as the file's one line. Throws std::system_error.
void WriteHandOver(const std::string& command_line, const std::string& path = kHandOverFileName);

// The file's first line; nullopt when the file is missing or empty.
// Throws std::system_error when it exists but cannot be read.
std::optional<std::string> ReadHandOver(const std::string& path = kHandOverFileName);

}  // namespace kt
