// The game's web site: the pages as functions of the game's state, and the
// real KTMAINT writing them after a busy run.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <set>

#include "door/cp437.h"
#include "door/drop_file.h"
#include "game/play/star_map.h"
#include "game/teams/scoreboard.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/records.h"
#include "gamedata/text_file.h"
#include "maint/maint_run.h"
#include "tests/fixture_universe.h"
#include "tests/html_check.h"
#include "tests/temp_dir.h"
#include "tests/web_site_fixture.h"
#include "web/galaxy_layout.h"
#include "web/html.h"
#include "web/map_labels.h"
#include "web/pages.h"
#include "web/site_files.h"
#include "web/web_site.h"

namespace kt::testing {
namespace {

namespace fs = std::filesystem;

// Every file the site writes. HtmlProblems takes this list as the only targets a link may name.
const std::vector<std::string> kSitePages = {"index.html", "scores.html", "news.html", "map.html", "korvex.css"};

TEST(WebTextTest, StoredTextsBecomeEscapedUtf8) {
  const struct {
    std::string stored, page;
  } cases[] = {
      {"Plain Alias   ", "Plain Alias"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"Tom & \"Jerry\" 'Q'", "Tom &amp; &quot;Jerry&quot; &#39;Q&#39;"},
      {"&amp;", "&amp;amp;"},
      {"\xC9\xCD\xBB \xB0\xDB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x96\x91\xE2\x96\x88"},
      {"Won!\x07\x07", "Won!"},
      {"Ends \x07 \x1B", "Ends"},
      {std::string("Nul\0Byte\x1B[1m", 13), "NulByte[1m"},
  };
  // Trailing spaces are trimmed and markup characters and quotes become entities. An existing
  // entity is escaped again, and PC bytes above 127 become UTF-8. Control bytes such as bell,
  // escape and NUL are dropped, and the spaces left before them are trimmed as well. The NUL case
  // is built with an explicit length of 13 so that the byte stays inside the string.
  for (const auto& c : cases) EXPECT_EQ(PageText(c.stored), c.page) << c.stored;
}

TEST(WebTextTest, NumbersAsTheBulletinFormatsThem) {
  // Going by these cases, the arguments are the value, the field width, the decimals and whether
  // to use thousands separators.
  EXPECT_EQ(BulletinNumber(1234567, 15, 0, true), "1,234,567");
  EXPECT_EQ(BulletinNumber(0, 15, 0, true), "0");
  // 66.666666 rounded to two decimals gives 66.67.
  EXPECT_EQ(BulletinNumber(66.666666, 6, 2, false), "66.67");
  // With separators, 1e16 needs 22 characters, more than the width of 15, so it comes out behind a
  // leading '%' instead of being cut.
  EXPECT_EQ(BulletinNumber(1e16, 15, 0, true), "%10,000,000,000,000,000");
}

TEST(WebNewsTest, NewestDayAndStoryFirstWithoutTheRunsWorkings) {
  const std::vector<std::string> news = {
      "** The Prophesy has been fulfilled by Anna!! **",  // a new universe's first lines carry no date
      "10:00:00 03-14-2026: Maintenance Program Ran (Revision 08/08/91)",
      "  -  Xannor report:",  // nothing under it
      "  -  Mercenary Report:",
      "***5 mercenaries hit sector mines in sector 9!",
      "Calculated Dynamic Xannor Regeneration is 0 fighters.",
      "-=*=- 03-15-2026 Bob Logged on -=*=-",
      "Bob hit sector mines in sector 12!",
      "-=*=- 03-14-2026 Late Logged on -=*=-",
      "-=*=- 12-31-2025 Old Logged on -=*=-",
      "Phone 555-12-34567 is no date",
      "  -  Xannor report:",
  };
  // Stamps are either "-=*=- date" logon lines or the "time date:" line of a maintenance run. The
  // days come newest first.
  const std::vector<NewsDay> days = NewsByDay(news);
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[0].Heading, "03-15-2026");
  EXPECT_EQ(days[0].Lines, (std::vector<std::string>{news[6], news[7]}));
  EXPECT_EQ(days[1].Heading, "03-14-2026");
  // news[0] has no date and leads the day of news[1], the first stamp after it. Then the later
  // story news[8] comes before the earlier story begun by news[1]. In that story, the empty Xannor
  // heading news[2] and the workings line news[5] are dropped.
  EXPECT_EQ(days[1].Lines, (std::vector<std::string>{news[0], news[8], news[1], news[3], news[4]}));
  EXPECT_EQ(days[2].Heading, "12-31-2025");
  // news[10] holds digits that do not form a date, so it stays in news[9]'s day. The final heading
  // has nothing under it and is dropped.
  EXPECT_EQ(days[2].Lines, (std::vector<std::string>{news[9], news[10]}));

