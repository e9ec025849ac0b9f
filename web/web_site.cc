#include "web/web_site.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "game/play/star_map.h"
#include "game/teams/scoreboard.h"
#include "gamedata/data_file.h"
#include "gamedata/file_names.h"
#include "gamedata/system_error.h"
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

// Makes the web folder when it is missing. Made by root's night run, it
// gets the owner and group of the game folder: the door's user writes the
// pages into it at every call.
void MakeWebFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw std::system_error(ec, "cannot create the web folder " + dir.string());
  struct stat game;
  if (::geteuid() != 0 || ::stat(".", &game) != 0) return;
  ScopedFd made{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  if (made.fd < 0 || ::fchown(made.fd, game.st_uid, game.st_gid) != 0)
    ThrowErrno("cannot give the web folder " + dir.string() + " the game folder's owner");
}

}  // namespace

void WriteWebSite(const RecordSource& records, const ConfigRecord& config, Clock& clock, const WebOptions& options,
                  const std::string& bbs_name, const std::vector<CallerOnline>& playing) {
  const std::filesystem::path dir(options.Dir);
  MakeWebFolder(dir);
  std::error_code ec;
  auto path = [&](const char* name) { return (dir / name).string(); };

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
    std::filesystem::remove(path(kMapPage), ec);
  }
  if (league) {
    // A league state that cannot be read whole leaves the page as it was.
    if (const std::optional<LeagueState> state = LeagueStateToShow())
      ReplaceSiteFile(path(kLeaguePage), LeaguePage(facts, *league, *state,
                                                    BuildLeagueTable(*league, *state, ReadOwnStandings(records, config))));
  } else {
    std::filesystem::remove(path(kLeaguePage), ec);
  }
  ReplaceSiteFile(path(kIndexPage), IndexPage(facts, rankings));
}

void WriteWebSiteOfFolder(Clock& clock, const WebOptions& options) {
  DataFile file;
  file.OpenExisting(GameFilePath(kDataFileName));
  FileRecords records(file);
  const ConfigRecord config = CorrectConfig(DecodeConfig(file.ReadRecord(1)), Program::kMaintenance);
  WriteWebSite(records, config, clock, options, "");
}

}  // namespace kt
