#pragma once
// Text files of the game: lines ended by CR LF when written; LF-only lines are
// accepted when read and a trailing CR is dropped. File names are matched
// without regard to case (GameFilePath).

#include <optional>
#include <string>
#include <vector>

namespace kt {

constexpr const char* kLineEnd = "\r\n";

// All lines of a file; nullopt when it cannot be opened. A last line without
// a line end still counts.
std::optional<std::vector<std::string>> ReadTextLines(const std::string& path);

// Appends one line with CR LF, creating the file when missing. Throws std::system_error.
void AppendLine(const std::string& path, const std::string& line);

// Writes lines (CR LF each) to a new file, replacing any old one. Throws std::system_error.
void WriteLines(const std::string& path, const std::vector<std::string>& lines);

// Replaces `path` the game's way: the contents go to `temp_name` first, then
// the old file is deleted and the temporary one renamed. Throws std::system_error.
void ReplaceFile(const std::string& path, const std::string& temp_name, const std::vector<std::string>& lines);

// Splits a line at commas; blanks around each field are dropped and a field
// in double quotes may hold commas.
std::vector<std::string> SplitFields(const std::string& line);

constexpr const char* kNewsFileName = "ktmesg.dat";
// Appends one line to the galactic newspaper.
void AppendNews(const std::string& line);

}  // namespace kt
