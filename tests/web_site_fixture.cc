/*
 * Builds the busy game that the web tests run against, runs the real KTMAINT over it and reads
 * back the scoreboard bulletin it wrote. MakeBusyGame starts from the mid-game universe, writes
 * the hostile names into player record 2, a team record and planet 2, puts planet 2 and each port
 * into a sector, and appends a news line. RunKtMaintProgram then runs the program in a child
 * process, and the bulletin readers reopen the data file to find where that run wrote its
 * scoreboard. Everything uses names relative to the current directory, so MakeBusyGame must come
 * first and the bulletin readers only after a run.
 */
#include "tests/web_site_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "door/cp437.h"
#include "game/teams/scoreboard.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/records.h"
#include "gamedata/text_file.h"
#include "tests/maint_universe.h"

namespace kt::testing {

// Markup, an ampersand, both quote kinds and bytes above 127 from the PC character set: a page
// must escape the markup and convert those bytes to UTF-8.
const std::string kHostileAlias = "<script>x</script>&\"Q'\xC9\xCD\xBB";
// Holds an entity that is already escaped, so a page that escapes it again must show it as
// &amp;amp;.
const std::string kHostileTeam = "<b>Team</b> &amp; \"\xB0\xB1\xB2\"";
const std::string kHostilePlanet = "<i>Planet</i> & '\xDB'";

namespace {

// Strips only spaces, not tabs. An empty or all-space string gives "". For example, "  ab " gives
// a = 2 and b = 3, which yields "ab".
std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

// The columns of a table line from `from` (each [start, end); end -1 = rest of the line).
std::vector<std::string> Columns(const std::string& line, const std::vector<std::pair<size_t, size_t>>& cols) {
  std::vector<std::string> out;
  // A line shorter than a column's start gives an empty column instead of throwing. For {5, 12}
  // the column is the 7 characters from offset 5, and size_t(-1) makes substr run to the end of
  // the line.
  for (auto [a, b] : cols) out.push_back(Trimmed(line.size() > a ? line.substr(a, b == size_t(-1) ? std::string::npos : b - a) : ""));
  // Only the last column, which is the name in both tables, is converted to UTF-8. This call needs
  // `cols` to be non-empty.
  out.back() = Cp437ToUtf8(out.back());
  return out;
}

// Reads the bulletin again on every call.
std::vector<std::vector<std::string>> TableAfter(const std::string& heading,
                                                 const std::vector<std::pair<size_t, size_t>>& cols) {
  std::vector<std::string> lines = BulletinLines();
  std::vector<std::vector<std::string>> rows;
  size_t i = 0;
  while (i < lines.size() && lines[i] != heading) ++i;
  // Skips the heading and the line after it, then takes rows until the first empty line or the end
  // of the file.
  for (i += 2; i < lines.size() && !lines[i].empty(); ++i) rows.push_back(Columns(lines[i], cols));
  return rows;
}

}  // namespace

void MakeBusyGame() {
  MakeMidGameUniverse(2026);
  DataFile file;
  file.OpenExisting(kDataFileName);
  // Record 1 is the configuration, which maps sector, planet and port numbers to record numbers.
  const ConfigRecord c = DecodeConfig(file.ReadRecord(1));
  Record r = file.ReadRecord(2);
  PlayerRecord p = DecodePlayer(r);
  p.Alias = kHostileAlias;
  // The stored length is kept equal to the new name's byte count. The team and planet names below
  // follow the same rule.
  p.NameLength = static_cast<double>(kHostileAlias.size());
  p.KilledBy = 0;
  p.Credits = 5000000;
  // Team 1 matches the team record below, which lists player 2 as its only member.
  p.Team = 1;
  EncodePlayer(p, r);
  file.WriteRecord(2, r);
  r = file.ReadRecord(c.SectorRecord(1));
  TeamRecord t = DecodeTeam(r);
  t.Name = kHostileTeam;
  t.NameLength = static_cast<double>(kHostileTeam.size());
  // Player 2 fills the first member slot, and the other three slots are zero.
  t.Members = {2, 0, 0, 0};
  EncodeTeam(t, r);
  file.WriteRecord(c.SectorRecord(1), r);
  r = file.ReadRecord(c.PlanetRecord(2));
  PlanetRecord planet = DecodePlanet(r);
  planet.Name = kHostilePlanet;
  planet.NameLength = static_cast<double>(kHostilePlanet.size());
  EncodePlanet(planet, r);
  file.WriteRecord(c.PlanetRecord(2), r);
  // Planet 2 in a sector, unless the universe has put it in one already.
  bool placed = false;
  // Once a sector holding planet 2 is found, || skips decoding the remaining sectors.
  for (int s = 1; s <= c.Sectors(); ++s) placed = placed || DecodeSector(file.ReadRecord(c.SectorRecord(s))).Planet == 2;
  // Puts planet 2 into the first sector from 8 upward that has no planet. If every such sector
  // already has one, planet 2 stays unplaced.
  for (int s = 8; s <= c.Sectors() && !placed; ++s) {
    Record sr = file.ReadRecord(c.SectorRecord(s));
    if (DecodeSector(sr).Planet == 0) {
      SetNumber(sr, sector_field::kPlanet, 2);
      file.WriteRecord(c.SectorRecord(s), sr);
      placed = true;
    }
  }
  // Each port in the sector its record names, as the universe generator places them.
  for (int port = 1; port <= c.Ports(); ++port) {
    // The port record stores its sector as a double, so it is cast to int here.
    const int s = static_cast<int>(DecodePort(file.ReadRecord(c.PortRecord(port))).Sector);
    Record sr = file.ReadRecord(c.SectorRecord(s));
    // Out-of-range sectors are skipped, and a sector that already holds a port keeps it. A second
    // port naming the same sector is therefore never written.
    if (s < 1 || s > c.Sectors() || DecodeSector(sr).Port != 0) continue;
    SetNumber(sr, sector_field::kPort, port);
    file.WriteRecord(c.SectorRecord(s), sr);
  }
  file.Close();
  // Puts the hostile alias into the newspaper as well, so the news page has to escape it too.
  AppendNews("-=*=- 12-12-2026 " + kHostileAlias + " Logged on -=*=-");
}

int RunKtMaintProgram(const std::vector<std::string>& args, std::string* output) {
  pid_t child = ::fork();
  if (child == 0) {
    // Both streams go to one file. stdout truncates it and stderr appends to it, so the file holds
    // only this run's output. Exit status 126 marks a failed redirect and 127 a failed execv, and
    // the parent sees either one as the program's status.
    if (!::freopen("ktmaint.out", "w", stdout) || !::freopen("ktmaint.out", "a", stderr)) ::_exit(126);
    // argv[0] is the program path and the arguments follow it, ending in the null pointer that
    // execv requires. The strings in `args` outlive the call because the parent blocks until the
    // child ends.
    std::vector<char*> argv{const_cast<char*>(KTMAINT_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KTMAINT_PATH, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The output file is read only when the caller asks for it. It stays behind in the directory
  // either way.
  if (output) {
    std::ifstream in("ktmaint.out");
    std::stringstream text;
    text << in.rdbuf();
    *output = text.str();
  }
  // Returns -1 when the child did not exit normally, for example when a signal killed it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> BulletinLines() {
  DataFile file;
  file.OpenExisting(kDataFileName);
  // Corrects the configuration the way the maintenance program does, so the scoreboard path is the
  // one KTMAINT wrote to.
  const ConfigRecord c = CorrectConfig(DecodeConfig(file.ReadRecord(1)), Program::kMaintenance);
  // A missing bulletin gives no lines, and so the table readers return no rows.
  return ReadTextLines(ScoreboardFileName(c.ScoreboardPath)).value_or(std::vector<std::string>{});
}

// Columns are rank [0,3), rank percent [5,12), score [14,29), team [32,38), ports [39,43), and the
// player name from 47 to the end of the line.
std::vector<std::vector<std::string>> BulletinPlayerRows() {
  // "###  ###.##%  ###,###,###,###   \    \ ####    &"
  return TableAfter("Rank  Rank%        Score        Team   Ports   Player",
                    {{0, 3}, {5, 12}, {14, 29}, {32, 38}, {39, 43}, {47, size_t(-1)}});
}

// Columns are rank, rank percent and score as in the players' table, then the team number [32,35)
// and the team name from 39 to the end of the line.
std::vector<std::vector<std::string>> BulletinTeamRows() {
  // "###  ###.##%  ###,###,###,###   ###    &"
  return TableAfter("Rank  Rank%        Score        Team   Team Name",
                    {{0, 3}, {5, 12}, {14, 29}, {32, 35}, {39, size_t(-1)}});
}

}  // namespace kt::testing