  const std::vector<NewsDay> undated = NewsByDay({"a line", "another", "  -  Xannor report:"});
  ASSERT_EQ(undated.size(), 1u);
  // Lines with no stamp at all go under a single day headed "Earlier", and the empty heading is
  // still dropped.
  EXPECT_EQ(undated[0].Heading, "Earlier");
  EXPECT_EQ(undated[0].Lines, (std::vector<std::string>{"a line", "another"}));
}

TEST(WebPagesTest, AGameWithoutPlayersOrNewsStillMakesWholePages) {
  SiteFacts facts;
  facts.BbsName = "The <Dark> Side & \"Co\" \xCE\x07";
  facts.GameDay = 1;
  const Rankings nobody;
  // The default SiteFacts turns the map off, so no page may link to map.html.
  const std::string pages[] = {IndexPage(facts, nobody), ScoresPage(facts, nobody), NewsPage(facts, {})};
  for (const std::string& page : pages) {
    const std::vector<std::string> problems = HtmlProblems(page, kSitePages);
    // The message is built only when the check fails, so front() is reached only when the list is
    // non-empty.
    EXPECT_TRUE(problems.empty()) << problems.front() << "\n" << page;
    // The markup is escaped and the PC byte converted, while the bell byte that follows it is
    // dropped.
    EXPECT_NE(page.find("The &lt;Dark&gt; Side &amp; &quot;Co&quot; \xE2\x95\xAC"), std::string::npos) << page;
    EXPECT_EQ(page.find("map.html"), std::string::npos);
  }
  EXPECT_NE(pages[1].find("No players yet."), std::string::npos);
  EXPECT_NE(pages[2].find("No news yet."), std::string::npos);
}

TEST(WebPagesTest, TheFrontPageSaysHowToCallAndWhoIsPlaying) {
  SiteFacts facts;
  facts.CallAddress = "bbs.example.org:2323";
  // Each entry is a name, a node and the minutes on, as the expected text below shows.
  facts.Playing = {{"Nova <Star> \xCE", 2, 14}, {"Dark Moon", 11, 0}};
  const std::string page = IndexPage(facts, {});
  const std::vector<std::string> problems = HtmlProblems(page, kSitePages);
  EXPECT_TRUE(problems.empty()) << problems.front() << "\n" << page;
  // The link text puts a space where the address has its colon.
  EXPECT_NE(page.find("<a class=\"telnet\" href=\"telnet://bbs.example.org:2323\">telnet bbs.example.org 2323</a>"),
            std::string::npos) << page;
  EXPECT_NE(page.find("<h2>Playing now</h2>"), std::string::npos);
  EXPECT_NE(page.find("Nova &lt;Star&gt; \xE2\x95\xAC</span> <span class=\"on\">node 2, 14 min</span>"), std::string::npos);
  EXPECT_NE(page.find("Dark Moon</span> <span class=\"on\">node 11, 0 min</span>"), std::string::npos);

  const std::string quiet = IndexPage(SiteFacts{}, {});
  EXPECT_NE(quiet.find("Nobody is playing right now."), std::string::npos);
  // Without a call address the page says nothing about telnet at all.
  EXPECT_EQ(quiet.find("telnet"), std::string::npos);
}

// The structural check finds the slips a page could make.
TEST(WebPagesTest, TheStructuralCheckFindsBrokenPages) {
  SiteFacts facts;
  const std::string good = NewsPage(facts, {"-=*=- 12-12-2026 Anna Logged on -=*=-"});
  ASSERT_TRUE(HtmlProblems(good, kSitePages).empty());
  // Each mutation must find its text, so a mistyped `from` fails the test instead of leaving the
  // good page unchanged.
  auto changed = [&](const std::string& from, const std::string& to) {
    std::string page = good;
    const size_t at = page.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return page.replace(at, from.size(), to);
  };
  // The mutations, in order, are: a raw '<' and a raw '&' in text, an unclosed li, a stray closing
  // ul, a script element, an outside link, a fragment link, and a link to a file not in
  // kSitePages. Then come a repeated id, a p inside a ul, an event attribute, the missing charset,
  // a control byte, and a lone byte above 127 that is not valid UTF-8.
  const std::string broken[] = {
      changed("<li>-=*=- 12-12-2026 Anna", "<li>-=*=- 12-12-2026 <Anna>"),
      changed("Anna Logged", "Anna & Bob Logged"),
      changed("</li>", ""),
      changed("</section>", "</ul></section>"),
      changed("<ul class=\"news\">", "<ul class=\"news\"><script>x()</script>"),
      changed("href=\"news.html\"", "href=\"https://example.com/news.html\""),
      changed("href=\"news.html\"", "href=\"#top\""),
      changed("href=\"news.html\"", "href=\"nowhere.html\""),
      changed("<ul class=\"news\">", "<ul class=\"news\" id=\"x\"><li id=\"x\">a</li>"),
      changed("<ul class=\"news\">\n<li>", "<ul class=\"news\">\n<p><li>"),
      changed("<nav>", "<nav onclick=\"x()\">"),
      changed("<meta charset=\"utf-8\">", ""),
      changed("Anna", "Anna\x07"),
      changed("Anna", "Anna\xC9"),
  };
  for (const std::string& page : broken) EXPECT_FALSE(HtmlProblems(page, kSitePages).empty()) << page;
}

TEST(WebOptionsTest, DoorOptionsNameTheFolderWithoutTakingItForTheDropFile) {
  // Splits at single spaces and skips empty runs. It does no quoting, so a word that starts with a
  // quote keeps it.
  auto words = [](const std::string& line) {  // the arguments a shell would give
    std::vector<std::string> args;
    for (size_t at = 0; at < line.size();) {
      const size_t end = std::min(line.find(' ', at), line.size());
      if (end > at) args.push_back(line.substr(at, end - at));
      at = end + 1;
    }
    return args;
  };
  const struct {
    std::string line, dir, drop, unknown;
    bool map;
  } cases[] = {
      {"--web /srv/www/kt /bbs/DORINFO1.DEF", "/srv/www/kt", "/bbs/DORINFO1.DEF", "", false},
      {"/bbs/DORINFO1.DEF --web=/srv/www/kt --web-map", "/srv/www/kt", "/bbs/DORINFO1.DEF", "", true},
      {"--web-map --music DOOR32.SYS", "", "DOOR32.SYS", "--web-map needs --web DIR", true},
      {"DORINFO1.DEF --web", "", "DORINFO1.DEF", "--web", false},
      {"DORINFO1.DEF", "", "DORINFO1.DEF", "", false},
      {"--web s --web-telnet bbs.example.org:2323 DORINFO1.DEF", "s", "DORINFO1.DEF", "", false},
      {"--web s --web-telnet=10.0.0.7 DORINFO1.DEF", "s", "DORINFO1.DEF", "", false},
      {"--web s --web-telnet=\"x><script> DORINFO1.DEF", "s", "DORINFO1.DEF", "--web-telnet", false},
      {"--web s --web-telnet host:99999 DORINFO1.DEF", "s", "DORINFO1.DEF", "--web-telnet", false},
      {"--web-telnet bbs.example.org DORINFO1.DEF", "", "DORINFO1.DEF", "--web-telnet needs --web DIR", false},
  };
  for (const auto& c : cases) {
    std::string unknown;
    // The folder may be given as the next word or after '='. An option's value must never be taken
    // for the drop file.
    DoorOptions options = ParseDoorOptions(words(c.line), unknown);
    EXPECT_EQ(options.WebDir, c.dir) << c.line;
    // A call address is required only for accepted lines that name the telnet option.
    if (c.unknown.empty() && c.line.find("telnet") != std::string::npos) {
      EXPECT_FALSE(options.WebCallAddress.empty()) << c.line;
    }
    EXPECT_EQ(options.WebMap, c.map) << c.line;
    // find("") returns 0, so the line below always passes when no refusal is expected. This line
    // makes sure that no refusal is then given.
    EXPECT_EQ(unknown.empty(), std::string(c.unknown).empty()) << c.line;
    EXPECT_NE(unknown.find(c.unknown), std::string::npos) << c.line;  // the refusal names the option
    // The drop file has to be found past the web options and their values, wherever they stand on
    // the line.
    EXPECT_EQ(DropFilePath(words(c.line)), c.drop) << c.line;
  }
}

TEST(WebOptionsTest, KtmaintOptions) {
  const struct {
    std::vector<std::string> args;
    bool ok;
    std::string dir;
    bool map;
  } cases[] = {
      {{"--web", "site"}, true, "site", false},
      {{"--when-due", "--web", "/srv/kt", "--web-map"}, true, "/srv/kt", true},
      {{"--web-map"}, false, "", false},
      {{"--web"}, false, "", false},
      {{"--web", ""}, false, "", false},
      {{"--web", "s", "--web-telnet", "bbs.example.org:23"}, true, "s", false},
      {{"--web", "s", "--web-telnet", "bbs example"}, false, "", false},
      {{"--web-telnet", "bbs.example.org"}, false, "", false},
      {{"--web", "--web-map"}, false, "", false},
      {{"--wait", "20"}, true, "", false},
      {{"--wait", "0"}, true, "", false},
      {{"--wait", "1440"}, true, "", false},
      {{"--wait", "1441"}, false, "", false},
      {{"--wait", "1.5"}, false, "", false},
      {{"--wait", "abc"}, false, "", false},
      {{"--wait", "-5"}, false, "", false},
      {{"--wait"}, false, "", false},
      {{"--when-due", "--again"}, false, "", false},
  };
  for (const auto& c : cases) {
    // "KTMAINT" stands as argv[0], and the parser sees only the words after it.
    std::vector<char*> argv{const_cast<char*>("KTMAINT")};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    MaintOptions options;
    std::string error;
    // --web needs a value that is neither empty nor another option. --web-map and --web-telnet
    // need --web. --wait takes only whole minutes from 0 to 1440, and --when-due may not be
    // combined with --again.
    EXPECT_EQ(ParseMaintOptions(static_cast<int>(argv.size()), argv.data(), options, error), c.ok) << error;
    // A refused line leaves nothing to check in the options.
    if (!c.ok) continue;
    EXPECT_EQ(options.Web.Dir, c.dir);
    EXPECT_EQ(options.Web.Map, c.map);
  }
}

// A ring of sectors with a few chords, one of them one-way.
class LayoutTest : public ::testing::Test {
 protected:
  ScopedTempDir dir_;
  // The universe has 200 sectors, the count the ring below runs through.
  FixtureUniverse universe_{UniverseSize{2, 200, 4, 3}};
  StarMap map_;

