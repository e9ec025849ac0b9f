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

// What every page tells about the game.
struct SiteFacts {
  std::string BbsName;    // as the drop file gives it (PC characters); may be empty
  int GameDay = 0;        // the game's day count
  Date Written;           // when the pages were written
  double WrittenSeconds = 0;
  bool HasMap = false;    // the galaxy map is published
  bool HasLeague = false; // the game plays in a league (league.html)
};

// The document around a page's body: the head, the site's links and the
// footer. `title` and `body` are page text already escaped.
std::string PageDocument(const SiteFacts& facts, const std::string& title, const std::string& body);

std::string IndexPage(const SiteFacts& facts, const Rankings& rankings);
// The bulletin's tables: the same rows, order and numbers.
std::string ScoresPage(const SiteFacts& facts, const Rankings& rankings);
std::string NewsPage(const SiteFacts& facts, const std::vector<std::string>& news);
std::string StyleSheet();

// The newspaper's lines grouped by the day their stamps name ("mm-dd-yyyy"),
// newest day first; the lines of a day in the order they were written. A
// line without a date belongs to the day of the last dated line before it;
// lines before the first date make a last group headed "Earlier".
struct NewsDay {
  std::string Heading;
  std::vector<std::string> Lines;
};
std::vector<NewsDay> NewsByDay(const std::vector<std::string>& news);

}  // namespace kt
