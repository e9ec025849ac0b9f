#include "web/web_site.h"

#include <system_error>

#include "game/play/star_map.h"
#include "game/teams/scoreboard.h"
#include "gamedata/data_file.h"
#include "gamedata/file_names.h"
#include "gamedata/game_folder.h"
#include "gamedata/text_file.h"
#include "web/galaxy_layout.h"
#include "web/galaxy_map.h"
#include "web/league_page.h"
#include "web/pages.h"
#include "web/site_files.h"

namespace kt {

namespace {

// The BBS's name as kept in the folder: one line of printable characters.
std::string KeptBbsName(const std::string& path) {
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return "";
  std::vector<std::string> lines = SplitTextLines(*text);
  return lines.empty() ? "" : lines.front().substr(0, 80);
}

// Removes the page `name` of the web folder when it is there.
void RemovePage(const GameFolder& web, const char* name) {
  try {
    web.Remove(name);
  } catch (const std::system_error&) {
    // A page that cannot be removed is left to be served as it stands.
  }
}

}  // namespace

void WriteWebSite(const RecordSource& records, const ConfigRecord& config, Clock& clock, const WebOptions& options,
                  const std::string& bbs_name, const std::vector<CallerOnline>& playing) {
  // Made when missing; made inside the game folder by root's night run, it
  // gets the game folder's owner, whose door writes the pages at every call.
  const GameFolder web = GameFolder::Make(options.Dir);
  auto path = [&](const char* name) { return web.PathOf(name); };

  SiteFacts facts;
  facts.BbsName = bbs_name;
  if (bbs_name.empty()) {
    facts.BbsName = KeptBbsName(path(kBbsNameFile));
  } else if (KeptBbsName(path(kBbsNameFile)) != bbs_name) {
    ReplaceSiteFile(path(kBbsNameFile), bbs_name + "\n");
  }
  facts.Written = clock.Today();
  facts.WrittenSeconds = clock.SecondsSinceMidnight();
  facts.GameDay = DayNumber(config.BaseYear(), facts.Written);
  facts.HasMap = options.Map;
  if (ValidCallAddress(options.CallAddress)) facts.CallAddress = options.CallAddress;
  for (const CallerOnline& c : playing) facts.Playing.push_back({c.Alias, c.Node, MinutesOn(c, clock)});
  std::vector<std::string> league_faults;
  const std::optional<LeagueConfig> league =
      LeagueConfigExists() ? LoadLeagueConfig(league_faults) : std::optional<LeagueConfig>();
  facts.HasLeague = league.has_value();

  const Rankings rankings = RankPlayersAndTeams(records, config);
  const std::vector<std::string> news = ReadTextLines(GameFilePath(kNewsFileName)).value_or(std::vector<std::string>{});

  ReplaceSiteFile(path(kStyleSheet), StyleSheet());
  ReplaceSiteFile(path(kScoresPage), ScoresPage(facts, rankings));
  ReplaceSiteFile(path(kNewsPage), NewsPage(facts, news));
  if (options.Map) {
    StarMap map;
    map.Load(records, config);
    const std::vector<MapPoint> layout = CachedLayout(map, path(kLayoutCacheFile));
    ReplaceSiteFile(path(kMapPage), MapPage(facts, map, ReadGalaxy(records, config), layout));
  } else {
    RemovePage(web, kMapPage);
  }
  if (league) {
    // A league state that cannot be read whole leaves the page as it was.
    if (const std::optional<LeagueState> state = LeagueStateToShow())
      ReplaceSiteFile(path(kLeaguePage), LeaguePage(facts, *league, *state,
                                                    BuildLeagueTable(*league, *state, ReadOwnStandings(records, config))));
  } else {
    RemovePage(web, kLeaguePage);
  }
  ReplaceSiteFile(path(kIndexPage), IndexPage(facts, rankings));
}

void WriteWebSiteOfFolder(Clock& clock, const WebOptions& options) {
  DataFile file;
  file.OpenExisting(GameFilePath(kDataFileName));
  // Every page is made from the records as one read found them.
  const RecordImage records(file.ReadBytes(1, file.RecordCount()));
  file.Close();
  const ConfigRecord config = CorrectConfig(DecodeConfig(records.ReadRecord(1)), Program::kMaintenance);
  WriteWebSite(records, config, clock, options, "");
}

}  // namespace kt