  void SetUp() override {
    // s % 200 + 1 links each sector to the next one and links 200 back to 1, which closes the
    // ring.
    for (int s = 1; s <= 200; ++s) universe_.Link(s, {s % 200 + 1});
    universe_.Link(1, {100});
    // Sector 50's warps are replaced with this list, which adds the chord to 150.
    universe_.SetWarps(50, {49, 51, 150});
    // The map is loaded after every warp is set, so it sees them all.
    map_.Load(universe_.file(), universe_.config());
  }
};

TEST_F(LayoutTest, WarpsPullSectorsTogetherWithinTheDrawing) {
  const std::vector<MapPoint> p = ComputeLayout(map_);
  // The points are indexed by sector number, so slot 0 is unused and the size is 200 + 1.
  ASSERT_EQ(p.size(), 201u);
  auto dist = [&](int a, int b) { return std::hypot(p[a].x - p[b].x, p[a].y - p[b].y); };
  double warp_sum = 0, all_sum = 0, closest = 1e9;
  int warps = 0, pairs = 0;
  for (int s = 1; s <= 200; ++s) {
    // Every point stays inside the margin, with 0.01 allowed for rounding.
    EXPECT_GE(p[s].x, kMapMargin - 0.01);
    EXPECT_LE(p[s].x, kMapSize - kMapMargin + 0.01);
    EXPECT_GE(p[s].y, kMapMargin - 0.01);
    EXPECT_LE(p[s].y, kMapSize - kMapMargin + 0.01);
    // Only the ring warps count toward the average warp length.
    warp_sum += dist(s, s % 200 + 1);
    ++warps;
    for (int t = s + 1; t <= 200; ++t) {
      all_sum += dist(s, t);
      ++pairs;
      closest = std::min(closest, dist(s, t));
    }
  }
  // Sectors one warp apart must average less than a quarter of the mean distance between all
  // pairs.
  EXPECT_LT(warp_sum / warps * 4, all_sum / pairs) << "neighbours by warp are not drawn near each other";
  EXPECT_GT(closest, 1.0) << "two sectors drawn on one spot";
  const std::vector<MapPoint> again = ComputeLayout(map_);
  // A second computation must give exactly the same points, so the layout depends only on the map.
  for (int s = 1; s <= 200; ++s) EXPECT_EQ(std::tie(p[s].x, p[s].y), std::tie(again[s].x, again[s].y));
}

TEST_F(LayoutTest, CacheIsReadBackOnlyForTheSameWarps) {
  const uint64_t key = WarpKey(map_);
  const std::vector<MapPoint> p = ComputeLayout(map_);
  const std::string text = LayoutCacheText(key, p);
  std::optional<std::vector<MapPoint>> back = ReadLayoutCache(text, key, 200);
  ASSERT_TRUE(back);
  // Coordinates read back within 0.051 of the computed ones, so the cache text may round them.
  for (int s = 1; s <= 200; ++s) EXPECT_NEAR((*back)[s].x, p[s].x, 0.051);

  // Replaces line n and joins the lines again, each one ending in a newline.
  auto with_line = [&](size_t n, const std::string& line) {
    std::vector<std::string> lines = SplitTextLines(text);
    lines[n] = line;
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  };
  // The damaged texts are: empty, cut in half, a wrong first line, a non-number, an out-of-range
  // value, a negative value, a point with one number, a point with three, and an extra point after
  // the last. Each one must be refused whole.
  const std::string damaged[] = {
      "",
      text.substr(0, text.size() / 2),
      with_line(0, "Korvex Trader galaxy map layout 0"),
      with_line(2, "nan 5"),
      with_line(2, "1e9 5"),
      with_line(2, "-3 5"),
      with_line(2, "12.5"),
      with_line(2, "12.5 7 8"),
      text + "1 1\n",
  };
  for (const std::string& d : damaged) EXPECT_FALSE(ReadLayoutCache(d, key, 200)) << d.substr(0, 80);
  // The cache is refused for another warp key, and also for another sector count.
  EXPECT_FALSE(ReadLayoutCache(text, key + 1, 200));
  EXPECT_FALSE(ReadLayoutCache(text, key, 199));

  // Another universe's warps give another key, and the cache is computed anew.
  universe_.Link(7, {77});
  StarMap other;
  other.Load(universe_.file(), universe_.config());
  EXPECT_NE(WarpKey(other), key);
  ReplaceSiteFile("layout", text);
  // The cache on disk holds the old key, so CachedLayout computes the layout again and rewrites
  // the file under the new key.
  const std::vector<MapPoint> fresh = CachedLayout(other, "layout");
  EXPECT_EQ(*ReadWholeFile("layout"), LayoutCacheText(WarpKey(other), fresh));
  // The same universe's layout comes from the cache as it stands.
  std::vector<MapPoint> marked = fresh;
  marked[3] = {123.5, 456.5};
  ReplaceSiteFile("layout", LayoutCacheText(WarpKey(other), marked));
  // The edited point comes back unchanged, which shows that a cache with a matching key is used as
  // it stands and not computed again.
  EXPECT_EQ(CachedLayout(other, "layout")[3].x, 123.5);
}

// Which labels the map shows where: a label that would overlap one placed
// before it waits for a zoom with room (and is never shown where there is
// none); the landmarks come first and alone at zoom 1; none leaves the drawing.
TEST(MapLabelsTest, LandmarksFirstTheRestOnZoomNeverTwoOnOneSpot) {
  auto label = [](const char* text, double x, double y, int priority) {
    MapLabel l;
    // A label right of the middle is marked Left, and priority 3 or lower makes it a landmark.
    l.Text = text, l.At = {x, y}, l.Clear = 3, l.Left = x > kMapSize / 2, l.Priority = priority;
    l.Landmark = priority <= 3;
    return l;
  };
  const std::vector<MapLabel> labels = {
      label("17", 300, 300, 3),       // an owned port
      label("1 Earth", 300, 300, 0),  // Earth on the same spot: it goes first
      label("250", 300, 316, 5),      // just below Earth: room only once zoomed in
      label("900", 300, 600, 5),      // alone
      label("999", 999, 999, 5),      // at the edge, nowhere to go
  };
  // Each result belongs to the label at the same index in the input, not to its place in the
  // placing order.
  const std::vector<std::string> shown = PlaceMapLabels(labels);
  ASSERT_EQ(shown.size(), labels.size());
  // The port shares Earth's spot, and Earth's priority 0 places it first, so the port is never
  // shown.
  EXPECT_EQ(shown[0], "");
  EXPECT_EQ(shown[1], "w1 w2 w4 n1 n2 n4");
  EXPECT_EQ(shown[2], "w2 w4 n4");  // on a phone its text is larger: zoom 4
  // A label with room still waits for zoom 2, because zoom 1 shows landmarks only.
  EXPECT_EQ(shown[3], "w2 w4 n2 n4");
  EXPECT_EQ(shown[4], "");
  // The style sheet shows each class in its own view only.
  const std::string style = MapLabelStyle();
  EXPECT_NE(style.find("#z4:checked ~ .map text.w4 { display: inline; }"), std::string::npos) << style;
  EXPECT_NE(style.find("@media (max-width: 40rem) {"), std::string::npos) << style;
}

// The busy game after a real KTMAINT run with the web pages and the map.
class WebSiteTest : public ::testing::Test {
 protected:
  ScopedTempDir dir_;

