#pragma once
// The game's static web site: index.html, scores.html, news.html, the style
// sheet and, when the sysop asks for it, map.html. Written into the folder
// the sysop names whenever the scoreboard bulletin is rebuilt (the end of a
// call, the end of a maintenance run).

#include <string>
#include <vector>

#include "gamedata/callers_online.h"
#include "gamedata/clock.h"
#include "gamedata/config.h"
#include "gamedata/record_source.h"
#include "gamedata/web_pages.h"

namespace kt {

// The galaxy map's layout, kept for the next writing.
constexpr const char* kLayoutCacheFile = ".map-layout";

// Writes the pages from the universe in `records` and the newspaper of the
// current folder. `bbs_name` is the drop file's (kept for later runs); ""
// takes the name the last call kept. `playing`: the callers in the game now,
// for the front page. Without the map option an old map.html is removed.
// Creates the folder when missing; throws std::system_error when a page
// cannot be written. A WebPageWriter.
void WriteWebSite(const RecordSource& records, const ConfigRecord& config, Clock& clock, const WebOptions& options,
                  const std::string& bbs_name, const std::vector<CallerOnline>& playing = {});

// The same for the game in the current folder, from ktdata.dat as it stands.
void WriteWebSiteOfFolder(Clock& clock, const WebOptions& options);

}  // namespace kt
