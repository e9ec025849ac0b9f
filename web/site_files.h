#pragma once
// Files of the web folder: each page goes to a new file beside the old and
// is renamed over it, so a web server never serves half a page.

#include <optional>
#include <string>

namespace kt {

// The whole file; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes `text` to a new file beside `path` and renames it over `path`, in
// the way of every file of the game (gamedata/game_folder.h): never through
// a link, the owner and mode of the page it replaces kept. Throws
// (std::system_error, NotAPlainFileError for a link) naming the file.
void ReplaceSiteFile(const std::string& path, const std::string& text);

}  // namespace kt
