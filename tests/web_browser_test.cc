// The web pages in a real browser (headless Chromium, which scripts/deps.sh
// installs for the tests): what a reader sees carries the bulletin's names
// and numbers, nothing is wider than a 360-pixel phone, a hostile alias is
// text, and screenshots at 360 and 1280 pixels are kept for a person to look
// at (in the build folder's web_screenshots/).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "door/cp437.h"
#include "tests/html_check.h"
#include "tests/temp_dir.h"
#include "tests/web_site_fixture.h"
#include "web/pages.h"

namespace kt::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHostileBbs = "The <Dark> Side & \"Co\" \xCE\xCE";
constexpr const char* kChromium = "/usr/bin/chromium";
// A browser start on a busy two-core machine can take long; only a failing
// run waits this long.
constexpr auto kBrowserPatience = std::chrono::seconds(240);

// Measures the page as laid out and appends the results to it as text, for
// --dump-dom to hand back. Only the test's copy of a page carries it.
const char* const kProbe = R"js(<script>
window.addEventListener('load', function () { setTimeout(function () {
  var out = [], w = window.innerWidth, wide = [];
  out.push('width ' + w);
  out.push('scroll ' + document.documentElement.scrollWidth);
  var all = document.body.getElementsByTagName('*');
  for (var i = 0; i < all.length; i++) {
    var r = all[i].getBoundingClientRect();
    if (r.width > 0 && (r.right > w + 0.5 || r.left < -0.5))
      wide.push(all[i].tagName + '.' + all[i].getAttribute('class') + ' ' + Math.round(r.left) + '..' + Math.round(r.right));
  }
  out.push('wide ' + wide.length);
  for (var k = 0; k < wide.length && k < 5; k++) out.push('over ' + wide[k]);
  out.push('scripts ' + document.scripts.length);
  out.push('sheets ' + document.styleSheets.length);
  out.push('pagescroll ' + Math.round(window.scrollY));
  var map = document.querySelector('.map');
  if (map) {
    // How far the map's box is scrolled from where the Union is in its
    // middle (or as near as the box's edges allow).
    var u = document.querySelector('.map .union').getBoundingClientRect(), m = map.getBoundingClientRect();
    var clamp = function (v, top) { return Math.max(0, Math.min(v, top)); };
    var x = clamp(u.left - m.left - map.clientLeft + map.scrollLeft - map.clientWidth / 2, map.scrollWidth - map.clientWidth);
    var y = clamp(u.top - m.top - map.clientTop + map.scrollTop - map.clientHeight / 2, map.scrollHeight - map.clientHeight);
    out.push('union ' + Math.round(Math.abs(map.scrollLeft - x) + Math.abs(map.scrollTop - y)));
    var least = 1e9, labels = document.querySelectorAll('.map text.k');
    for (var j = 0; j < labels.length; j++) {
      var b = labels[j].getBoundingClientRect();
      if (b.height > 0) least = Math.min(least, b.height);
    }
    out.push('label ' + Math.round(least));
    // The labels shown, and any two of them that overlap (by half a pixel or more).
    var boxes = [], names = [], texts = document.querySelectorAll('.map text');
    for (var t = 0; t < texts.length; t++) {
      if (getComputedStyle(texts[t]).display == 'none') continue;
      var r = texts[t].getBoundingClientRect();
      if (r.width > 0) boxes.push(r), names.push(texts[t].textContent);
    }
    var overlaps = 0, first = 'none';
    for (var a = 0; a < boxes.length; a++)
      for (var c = a + 1; c < boxes.length; c++) {
        var p = boxes[a], q = boxes[c];
        if (p.left < q.right - 0.5 && q.left < p.right - 0.5 && p.top < q.bottom - 0.5 && q.top < p.bottom - 0.5) {
          if (!overlaps++) first = names[a] + ' and ' + names[c];
        }
      }
    out.push('labels ' + boxes.length);
    out.push('overlaps ' + overlaps);
    out.push('overlap ' + first);
    var card = document.querySelector('.sd:target');
    if (card) {
      var c = card.getBoundingClientRect();
      out.push('card ' + (c.height > 0 && c.top >= 0 && c.bottom <= window.innerHeight + 0.5 ? 'shown' : 'hidden'));
    }
  }
  parent.postMessage(out.join('\n') + '\n--text--\n' + document.body.innerText + '\n--end--', '*');
}, 200); });
</script>
)js";

