/*
 * Writes the frame shared by every page of the site, the home, scores and news pages, and the one
 * style sheet they all link to. Each page builds only its body and hands it to PageDocument, which
 * puts PageHead before it and PageFoot after it; those give every page the same title, navigation
 * and footer with the game day and writing time. The news page first passes the raw newspaper
 * lines through NewsByDay, which drops empty report headings, groups stories under their dates and
 * orders the days newest first. The style sheet ends with MapLabelStyle's rules, so the map's
 * label sizes are kept in one place.
 */
#include "web/pages.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "web/html.h"
#include "web/map_labels.h"

namespace kt {

namespace {

const char* const kGameName = "Korvex Trader";

// A table cell; `label` names it where a narrow screen shows rows as cards.
std::string Cell(const std::string& text, const char* cls, const char* label = nullptr) {
  std::string td = "<td class=\"" + std::string(cls) + "\"";
  // Without a label the cell gets no data-label, so the phone layout prints no caption before it;
  // the rank and name cells are written this way.
  if (label) td += " data-label=\"" + std::string(label) + "\"";
  return td + ">" + text + "</td>";
}

std::string WrittenAt(const SiteFacts& f) { return DateText(f.Written) + " " + TimeText(f.WrittenSeconds); }

// The date "mm-dd-yyyy" inside a newspaper line, with its sort key.
bool FindDate(const std::string& line, std::string& text, std::tuple<int, int, int>& key) {
  auto digits = [&](size_t at, size_t n) {
    for (size_t i = at; i < at + n; ++i)
      if (line[i] < '0' || line[i] > '9') return false;
    return true;
  };
  // Tries every start position that leaves room for ten characters; a match is two digits, '-',
  // two digits, '-', then four digits, and the first acceptable match in the line wins.
  for (size_t i = 0; i + 10 <= line.size(); ++i) {
    if (!digits(i, 2) || line[i + 2] != '-' || !digits(i + 3, 2) || line[i + 5] != '-' || !digits(i + 6, 4)) continue;
    // A match touching a digit on either side belongs to a longer number: in "112-05-2024" the
    // candidate at the second character is skipped because a '1' precedes it.
    if (i > 0 && line[i - 1] >= '0' && line[i - 1] <= '9') continue;
    if (i + 10 < line.size() && line[i + 10] >= '0' && line[i + 10] <= '9') continue;
    int month = std::stoi(line.substr(i, 2)), day = std::stoi(line.substr(i + 3, 2));
    // Only the month range 1-12 and the day range 1-31 are checked; the year may be any four
    // digits.
    if (month < 1 || month > 12 || day < 1 || day > 31) continue;
    text = line.substr(i, 10);
    // The key is ordered year, month, day, so tuples compare in calendar order: 12-31-2023 sorts
    // before 01-02-2024.
    key = {std::stoi(line.substr(i + 6, 4)), month, day};
    return true;
  }
  return false;
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// "  -  Xannor report:", "  -  Mercenary Report:": a heading for the lines after it.
bool IsReportHeading(const std::string& line) {
  std::string text = UpperCased(line);
  // Trailing blanks are cut so the "REPORT:" test looks at the real end; on an all-blank line
  // find_last_not_of gives npos, and npos + 1 wraps to 0, which empties the text.
  text.erase(text.find_last_not_of(' ') + 1);
  const size_t start = text.find_first_not_of(' ');
  // The size check keeps compare's start position inside the text; the first non-blank character
  // must be the dash.
  return start != std::string::npos && text[start] == '-' && text.size() >= 7 &&
         text.compare(text.size() - 7, 7, "REPORT:") == 0;
}

}  // namespace

// The title is inserted as given, unescaped, so callers pass markup-safe text. The BBS part of the
// title and header appears only when the name is not empty after PageText.
std::string PageHead(const SiteFacts& f, const std::string& title) {
  std::string nav = "<a href=\"index.html\">Home</a> <a href=\"scores.html\">Scores</a> <a href=\"news.html\">News</a>";
  // The Map and League links appear only when SiteFacts marks those pages as written, so the
  // navigation never points at a page that is not there.
  if (f.HasMap) nav += " <a href=\"map.html\">Map</a>";
  if (f.HasLeague) nav += " <a href=\"league.html\">League</a>";
  std::string bbs = PageText(f.BbsName);
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n<title>";
  page += title + " - " + kGameName;
  if (!bbs.empty()) page += " - " + bbs;
  page += "</title>\n<link rel=\"stylesheet\" href=\"korvex.css\">\n</head>\n<body>\n<header>\n<p class=\"site\">";
  page += kGameName;
  if (!bbs.empty()) page += " <span class=\"bbs\">at " + bbs + "</span>";
  page += "</p>\n<nav>" + nav + "</nav>\n</header>\n<main>\n";
  return page;
}

std::string PageFoot(const SiteFacts& f) {
  return "</main>\n<footer>\n<p>Day " + std::to_string(f.GameDay) + " of the game. Written at " + WrittenAt(f) +
         ".</p>\n</footer>\n</body>\n</html>\n";
}

// Room for the body is reserved up front, plus 256 bytes for the footer, so appending the two does
// not reallocate repeatedly.
std::string PageDocument(const SiteFacts& f, const std::string& title, const std::string& body) {
  std::string page = PageHead(f, title);
  page.reserve(page.size() + body.size() + 256);
  page += body;
  page += PageFoot(f);
  return page;
}

std::string IndexPage(const SiteFacts& f, const Rankings& rankings) {
  std::string bbs = PageText(f.BbsName);
  std::string body = "<h1>" + std::string(kGameName) + "</h1>\n";
  body += "<p class=\"lead\">A space trading and conquest door game" + (bbs.empty() ? std::string() : " on " + bbs) +
          ".</p>\n";
  if (!f.CallAddress.empty()) {
    // host:port as telnet's command line wants it: host, a blank, the port.
    std::string command = f.CallAddress;
    // Only the first colon becomes a blank: "host:23" shows as "telnet host 23". The link itself
    // keeps the colon form that a telnet: address uses.
    if (const size_t colon = command.find(':'); colon != std::string::npos) command[colon] = ' ';
    body += "<section class=\"call\">\n<h2>Call the BBS</h2>\n<p><a class=\"telnet\" href=\"telnet://" +
            EscapeHtml(f.CallAddress) + "\">telnet " + EscapeHtml(command) +
            "</a></p>\n<p>Any telnet client will do. Log on, then choose " + kGameName +
            " from the doors.</p>\n</section>\n";
  }
  body += "<section class=\"playing\">\n<h2>Playing now</h2>\n";
  if (f.Playing.empty()) {
    body += "<p>Nobody is playing right now.</p>\n";
  } else {
    body += "<ul class=\"playing\">\n";
    for (const PlayingNow& p : f.Playing)
      body += "<li><span class=\"who\">" + PageText(p.Alias) + "</span> <span class=\"on\">node " +
              std::to_string(p.Node) + ", " + std::to_string(p.Minutes) + " min</span></li>\n";
    body += "</ul>\n";
  }
  body += "</section>\n<h2>The game</h2>\n";
  body += "<dl class=\"facts\">\n<dt>Game day</dt><dd>" + std::to_string(f.GameDay) + "</dd>\n<dt>Pages written</dt><dd>" +
          WrittenAt(f) + "</dd>\n<dt>Players ranked</dt><dd>" + std::to_string(rankings.Players.size()) + "</dd>\n";
  // The leader is taken as the first ranking, so Rankings.Players must arrive best first.
  if (!rankings.Players.empty()) {
    const PlayerRanking& top = rankings.Players.front();
    body += "<dt>Leader</dt><dd>" + PageText(top.Name) + " (" + BulletinNumber(top.Score, 15, 0, true) + ")</dd>\n";
  }
  body += "</dl>\n<ul class=\"links\">\n<li><a href=\"scores.html\">Scoreboard and team rankings</a></li>\n"
          "<li><a href=\"news.html\">The Galactic Newspaper</a></li>\n";
  if (f.HasMap) body += "<li><a href=\"map.html\">Galaxy map</a></li>\n";
  if (f.HasLeague) body += "<li><a href=\"league.html\">The league table</a></li>\n";
  body += "</ul>\n";
  return PageDocument(f, "Home", body);
}

std::string ScoresPage(const SiteFacts& f, const Rankings& r) {
  std::string body = "<h1>Scoreboard</h1>\n<p>Last updated at: " + WrittenAt(f) + "</p>\n";
  body += "<h2>Player Rankings</h2>\n";
  if (r.Players.empty()) {
    body += "<p>No players yet.</p>\n";
  } else {
    body += "<table class=\"ranks\" id=\"players\">\n<thead><tr><th scope=\"col\">Rank</th><th scope=\"col\">Rank%</th>"
            "<th scope=\"col\">Score</th><th scope=\"col\">Team</th><th scope=\"col\">Ports</th>"
            "<th scope=\"col\">Player</th></tr></thead>\n<tbody>\n";
    for (const PlayerRanking& p : r.Players) {
      // The team as the bulletin's six-character field holds it.
      std::string team = p.Team != 0 ? PadField(6, " " + NumberText(p.Team)) : "None";
      team.erase(0, team.find_first_not_of(' '));
      team.erase(team.find_last_not_of(' ') + 1);
      // The rank and name cells have no caption: on a phone the style sheet puts the rank first
      // with a "#" and makes the name the card's title.
      body += "<tr>" + Cell(BulletinNumber(p.Rank, 3, 0, false), "n rank") +
              Cell(BulletinNumber(p.Percent, 6, 2, false) + "%", "n", "Rank%") +
              Cell(BulletinNumber(p.Score, 15, 0, true), "n", "Score") + Cell(team, "n", "Team") +
              Cell(BulletinNumber(p.PortsOwned, 4, 0, false), "n", "Ports") + Cell(PageText(p.Name), "name") + "</tr>\n";
    }
    body += "</tbody>\n</table>\n";
  }
  body += "<h2>Team Rankings</h2>\n";
  if (r.Teams.empty()) {
    body += "<p>No team has a score yet.</p>\n";
  } else {
    body += "<table class=\"ranks\" id=\"teams\">\n<thead><tr><th scope=\"col\">Rank</th><th scope=\"col\">Rank%</th>"
            "<th scope=\"col\">Score</th><th scope=\"col\">Team</th><th scope=\"col\">Team Name</th></tr></thead>\n"
            "<tbody>\n";
    for (const TeamRanking& t : r.Teams)
      body += "<tr>" + Cell(BulletinNumber(t.Rank, 3, 0, false), "n rank") +
              Cell(BulletinNumber(t.Percent, 6, 2, false) + "%", "n", "Rank%") +
              Cell(BulletinNumber(t.Score, 15, 0, true), "n", "Score") + Cell(BulletinNumber(t.Team, 3, 0, false), "n", "Team") +
              Cell(PageText(t.Name), "name") + "</tr>\n";
    body += "</tbody>\n</table>\n";
  }
  // The Xannor and Mercenaries rows are written whether or not any players or teams are ranked.
  body += "<h2>Non-Human Players</h2>\n<table class=\"ranks\" id=\"factions\">\n<thead><tr><th scope=\"col\">Score</th>"
          "<th scope=\"col\">Rank%</th><th scope=\"col\">Faction</th></tr></thead>\n<tbody>\n<tr>" +
          Cell(BulletinNumber(r.XannorTotal, 15, 0, true), "n", "Score") +
          Cell(BulletinNumber(r.XannorPercent, 7, 2, false) + "%", "n", "Rank%") + Cell("The Xannor", "name") +
          "</tr>\n<tr>" + Cell(BulletinNumber(r.MercenaryTotal, 15, 0, true), "n", "Score") +
          Cell(BulletinNumber(r.MercenaryPercent, 6, 2, false) + "%", "n", "Rank%") + Cell("The Mercenaries", "name") +
          "</tr>\n</tbody>\n</table>\n";
  return PageDocument(f, "Scores", body);
}

std::vector<NewsDay> NewsByDay(const std::vector<std::string>& news) {
  // The run's workings and headings it wrote over nothing are no news.
  std::vector<const std::string*> kept;
  // First pass: blank lines and the maintenance run's workings are dropped. A report heading is
  // dropped as well when the next remaining line is the end of the news, another heading or a
  // dated line, because then it heads nothing.
  for (size_t i = 0; i < news.size(); ++i) {
    const std::string& line = news[i];
    if (IsBlank(line) || IsMaintenanceWorkings(line)) continue;
    if (IsReportHeading(line)) {
      size_t next = i + 1;
      while (next < news.size() && (IsBlank(news[next]) || IsMaintenanceWorkings(news[next]))) ++next;
      std::string text;
      std::tuple<int, int, int> key;
      if (next == news.size() || IsReportHeading(news[next]) || FindDate(news[next], text, key)) continue;
    }
    kept.push_back(&line);
  }
  struct Story {
    std::vector<std::string> Lines;
  };
  struct Day {
    std::string Heading;
    std::vector<Story> Stories;
  };
  std::vector<std::string> preface;
  // Days are keyed by (year, month, day), so the map orders them by date however the file is
  // ordered. A date seen again adds another story to its existing day and keeps the first heading
  // text.
  std::map<std::tuple<int, int, int>, Day> days;
  // Records the key of the first dated line in file order; the undated lines before it (the
  // preface) are later shown with that day.
  std::tuple<int, int, int> first_day{};
  Story* current = nullptr;
  for (const std::string* line : kept) {
    std::string text;
    std::tuple<int, int, int> key;
    if (FindDate(*line, text, key)) {
      auto [it, added] = days.try_emplace(key);
      if (added) it->second.Heading = text;
      // This holds only for the very first dated line, because it is the only one that adds a day
      // while the map has exactly one.
      if (days.size() == 1 && added) first_day = key;
      it->second.Stories.emplace_back();
      // Each dated line starts a story, and the undated lines after it join that story until the
      // next date. Pushing onto Stories can move the day's earlier stories, but current is pointed
      // at the new story straight away, and map nodes never move.
      current = &it->second.Stories.back();
    }
    if (current) current->Lines.push_back(*line);
    else preface.push_back(*line);
  }
  std::vector<NewsDay> out;
  // With no dated line at all, everything kept forms one "Earlier" group; with nothing kept, the
  // result is empty and the page says there is no news.
  if (days.empty()) {
    if (!preface.empty()) out.push_back({"Earlier", std::move(preface)});
    return out;
  }
  // The newest day comes first, and within a day the latest story comes first, each story keeping
  // its own line order. Stories A then B dated 01-02-2024 and C dated 01-01-2024 come out as the
  // day 01-02-2024 with B then A, followed by the day 01-01-2024 with C.
  for (auto it = days.rbegin(); it != days.rend(); ++it) {
    NewsDay day{it->second.Heading, {}};
    // The preface goes ahead of the stories of the first day met in the file, which need not be
    // the oldest day.
    if (it->first == first_day) day.Lines = preface;
    for (auto story = it->second.Stories.rbegin(); story != it->second.Stories.rend(); ++story)
      day.Lines.insert(day.Lines.end(), story->Lines.begin(), story->Lines.end());
    out.push_back(std::move(day));
  }
  return out;
}

std::string NewsPage(const SiteFacts& f, const std::vector<std::string>& news) {
  std::string body = "<h1>The Galactic Newspaper</h1>\n";
  std::vector<NewsDay> days = NewsByDay(news);
  if (days.empty()) body += "<p>No news yet.</p>\n";
  for (const NewsDay& day : days) {
    // A heading is either the ten-character date from FindDate or "Earlier", so the plain escape
    // is enough; the lines themselves go through PageText.
    body += "<section>\n<h2>" + EscapeHtml(day.Heading) + "</h2>\n<ul class=\"news\">\n";
    for (const std::string& line : day.Lines) {
      std::string text = PageText(line);
      // A line that is empty once PageText drops its control characters is skipped, so a line
      // holding only a bell leaves no empty item.
      if (text.find_first_not_of(' ') == std::string::npos) continue;
      body += "<li>" + text + "</li>\n";
    }
    body += "</ul>\n</section>\n";
  }
  return PageDocument(f, "News", body);
}

// Colours are custom properties with a second set under prefers-color-scheme: dark, and tables
// become cards below 40rem. The map's zoom works through hidden .zr inputs #z1, #z2 and #z4 and
// ":checked ~" sibling rules, and sector cards show through :target. The label rules appended from
// MapLabelStyle use the same 40rem breakpoint and the same zoom ids, so those have to change
// together.
std::string StyleSheet() {
  return R"css(/* Korvex Trader: one style sheet for every page, light and dark. */
:root {
  color-scheme: light dark;
  --bg: #f7f6f1; --fg: #1d1d1b; --muted: #5b5b57; --link: #0b57a4; --rule: #cfcdc4; --stripe: #ecebe4;
  --warp: #8d99a6; --sector: #6b7480; --c1: #1f6fd1; --c2: #2b8a3e; --c3: #b7791f;
  --planet: #0f8f8f; --union: #7b3fc4; --xannor: #c92a2a; --merc: #d9640b;
}
@media (prefers-color-scheme: dark) {
  :root {
    --bg: #121417; --fg: #e4e2da; --muted: #a3a19a; --link: #7cb7ff; --rule: #3a3d42; --stripe: #1b1e22;
    --warp: #56606b; --sector: #8b95a1; --c1: #5b9dff; --c2: #5cc46f; --c3: #e0a63e;
    --planet: #39c5c5; --union: #b68cff; --xannor: #ff6b6b; --merc: #ff9a3c;
  }
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body {
  margin: 0 auto; max-width: 62rem; padding: 0.75rem; background: var(--bg); color: var(--fg);
  font: 1rem/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif;
  overflow-wrap: break-word;
}
a { color: var(--link); }
header { display: flex; flex-wrap: wrap; gap: 0.25rem 1rem; align-items: baseline;
         border-bottom: 1px solid var(--rule); padding-bottom: 0.4rem; }
header .site { margin: 0; font-weight: 700; letter-spacing: 0.05em; }
header .bbs { font-weight: 400; color: var(--muted); }
nav { display: flex; flex-wrap: wrap; gap: 0.2rem 0.9rem; }
h1 { font-size: 1.5rem; margin: 1rem 0 0.5rem; }
h2 { font-size: 1.15rem; margin: 1.4rem 0 0.4rem; border-bottom: 1px solid var(--rule); }
footer { margin-top: 2rem; border-top: 1px solid var(--rule); color: var(--muted); font-size: 0.85rem; }
.facts { display: grid; grid-template-columns: max-content minmax(0, 1fr); gap: 0.2rem 1rem; }
.facts dt { color: var(--muted); }
.facts dd { margin: 0; overflow-wrap: anywhere; }
.links li { margin: 0.3rem 0; }
table.ranks { border-collapse: collapse; width: 100%; font-size: 0.9rem; font-variant-numeric: tabular-nums; }
.ranks th, .ranks td { padding: 0.25rem 0.35rem; text-align: left; vertical-align: top; }
.ranks th { border-bottom: 2px solid var(--rule); font-size: 0.8rem; color: var(--muted); white-space: nowrap; }
.ranks td.n { text-align: right; white-space: nowrap; }
.ranks td.name { min-width: 8rem; overflow-wrap: anywhere; }
.ranks th { text-align: right; }
.ranks th:last-child { text-align: left; }
.ranks tbody tr:nth-child(even) { background: var(--stripe); }
/* A phone: each row of a table becomes a card, the name first. */
@media (max-width: 40rem) {
  .ranks thead { display: none; }
  .ranks, .ranks tbody { display: block; }
  .ranks tr { display: flex; flex-wrap: wrap; gap: 0.1rem 0.8rem; padding: 0.4rem 0.3rem; }
  .ranks td, .ranks td.n { display: block; padding: 0; text-align: left; }
  .ranks td.rank { order: -2; font-weight: 700; }
  .ranks td.rank::before { content: "#"; }
  .ranks td.name { order: -1; flex: 1 1 70%; min-width: 0; font-weight: 600; }
  .ranks td[data-label]::before { content: attr(data-label) " "; color: var(--muted); font-size: 0.75em; }
}
.news { list-style: none; padding: 0; margin: 0;
        font-family: ui-monospace, "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: 0.85rem; }
.news li { white-space: pre-wrap; overflow-wrap: anywhere; padding: 0.1rem 0; border-bottom: 1px dotted var(--rule); }
/* The map: zoom buttons that leave the page where it is; zoomed, the map
   scrolls in its box, which opens on the Union (the one snap point). */
.zr { position: absolute; opacity: 0; width: 1px; height: 1px; margin: 0; }
.zoom { display: flex; flex-wrap: wrap; align-items: center; gap: 0.4rem; }
.zoom label { padding: 0.35rem 0.8rem; border: 1px solid var(--rule); border-radius: 0.3rem; cursor: pointer;
              min-width: 2.75rem; text-align: center; }
#z1:checked ~ .zoom label[for=z1], #z2:checked ~ .zoom label[for=z2], #z4:checked ~ .zoom label[for=z4] {
  background: var(--link); border-color: var(--link); color: var(--bg); font-weight: 700; }
.zr:focus-visible ~ .zoom { outline: 2px solid var(--link); outline-offset: 2px; }
.zoom .hint { color: var(--muted); font-size: 0.9rem; }
.map { overflow: auto; max-width: 100%; border: 1px solid var(--rule); scroll-snap-type: both proximity; }
.map .canvas { position: relative; width: 100%; }
#z2:checked ~ .map, #z4:checked ~ .map { height: min(78vh, calc(100vw - 1.5rem), 60.5rem); }
#z2:checked ~ .map .canvas { width: 200%; }
#z4:checked ~ .map .canvas { width: 400%; }
.map svg { display: block; width: 100%; height: auto; }
.map .union { position: absolute; width: 1px; height: 1px; scroll-snap-align: center; scroll-initial-target: nearest; }
.map .hit { fill: transparent; }
.map a:focus-visible .hit { stroke: var(--link); stroke-width: 2; }
.map text { fill: var(--fg); dominant-baseline: central;
            paint-order: stroke; stroke: var(--bg); stroke-width: 0.25em; stroke-linejoin: round; }
.map text.k { font-weight: 700; }
/* A sector's card: shown when its link is followed, over the foot of the
   screen; their box is fixed, so following a link to it (Close) scrolls nothing. */
.cards { position: fixed; top: 0; left: 0; width: 0; height: 0; }
.sd { display: none; }
.sd:target { display: block; position: fixed; left: 0.5rem; right: 0.5rem; bottom: 0.5rem; z-index: 2;
             max-width: 30rem; margin: 0 auto; max-height: 60vh; overflow: auto; padding: 0.5rem 0.9rem;
             background: var(--bg); border: 2px solid var(--link); border-radius: 0.4rem;
             box-shadow: 0 0.2rem 1rem rgba(0, 0, 0, 0.35); }
.sd h3 { margin: 0 0 0.2rem; font-size: 1.05rem; }
.sd ul { margin: 0; padding-left: 1.1rem; }
.sd a { padding: 0 0.15rem; }
.sd .close { display: inline-block; margin-top: 0.3rem; padding: 0.3rem 0.8rem; border: 1px solid var(--rule);
             border-radius: 0.3rem; }
.call .telnet { font-family: ui-monospace, "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: 1.1rem; }
ul.playing { list-style: none; padding: 0; margin: 0; }
ul.playing li { display: flex; flex-wrap: wrap; justify-content: space-between; gap: 0 1rem; padding: 0.3rem 0;
                border-bottom: 1px dotted var(--rule); }
ul.playing .who { font-weight: 600; overflow-wrap: anywhere; }
ul.playing .on { color: var(--muted); font-variant-numeric: tabular-nums; }
.map .w { stroke: var(--warp); stroke-width: 1; }
.map .w1, .key .w1 { stroke: var(--warp); stroke-width: 1.5; stroke-dasharray: 4 3; }
.map .arrow { fill: var(--warp); }
.map .s { fill: var(--sector); }
.map .p1, .key .p1 { fill: var(--c1); }
.map .p2, .key .p2 { fill: var(--c2); }
.map .p3, .key .p3 { fill: var(--c3); }
.map .pl, .key .pl { fill: none; stroke: var(--planet); stroke-width: 1.5; }
.map .un, .key .un { fill: none; stroke: var(--union); stroke-width: 2; }
.map .hq, .key .hq { fill: var(--xannor); }
.map .xg, .key .xg { fill: none; stroke: var(--xannor); stroke-width: 1.5; }
.map .f, .key .f { fill: none; stroke-width: 2; }
.map .fx, .key .fx { stroke: var(--xannor); }
.map .fm, .key .fm { stroke: var(--merc); }
.legend { list-style: none; padding: 0; display: flex; flex-wrap: wrap; gap: 0.3rem 1.2rem; font-size: 0.9rem; }
.legend svg { vertical-align: middle; }
)css" + MapLabelStyle();
}

}  // namespace kt
