#pragma once
// The web pages as the game sees them: the sysop's options and the writer a
// program hands the game (kt's main hands it the web site's writer), so the
// game writes the pages at the start and end of a call without knowing how.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/callers_online.h"
#include "gamedata/clock.h"
#include "gamedata/config.h"
#include "gamedata/record_source.h"

namespace kt {

// The file in the web folder that keeps the BBS's name from the last call,
// for the maintenance run, which has no drop file; it marks a web folder.
constexpr const char* kBbsNameFile = ".bbs-name";

// The sysop's options: --web DIR, --web-map and --web-telnet ADDRESS.
struct WebOptions {
  std::string Dir;  // empty: no web site
  bool Map = false;
  std::string CallAddress;  // how to call the BBS: a telnet host[:port]; empty: not told
};

// Writes the pages from the universe in `records`; `bbs_name` as the drop
// file gives it ("": the one the last call kept); `playing`: the callers in
// the game now. Throws std::exception when a page cannot be written.
using WebPageWriter = std::function<void(const RecordSource& records, const ConfigRecord& config, Clock& clock,
                                         const WebOptions& options, const std::string& bbs_name,
                                         const std::vector<CallerOnline>& playing)>;

// A telnet address the pages may show and link: a host name or IPv4
// address (letters, digits, '-' and '.'), optionally ":port" (1-65535).
bool ValidCallAddress(std::string_view address);

}  // namespace kt
