#pragma once
// The web site's pages, each a function from the game's state to the page's
// text: the front page, the scoreboard, the newspaper and the style sheet
// they share. No page needs a script or loads anything from another site.

#include <string>
#include <vector>

#include "game/teams/scoreboard.h"
#include "gamedata/clock.h"

namespace kt {

constexpr const char* kIndexPage = "index.html";
constexpr const char* kScoresPage = "scores.html";
constexpr const char* kNewsPage = "news.html";
constexpr const char* kMapPage = "map.html";
constexpr const char* kStyleSheet = "korvex.css";

// A caller in the game as the front page lists him.
struct PlayingNow {
  std::string Alias;  // PC characters
  int Node = 0;
  int Minutes = 0;  // minutes on
};

// What every page tells about the game.
struct SiteFacts {
  std::string BbsName;    // as the drop file gives it (PC characters); may be empty
  int GameDay = 0;        // the game's day count
  Date Written;           // when the pages were written
  double WrittenSeconds = 0;
  bool HasMap = false;    // the galaxy map is published
  std::string CallAddress;          // telnet host[:port] (checked); empty: not told
  std::vector<PlayingNow> Playing;  // the callers in the game as the pages were written
  bool HasLeague = false; // the game plays in a league (league.html)
};

// The document around a page's body: the head, the site's links and the
// footer. `title` and `body` are page text already escaped.
std::string PageDocument(const SiteFacts& facts, const std::string& title, const std::string& body);
// The document's two halves, for a page written straight into its document
// (the map: no copy of its body is made).
std::string PageHead(const SiteFacts& facts, const std::string& title);
std::string PageFoot(const SiteFacts& facts);

std::string IndexPage(const SiteFacts& facts, const Rankings& rankings);
// The bulletin's tables: the same rows, order and numbers.
std::string ScoresPage(const SiteFacts& facts, const Rankings& rankings);
std::string NewsPage(const SiteFacts& facts, const std::vector<std::string>& news);
std::string StyleSheet();

// The newspaper for a reader: grouped by the day their stamps name
// ("mm-dd-yyyy"), newest day first, and within a day newest story first. A
// story is a dated line and the undated lines after it. Lines before the
// first date (a new universe's prophecy) lead the first day; with no date at
// all the lines make one group headed "Earlier". The maintenance run's
// workings (its regeneration figure, report headings with nothing under
// them) are left out.
struct NewsDay {
  std::string Heading;
  std::vector<std::string> Lines;
};
std::vector<NewsDay> NewsByDay(const std::vector<std::string>& news);

}  // namespace kt