// A headless window is never narrower than 500 pixels: the page is laid out
// in a frame of the width asked for, and its probe's message is written
// into this page for --dump-dom.
std::string FramePage(const std::string& page, int width) {
  return "<!DOCTYPE html>\n<html><body style=\"margin:0\"><iframe src=\"" + page + "\" style=\"border:0;width:" +
         std::to_string(width) + "px;height:900px\"></iframe><script>window.addEventListener('message', function (e) {"
         " var pre = document.createElement('pre'); pre.id = 'probe-result'; pre.textContent = e.data;"
         " document.body.appendChild(pre); });</script></body></html>\n";
}

struct BrowserRun {
  bool finished = false;
  int status = -1;
  std::string out;
};

// Runs headless Chromium with `args` in a fresh profile, within the patience.
BrowserRun RunChromium(const std::vector<std::string>& args) {
  static int profile = 0;
  const std::string profile_dir = (fs::current_path() / ("profile" + std::to_string(++profile))).string();
  std::vector<std::string> all = {kChromium,
                                  "--headless",
                                  "--no-sandbox",
                                  "--disable-gpu",
                                  "--disable-quic",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--disable-extensions",
                                  "--hide-scrollbars",
                                  "--user-data-dir=" + profile_dir};
  all.insert(all.end(), args.begin(), args.end());
  pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);
    if (!::freopen("browser.out", "w", stdout) || !::freopen("browser.err", "w", stderr)) ::_exit(126);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(kChromium, argv.data());
    ::_exit(127);
  }
  BrowserRun run;
  const auto deadline = std::chrono::steady_clock::now() + kBrowserPatience;
  int status = 0;
  while (true) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      run.finished = true;
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(-child, SIGKILL);  // helpers the browser left behind
  std::ifstream in("browser.out");
  std::stringstream text;
  text << in.rdbuf();
  run.out = text.str();
  return run;
}

// What the probe measured on one page at one width.
struct Probe {
  std::map<std::string, std::string> values;  // "width" -> "360", ...
  std::vector<std::string> wide;              // elements past the edges
  std::string text;                           // what a reader sees
};

class BrowserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScopedTempDir;
    MakeBusyGame();
    // The name of the BBS as the last call left it: hostile too.
    fs::create_directory("site");
    dir_->Write("site/.bbs-name", kHostileBbs + "\n");
    std::string output;
    site_ready_ = RunKtMaintProgram({"--web", "site", "--web-map", "--web-telnet", "bbs.example.org:2323"}, &output) == 0;
    fs::create_directories(KT_SCREENSHOT_DIR);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kChromium)) << kChromium << " is missing: scripts/deps.sh installs it";
    ASSERT_TRUE(site_ready_);
  }

  static std::string Url(const std::string& file) { return "file://" + (fs::current_path() / "site" / file).string(); }

  // The page laid out `width` pixels wide, measured by the probe.
  // `fragment` ("#s1") is followed on opening; `zoom` picks the map's zoom button.
  Probe Measure(const std::string& page, int width, const std::string& fragment = "", const std::string& zoom = "") {
    std::string html = dir_->Slurp("site/" + page);
    if (!zoom.empty()) html = Zoomed(html, zoom);
    const size_t body_end = html.rfind("</body>");
    html.insert(body_end, kProbe);
    const std::string probe_page = "probe-" + page;
    dir_->Write("site/" + probe_page, html);
    dir_->Write("site/frame-" + page, FramePage(probe_page + fragment, width));
    BrowserRun run = RunChromium({"--window-size=1400,1000", "--virtual-time-budget=8000", "--dump-dom",
                                  Url("frame-" + page)});
    Probe probe;
    EXPECT_TRUE(run.finished) << "the browser did not finish " << page;
    const size_t start = run.out.find("<pre id=\"probe-result\">");
    const size_t end = run.out.find("--end--", start);
    if (start == std::string::npos || end == std::string::npos) {
      ADD_FAILURE() << "no measurement of " << page << ": " << run.out.substr(0, 400) << dir_->Slurp("browser.err");
      return probe;
    }
    const std::string result = Unescaped(run.out.substr(start + 23, end - start - 23));
    const size_t text_at = result.find("--text--\n");
    std::istringstream lines(result.substr(0, text_at));
    std::string line;
    while (std::getline(lines, line)) {
      const size_t space = line.find(' ');
      if (line.rfind("over ", 0) == 0) probe.wide.push_back(line.substr(5));
      else if (space != std::string::npos) probe.values[line.substr(0, space)] = line.substr(space + 1);
    }
    probe.text = result.substr(text_at + 9);
    return probe;
  }

  // The map page with zoom button `zoom` ("z4") chosen, as a reader's tap leaves it.
  static std::string Zoomed(std::string html, const std::string& zoom) {
    const std::string chosen = " checked=\"checked\"";
    html.erase(html.find(chosen), chosen.size());
    const std::string button = "id=\"" + zoom + "\"";
    html.insert(html.find(button) + button.size(), chosen);
    return html;
  }

  void Screenshot(const std::string& page, int width, int height, const std::string& name,
                  const std::vector<std::string>& extra = {}) {
    const std::string file = std::string(KT_SCREENSHOT_DIR) + "/" + name + ".png";
    fs::remove(file);
    std::vector<std::string> args = {"--window-size=" + std::to_string(width) + "," + std::to_string(height),
                                     "--virtual-time-budget=3000", "--screenshot=" + file};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(Url(page));
    BrowserRun run = RunChromium(args);
    EXPECT_TRUE(run.finished) << name;
    ASSERT_TRUE(fs::exists(file)) << name << ": " << dir_->Slurp("browser.err");
    EXPECT_GT(fs::file_size(file), 5000u) << name;
  }

  static ScopedTempDir* dir_;
  static bool site_ready_;
};

