#pragma once
// Text files of the game: lines ended by CR LF when written; read with any
// line end (CR LF, LF, CR CR LF, or CR alone in a file without LF). File
// names are matched without regard to case (GameFilePath).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

constexpr const char* kLineEnd = "\r\n";

// The lines of a text: a line ends at LF, and every CR before that LF is
// dropped (so CR CR LF from a BBS is one line end, never a CR in a name); a
// text without any LF ends its lines at CR. A last line without an end
// still counts.
std::vector<std::string> SplitTextLines(std::string_view text);

// The bytes of a text file; nullopt when it is missing or cannot be read.
// In the game folder, a link or anything but a plain file under the name is
// refused (NotAPlainFileError), never read through.
std::optional<std::string> ReadTextFileBytes(const std::string& path);

// All lines of a file (SplitTextLines); nullopt when it cannot be opened.
// Refuses as ReadTextFileBytes.
std::optional<std::vector<std::string>> ReadTextLines(const std::string& path);

// Appends one line with CR LF, creating the file when missing; a last line
// left without an end is ended first, so the new line never joins it. The
// line is written at the end in one piece and flushed, whatever the file's
// size; a write a full disk cuts short is taken back, so the file holds the
// whole line or ends where it did. Throws std::system_error.
void AppendLine(const std::string& path, const std::string& line);
// The file an append of earlier versions wrote beside `path`; one left by a
// kill is stray (KTSYSOP check reports it).
constexpr const char* kAppendSuffix = ".append";

// Writes lines (CR LF each) to a new file, replacing any old one: written
// beside it (name + kReplaceSuffix), flushed and renamed over it, so a full
// disk or a kill leaves the old file whole. Throws std::system_error.
void WriteLines(const std::string& path, const std::vector<std::string>& lines);
constexpr const char* kReplaceSuffix = ".tmp";

// Replaces `path`: the contents go to `temp_name` first, are flushed to disk
// and renamed over the old file in one step (never a moment without the
// file, whatever happens between). Throws std::system_error.
void ReplaceFile(const std::string& path, const std::string& temp_name, const std::vector<std::string>& lines);

// Replaces `path` by `bytes` as they are, the same way (no line ends added).
void ReplaceFileBytes(const std::string& path, const std::string& temp_name, const std::string& bytes);

// Splits a line at commas; blanks around each field are dropped and a field
// in double quotes may hold commas.
std::vector<std::string> SplitFields(const std::string& line);

constexpr const char* kNewsFileName = "ktmesg.dat";
// Appends one line to the galactic newspaper.
void AppendNews(const std::string& line);
// A line of the maintenance run's own arithmetic, which it prints into the
// newspaper too: no news for the web pages or the league.
bool IsMaintenanceWorkings(const std::string& line);

}  // namespace kt