  // Each test starts from a fresh busy game written into the current directory, and dir_ reads
  // from there.
  void SetUp() override { MakeBusyGame(); }

  std::string Page(const std::string& name) { return dir_.Slurp("site/" + name); }
};

TEST_F(WebSiteTest, BusyRunWritesPagesThatMatchTheBulletinAndNewspaper) {
  std::string output;
  ASSERT_EQ(RunKtMaintProgram({"--web", "site", "--web-map"}, &output), 0) << output;
  for (const std::string& name : kSitePages) ASSERT_TRUE(dir_.Exists("site/" + name)) << name;
  for (const std::string name : {"index.html", "scores.html", "news.html", "map.html"}) {
    const std::vector<std::string> problems = HtmlProblems(Page(name), kSitePages);
    // problems.front() is streamed only when the check fails, that is, only when the list is
    // non-empty.
    EXPECT_TRUE(problems.empty()) << name << ": " << problems.size() << " faults, first: " << problems.front();
  }
  // After a run, no temporary ".new" file may be left in the folder.
  for (const auto& e : fs::directory_iterator("site"))
    EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << e.path();

  // The scoreboard: the bulletin's rows, in its order, with its numbers.
  const std::string scores = Page("scores.html");
  const auto players = BulletinPlayerRows();
  ASSERT_GT(players.size(), 30u);
  // The page must list the same players as the bulletin, in the same order and with the same
  // numbers, as cut by the columns of BulletinPlayerRows.
  EXPECT_EQ(TableRows(scores, "players"), players);
  const auto teams = BulletinTeamRows();
  ASSERT_GE(teams.size(), 2u);
  EXPECT_EQ(TableRows(scores, "teams"), teams);
  const std::vector<std::string> lines = BulletinLines();
  // In the bulletin, the factions line is the second-to-last line, and it must name the first cell
  // of both faction rows.
  const std::string& factions = lines[lines.size() - 2];
  const auto faction_rows = TableRows(scores, "factions");
  ASSERT_EQ(faction_rows.size(), 2u);
  EXPECT_NE(factions.find(faction_rows[0][0]), std::string::npos) << factions;
  EXPECT_NE(factions.find(faction_rows[1][0]), std::string::npos) << factions;

  // Hostile names are text: escaped in the page, and read back as stored.
  EXPECT_EQ(scores.find("<script"), std::string::npos);
  EXPECT_NE(scores.find("&lt;script&gt;x&lt;/script&gt;&amp;&quot;Q&#39;\xE2\x95\x94"), std::string::npos);
  bool alias_listed = false;
  // The players' last column, read back from the page, must equal the stored alias converted to
  // UTF-8.
  for (const auto& row : TableRows(scores, "players")) alias_listed = alias_listed || row.back() == Cp437ToUtf8(kHostileAlias);
  EXPECT_TRUE(alias_listed);
  EXPECT_NE(scores.find("&lt;b&gt;Team&lt;/b&gt; &amp;amp;"), std::string::npos);

  // The newspaper: every line but the run's workings and its report headings
  // with nothing under them, each day's lines under their day.
  const std::vector<std::string> news = ReadTextLines(kNewsFileName).value();
  std::vector<std::string> shown = ElementTexts(Page("news.html"), "li");
  // "port:" matches both "report:" and "Report:", so every report heading is left out of both
  // sides.
  auto heading = [](const std::string& text) { return text.find("port:") != std::string::npos; };
  std::multiset<std::string> expected, got;
  // The texts are compared as multisets, so lines that repeat must appear as many times on the
  // page as in the file.
  for (const std::string& text : shown)
    if (!heading(text)) got.insert(text);
  bool workings = false;
  for (const std::string& line : news) {
    // Escaping and then unescaping gives the plain text the page shows, with control bytes dropped
    // and PC bytes converted.
    std::string text = Unescaped(PageText(line));
    workings = workings || text.find("Calculated Dynamic Xannor Regeneration") != std::string::npos;
    if (!text.empty() && !heading(text) && text.find("Calculated Dynamic") == std::string::npos) expected.insert(text);
  }
  EXPECT_TRUE(workings) << "the busy run printed no workings to leave out";
  EXPECT_EQ(got, expected);
  const std::vector<std::string> headings = ElementTexts(Page("news.html"), "h2");
  ASSERT_GE(headings.size(), 2u);
  // The run stamps the newspaper with today's date, so today must be the first day heading.
  EXPECT_EQ(headings[0], DateText(SystemClock().Today()));  // the run's own stamp is the newest day

  // The map: one point per sector, one line per pair of sectors with a warp.
  DataFile file;
  file.OpenExisting(kDataFileName);
  const ConfigRecord c = DecodeConfig(file.ReadRecord(1));
  std::set<std::pair<int, int>> directed, pairs;
  for (int s = 1; s <= c.Sectors(); ++s)
    for (double w : DecodeSector(file.ReadRecord(c.SectorRecord(s))).Warps)
      if (w >= 1 && w <= c.Sectors() && w != s) {
        directed.insert({s, static_cast<int>(w)});
        // Each pair is stored smaller number first, so a warp in each direction counts as one
        // line.
        pairs.insert({std::min<int>(s, static_cast<int>(w)), std::max<int>(s, static_cast<int>(w))});
      }
  int one_way = 0;
  // A pair is one-way unless the warp was seen in both directions.
  for (auto [a, b] : pairs) one_way += !(directed.count({a, b}) && directed.count({b, a}));
  const std::string map = Page("map.html");
  EXPECT_EQ(CountOf(map, "<g class=\"sec\""), c.Sectors());
  // The map's key draws one more warp line, which is the + 1.
  EXPECT_EQ(CountOf(map, "<line class=\"w"), static_cast<int>(pairs.size()) + 1);  // and one in the key
  // A one-way pair is drawn with class w1 and an arrow marker.
  EXPECT_EQ(CountOf(map, "<line class=\"w1\" marker-end"), one_way);
  EXPECT_NE(map.find("Planet &lt;i&gt;Planet&lt;/i&gt; &amp; &#39;\xE2\x96\x88&#39;"), std::string::npos);
  EXPECT_NE(map.find("Xannor headquarters"), std::string::npos);
  EXPECT_TRUE(dir_.Exists("site/.map-layout"));

  // The front page links the others.
  const std::string index = Page("index.html");
  for (const char* link : {"href=\"scores.html\"", "href=\"news.html\"", "href=\"map.html\""})
    EXPECT_NE(index.find(link), std::string::npos) << link;
}

TEST_F(WebSiteTest, WithoutTheOptionNothingIsWrittenAndWithoutTheMapNoMap) {
  // The directory's names before the run. Only the files listed below may appear after a run
  // without --web.
  const std::set<fs::path> before = [] {
    std::set<fs::path> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename());
    return names;
  }();
  ASSERT_EQ(RunKtMaintProgram({}), 0);
  DataFile file;
  file.OpenExisting(kDataFileName);
  const std::string bulletin =
      ScoreboardFileName(CorrectConfig(DecodeConfig(file.ReadRecord(1)), Program::kMaintenance).ScoreboardPath);
  for (const auto& e : fs::directory_iterator(".")) {
    const fs::path name = e.path().filename();
    if (before.count(name)) continue;
    EXPECT_TRUE(name == bulletin || name == "ktmaint.out" || name == "ktnodes.lck") << "new file " << name;
  }