ScopedTempDir* BrowserTest::dir_ = nullptr;
bool BrowserTest::site_ready_ = false;

TEST_F(BrowserTest, EveryPageFitsAPhoneAndNeedsNoScript) {
  for (const std::string page : {"index.html", "scores.html", "news.html", "map.html"}) {
    const Probe probe = Measure(page, 360);
    EXPECT_EQ(probe.values.at("width"), "360") << page << ": the window is not a phone's width";
    EXPECT_EQ(probe.values.at("scroll"), "360") << page << ": the page scrolls sideways";
    EXPECT_EQ(probe.values.at("wide"), "0") << page << ": " << (probe.wide.empty() ? "" : probe.wide.front());
    EXPECT_EQ(probe.values.at("scripts"), "1") << page << ": a script besides the probe";
    EXPECT_EQ(probe.values.at("sheets"), "1") << page << ": the style sheet was not loaded";
  }
}

TEST_F(BrowserTest, TheScoreboardShowsTheBulletinsNamesAndNumbers) {
  const Probe probe = Measure("scores.html", 1280);
  // Each table row reads as its cells separated by tabs.
  for (const auto& row : BulletinPlayerRows()) {
    std::string line;
    for (const std::string& cell : row) line += (line.empty() ? "" : "\t") + cell;
    EXPECT_NE(probe.text.find(line), std::string::npos) << "not shown: " << line;
  }
  for (const auto& row : BulletinTeamRows()) EXPECT_NE(probe.text.find(row[2] + "\t" + row[3] + "\t" + row[4]), std::string::npos);
  EXPECT_NE(probe.text.find(Cp437ToUtf8(kHostileAlias)), std::string::npos) << "the hostile alias is not shown as text";
  EXPECT_NE(probe.text.find(Cp437ToUtf8(kHostileTeam)), std::string::npos);

  // On a phone the rows are cards: every name and number is still there.
  const Probe phone = Measure("scores.html", 360);
  for (const auto& row : BulletinPlayerRows())
    for (const std::string& cell : row) EXPECT_NE(phone.text.find(cell), std::string::npos) << "not shown: " << cell;

  const Probe news = Measure("news.html", 360);
  EXPECT_NE(news.text.find("-=*=- 12-12-2026 " + Cp437ToUtf8(kHostileAlias) + " Logged on -=*=-"), std::string::npos);
  EXPECT_NE(news.text.find("Maintenance Program Ran"), std::string::npos);
  const Probe index = Measure("index.html", 360);
  EXPECT_NE(index.text.find(Cp437ToUtf8(kHostileBbs)), std::string::npos) << index.text;
}