  fs::create_directory("site");
  dir_.Write("site/map.html", "an old map");
  // Without --web-map, the second run must remove the old map and its layout cache rather than
  // leave them behind.
  ASSERT_EQ(RunKtMaintProgram({"--again", "--web", "site"}), 0);
  EXPECT_TRUE(dir_.Exists("site/scores.html"));
  EXPECT_FALSE(dir_.Exists("site/map.html"));
  EXPECT_FALSE(dir_.Exists("site/.map-layout"));
  EXPECT_EQ(Page("index.html").find("map.html"), std::string::npos);
}

TEST_F(WebSiteTest, PagesAreReplacedWholeAndAFolderThatCannotBeWrittenIsReported) {
  // The clock stands at 8 * 3600 seconds, 08:00. The evening clock's 20 * 3600 seconds shows up as
  // 20:00:00 on the new page.
  FixedClock morning(Date{2026, 12, 12}, 8 * 3600);
  WriteWebSiteOfFolder(morning, {"site", false, ""});
  const std::string old_page = Page("scores.html");
  // A web server reading the old page while the new one is written reads it whole.
  const int reader = ::open("site/scores.html", O_RDONLY);
  ASSERT_GE(reader, 0);
  FixedClock evening(Date{2026, 12, 12}, 20 * 3600);
  WriteWebSiteOfFolder(evening, {"site", false, ""});
  std::string seen(old_page.size() + 10, '\0');
  // The buffer is 10 bytes longer than the old page. Reading exactly the old bytes shows that the
  // old file was neither rewritten nor extended, so the new page must arrive as a different file.
  const ssize_t n = ::pread(reader, seen.data(), seen.size(), 0);
  ::close(reader);
  EXPECT_EQ(seen.substr(0, static_cast<size_t>(std::max<ssize_t>(n, 0))), old_page);
  EXPECT_NE(Page("scores.html"), old_page);
  EXPECT_NE(Page("scores.html").find("20:00:00"), std::string::npos);

  // A link planted under a page's temporary name does not redirect the write.
  dir_.Write("victim", "the sysop's file");
  // The link is placed where the news page is written first.
  fs::create_symlink(fs::absolute("victim"), "site/.news.html.new");
  WriteWebSiteOfFolder(evening, {"site", false, ""});
  EXPECT_EQ(dir_.Slurp("victim"), "the sysop's file");
  // symlink_status looks at news.html itself, so a link left in its place would fail this check.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("site/news.html")));

  // A file where the folder should be: the run stands, the failure is told.
  dir_.Write("blocked", "not a folder");
  std::string output;
  // Exit status 1 reports that the pages failed, while the output still shows that maintenance
  // itself completed.
  EXPECT_EQ(RunKtMaintProgram({"--web", "blocked/site"}, &output), 1);
  EXPECT_NE(output.find("Daily Maintenance Completed OK"), std::string::npos);
  EXPECT_NE(output.find("KTMAINT: the web pages were not written: "), std::string::npos) << output;
}

TEST_F(WebSiteTest, WritingTheSiteAddsLittleToARun) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "timing means nothing under the sanitizers";
#endif
  // The first run leaves the map layout cached, so the timed rounds below do not compute it again.
  ASSERT_EQ(RunKtMaintProgram({"--web", "site", "--web-map"}), 0);  // the layout is cached by the first run
  SystemClock clock;
  double best = 1e9;
  for (int round = 0; round < 7; ++round) {
    const auto start = std::chrono::steady_clock::now();
    // Each round writes the whole site, the map included.
    WriteWebSiteOfFolder(clock, {"site", true, ""});
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  // The best of several rounds: a busy machine slows some rounds, not all.
  EXPECT_LT(best, 50.0);
  // Records the best time in the test's report and also prints it, so it can be compared between
  // runs.
  RecordProperty("best_ms", std::to_string(best));
  std::cout << "writing the site: " << best << " ms at best\n";
}

}  // namespace
}  // namespace kt::testing