TEST_F(BrowserTest, TheMapReadsAtEveryZoomAndATapShowsASector) {
  for (const int width : {360, 1280}) {
    // At its normal size the landmarks carry numbers a reader can read,
    // and no two labels shown overlap at any zoom; zoomed, more are shown.
    const Probe normal = Measure("map.html", width);
    EXPECT_GE(std::stoi(normal.values.at("label")), 10) << width;
    EXPECT_LT(std::stoi(normal.values.at("label")), 40) << width;
    EXPECT_EQ(normal.values.at("overlaps"), "0") << width << ": " << normal.values.at("overlap");
    EXPECT_GE(std::stoi(normal.values.at("labels")), 5) << width;
    int shown = std::stoi(normal.values.at("labels"));
    // Zoomed, the map opens on the Union and the page stays where it was.
    for (const std::string zoom : {"z2", "z4"}) {
      const Probe zoomed = Measure("map.html", width, "", zoom);
      EXPECT_LE(std::stoi(zoomed.values.at("union")), 4) << zoom << " at " << width;
      EXPECT_EQ(zoomed.values.at("pagescroll"), "0") << zoom << " at " << width;
      EXPECT_EQ(zoomed.values.at("scroll"), std::to_string(width)) << zoom << " at " << width;
      EXPECT_GE(std::stoi(zoomed.values.at("label")), 10) << zoom << " at " << width;
      EXPECT_EQ(zoomed.values.at("overlaps"), "0") << zoom << " at " << width << ": " << zoomed.values.at("overlap");
      EXPECT_GT(std::stoi(zoomed.values.at("labels")), shown) << zoom << " at " << width;
      shown = std::stoi(zoomed.values.at("labels"));
    }
  }
  // A sector's link shows its card on the screen, without scrolling the page away.
  const Probe card = Measure("map.html", 360, "#s1", "z4");
  EXPECT_EQ(card.values.count("card") ? card.values.at("card") : "none", "shown");
  EXPECT_EQ(card.values.at("pagescroll"), "0");
  EXPECT_NE(card.text.find("Sector 1\nEarth\nThe Union"), std::string::npos) << card.text;
  EXPECT_LE(std::stoi(card.values.at("union")), 4) << "the zoom was lost";
}

TEST_F(BrowserTest, ScreenshotsForAPerson) {
  // The front page while callers play (the maintenance run writes it with nobody in the game).
  SiteFacts facts;
  facts.BbsName = kHostileBbs;
  facts.CallAddress = "bbs.example.org:2323";
  facts.HasMap = true;
  facts.Playing = {{kHostileAlias, 1, 42}, {"Dark Moon", 2, 3}, {"A Very Long Alias Of Forty Characters Yes", 12, 118}};
  dir_->Write("site/index-playing.html", IndexPage(facts, {}));
  Screenshot("index-playing.html", 360, 900, "index-playing-360");
  Screenshot("index-playing.html", 1280, 900, "index-playing-1280");
  for (const std::string page : {"index", "scores", "news", "map"}) {
    Screenshot(page + ".html", 360, 1400, page + "-360");
    Screenshot(page + ".html", 1280, 1000, page + "-1280");
  }
  Screenshot("scores.html", 360, 1400, "scores-360-dark", {"--force-dark-mode", "--enable-features=WebContentsForceDark:false"});
  dir_->Write("site/map-zoom2.html", Zoomed(dir_->Slurp("site/map.html"), "z2"));
  dir_->Write("site/map-zoom4.html", Zoomed(dir_->Slurp("site/map.html"), "z4"));
  Screenshot("map-zoom2.html", 1280, 1000, "map-1280-zoom2");
  Screenshot("map-zoom4.html", 1280, 1000, "map-1280-zoom4");
  Screenshot("map-zoom2.html", 360, 800, "map-360-zoom2");
  Screenshot("map-zoom4.html", 360, 800, "map-360-zoom4");
  Screenshot("map.html#s1", 360, 800, "map-360-sector1");
}

}  // namespace
}  // namespace kt::testing
