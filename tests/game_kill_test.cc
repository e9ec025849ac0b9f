// Actions that change several records, killed (SIGKILL) at every write of
// the record store in turn: every record decodes, and what the player, the
// port and the team hold together is the before or the after of the action,
// never a mix.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <numeric>
#include <system_error>
#include <string>
#include <vector>

#include "game/commerce/earth_shop.h"
#include "game/commerce/port_ownership.h"
#include "game/keys.h"
#include "game/commerce/port_trading.h"
#include "game/combat/fighters_mines.h"
#include "game/combat/missiles.h"
#include "game/planets/landing.h"
#include "game/teams/team_menu.h"
#include "door/input.h"
#include "door/output.h"
#include "gamedata/action_checks.h"
#include "gamedata/data_file.h"
#include "gamedata/write_hook.h"
#include "gamedata/fields.h"
#include "tests/game_harness.h"
#include "tests/universe_consistency.h"

namespace kt {
namespace {

using testing::GameHarness;

constexpr int kPlayer = 2;
constexpr int kOwner = 3;
constexpr int kPort = 2;
constexpr int kPortSector = 3;
constexpr int kOpenSector = 9;  // outside the Union's home sectors
constexpr int kPlanet = 2;

struct KillCase {
  const char* name;
  std::function<void(GameHarness&)> setup;   // the universe and the caller's answers
  std::function<void(Game&)> action;
  // The values the action changes together, read from a freshly opened file.
  std::function<std::vector<double>(GameHarness&)> snapshot;
};

std::vector<double> Trade(GameHarness& h) {
  PlayerRecord p = h.universe().Player(kPlayer);
  PortRecord port = h.universe().Port(kPort);
  return {p.Credits, p.Cargo[2], std::floor(port.Units[2]), port.Treasury};
}

std::vector<double> Shop(GameHarness& h) {
  PlayerRecord p = h.universe().Player(kPlayer);
  PortRecord earth = h.universe().Port(1);
  return {p.Credits, p.Fighters, p.LotteryPlays, earth.Treasury};
}

std::vector<double> Team(GameHarness& h) {
  PlayerRecord p = h.universe().Player(kPlayer);
  TeamRecord t = h.universe().Team(1);
  return {p.Team, t.Captain, t.Members[0], t.NameLength, t.Password == "ABCD" ? 1.0 : 0.0};
}

std::vector<double> Launched(GameHarness& h) {
  PlayerRecord p = h.universe().Player(kPlayer);
  return {p.TurnsLeft, p.SensorRobots};
}

std::vector<double> Fighters(GameHarness& h) {
  PlayerRecord p = h.universe().Player(kPlayer);
  SectorRecord s = h.universe().Sector(kOpenSector);
  return {p.Fighters, s.Fighters, s.FighterOwner};
}

// Whole units: landing first brings the planet up to date, its own write,
// which adds fractions of a unit as the clock ticks.
std::vector<double> ShipAndPlanet(GameHarness& h) {
  PlayerRecord p = h.universe().Player(kPlayer);
  PlanetRecord planet = DecodePlanet(h.universe().file().ReadRecord(h.universe().config().PlanetRecord(kPlanet)));
  return {p.Fighters, std::floor(planet.Fighters), p.Credits, std::floor(planet.Bank)};
}

// The player's own planet in his sector, up to date at the harness's noon.
void OwnPlanet(GameHarness& h) {
  PlanetRecord p;
  p.Name = "Terra";
  p.NameLength = 5;
  p.UpdateDay = DayNumber(h.universe().config().BaseYear(), h.clock().Today());
  p.UpdateMinute = 720;
  p.Production = {1, 1, 1};
  p.Stock = {10, 10, 10};
  p.Owner = kPlayer;
  p.GroundForces = 10;
  p.Fighters = 10;
  const int rec = h.universe().config().PlanetRecord(kPlanet);
  Record r = h.universe().file().ReadRecord(rec);
  EncodePlanet(p, r);
  h.universe().file().WriteRecord(rec, r);
  SectorRecord s = h.universe().Sector(kOpenSector);
  s.Planet = kPlanet;
  h.universe().PutSector(kOpenSector, s);
}

void OwnPort(GameHarness& h, int port) {
  PortRecord p = h.universe().Port(port);
  p.Owner = kOwner;
  h.universe().PutPort(port, p);
}

const KillCase kCases[] = {
    {"buying at another player's port",
     [](GameHarness& h) {
       h.universe().AddPort(kPort, kPortSector, "Alpha Station", 1);
       PortRecord p = h.universe().Port(kPort);
       p.RefreshDay = DayNumber(h.universe().config().StartYear, h.clock().Today());
       p.RefreshMinute = 720;  // the clock stands at noon: the refresh adds no whole unit
       p.Units = {0, 0, 1000};
       p.Production = {100, 50, 300};
       p.TradeStatus = {0, 0, 40};
       h.universe().PutPort(kPort, p);
       OwnPort(h, kPort);
       h.universe().AddPlayer(kPlayer, "Star Lord", kPortSector);
       h.game().BasePrices = {21, 30, 40};
       h.TypeAnswers("7\rY\r");
     },
     [](Game& g) { Dock(g); }, Trade},
    {"fighters at Earth owned by another player",
     [](GameHarness& h) {
       h.universe().AddPort(1, 1, "Earth", 1);
       OwnPort(h, 1);
       h.universe().AddPlayer(kPlayer, "Star Lord", 1);
       h.TypeAnswers("4\r3\r0\r");
     },
     [](Game& g) { EarthShop(g); }, Shop},
    {"a lottery ticket",
     [](GameHarness& h) {
       h.universe().AddPort(1, 1, "Earth", 1);
       OwnPort(h, 1);
       h.universe().AddPlayer(kPlayer, "Star Lord", 1);
       for (int i = 0; i < 6; ++i) h.random().Push(0);  // no clearance sale
       for (double d : {0.15, 0.25, 0.35, 0.45, 0.55, 0.65}) h.random().Push(d);
       for (int i = 0; i < 6; ++i) h.random().Push(0);
       h.TypeAnswers("5\r112233\r0\r");
     },
     [](Game& g) { EarthShop(g); }, Shop},
    {"creating a team",
     [](GameHarness& h) {
       h.universe().AddPlayer(kPlayer, "Star Lord", 1);
       h.TypeAnswers("2\rRed Giants\rABCD\r0\r");
     },
     [](Game& g) { TeamMenu(g); }, Team},
    {"launching a sensor robot",
     [](GameHarness& h) {
       h.universe().AddPlayer(kPlayer, "Star Lord", kOpenSector);
       h.universe().Link(kOpenSector, {kOpenSector + 1});
       h.universe().Link(kOpenSector + 1, {kOpenSector + 2});
       h.TypeAnswers("11\r");
     },
     [](Game& g) { LaunchRobot(g); }, Launched},
    {"leaving fighters in a sector",
     [](GameHarness& h) {
       h.universe().AddPlayer(kPlayer, "Star Lord", kOpenSector);
       h.TypeAnswers("10\r");
     },
     [](Game& g) { DropTakeFighters(g); }, Fighters},
    {"fighters from the ship to the planet",
     [](GameHarness& h) {
       h.universe().AddPlayer(kPlayer, "Star Lord", kOpenSector);
       OwnPlanet(h);
       h.TypeAnswers("T\rF\r10\rL\r");
     },
     [](Game& g) { Land(g); }, ShipAndPlanet},
    {"credits into the planet's bank",
     [](GameHarness& h) {
       h.universe().AddPlayer(kPlayer, "Star Lord", kOpenSector);
       OwnPlanet(h);
       h.TypeAnswers("B\r500\rL\r");
     },
     [](Game& g) { Land(g); }, ShipAndPlanet},
};

// Runs the case in a child killed at its k-th write; true when it finished first.
bool RunKilledAtWrite(const KillCase& c, int k, std::vector<double>& seen) {
  GameHarness h;
  c.setup(h);
  h.PlayAs(kPlayer);
  pid_t child = fork();
  if (child == 0) {
    int writes = 0;
    SetBeforeWriteHook([&] {
      if (++writes == k) raise(SIGKILL);
    });
    h.Run([&] { c.action(h.game()); });
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // What the next program sees: the data file opened anew settles the journal.
  h.universe().file().Close();
  h.universe().file().Open();
  seen = c.snapshot(h);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(KillTest, EveryActionIsWholeOrAbsentWhereverItIsKilled) {
  for (const KillCase& c : kCases) {
    std::vector<double> before;
    {
      GameHarness h;
      c.setup(h);
      before = c.snapshot(h);
    }
    std::vector<double> after;
    ASSERT_TRUE(RunKilledAtWrite(c, 0, after)) << c.name;
    ASSERT_NE(before, after) << c.name;
    std::vector<std::vector<double>> states = {before};
    bool finished = false;
    for (int k = 1; !finished && k < 100; ++k) {
      std::vector<double> seen;
      finished = RunKilledAtWrite(c, k, seen);
      // The lottery counts the play first, a separate action of its own.
      bool known = seen == before || seen == after;
      if (!known && std::string(c.name) == "a lottery ticket") {
        std::vector<double> counted = before;
        counted[2] += 1;
        known = seen == counted;
      }
      EXPECT_TRUE(known) << c.name << ", killed at write " << k;
    }
    EXPECT_TRUE(finished) << c.name;
  }
}

// Port ownership and the team menu, killed or failing at every write:
// afterwards the universe is consistent, and no credit or fighter was made
// or lost on the way.
constexpr int kMate = 4;

// What must stay the same: all credits of players and treasuries, all
// fighters of ships and sectors.
std::vector<double> Held(GameHarness& h) {
  double credits = 0, fighters = 0;
  const ConfigRecord& c = h.universe().config();
  for (int r = 2; r <= c.LastPlayerRec; ++r) {
    PlayerRecord p = h.universe().Player(r);
    credits += p.Credits;
    fighters += p.Fighters;
  }
  for (int port = 1; port <= c.Ports(); ++port) credits += h.universe().Port(port).Treasury;
  for (int sector = 1; sector <= c.Sectors(); ++sector) fighters += h.universe().Sector(sector).Fighters;
  return {credits, fighters};
}

std::vector<double> Ownership(GameHarness& h) {
  std::vector<double> v;
  for (int r : {kPlayer, kOwner}) {
    PlayerRecord p = h.universe().Player(r);
    v.insert(v.end(), {p.Credits, p.PortsOwned});
  }
  for (int port = 1; port <= 4; ++port) {
    PortRecord p = h.universe().Port(port);
    v.insert(v.end(), {p.Owner, p.Treasury});
  }
  return v;
}

std::vector<double> Membership(GameHarness& h) {
  std::vector<double> v;
  for (int r : {kPlayer, kOwner, kMate}) {
    PlayerRecord p = h.universe().Player(r);
    v.insert(v.end(), {p.Team, p.Fighters});
  }
  TeamRecord t = h.universe().Team(1);
  v.insert(v.end(), t.Members.begin(), t.Members.end());
  v.push_back(t.Captain);
  v.push_back(h.universe().Sector(kOpenSector).Fighters);
  return v;
}

// A port of player kOwner in its own sector, with `treasury` waiting.
void OwnersPort(GameHarness& h, int port, int sector, double treasury) {
  h.universe().AddPort(port, sector, "Port " + std::to_string(port), 1);
  PortRecord p = h.universe().Port(port);
  p.Owner = kOwner;
  p.Treasury = treasury;
  h.universe().PutPort(port, p);
  PlayerRecord owner = h.universe().Player(kOwner);
  owner.PortsOwned += 1;
  h.universe().PutPlayer(kOwner, owner);
}

// Team 1 of the given members, the first its captain, password ABCD.
void TeamOf(GameHarness& h, std::vector<int> members) {
  TeamRecord t;
  t.Name = "Red Giants";
  t.NameLength = 10;
  t.Captain = members[0];
  t.Password = "ABCD";
  for (size_t i = 0; i < members.size(); ++i) {
    t.Members[i] = members[i];
    PlayerRecord p = h.universe().Player(members[i]);
    p.Team = 1;
    h.universe().PutPlayer(members[i], p);
  }
  h.universe().PutTeam(1, t);
}

void ThreePlayers(GameHarness& h, int sector) {
  h.universe().AddPlayer(kPlayer, "Star Lord", sector);
  h.universe().AddPlayer(kOwner, "Port Baron", 7);
  h.universe().AddPlayer(kMate, "Red Dwarf", 8);
}

const KillCase kOwnershipAndTeamCases[] = {
    {"buying another player's port",
     [](GameHarness& h) {
       ThreePlayers(h, kPortSector);
       OwnersPort(h, kPort, kPortSector, 3000);
       h.TypeAnswers("Y\r");
     },
     [](Game& g) { BuyPort(g); }, Ownership},
    {"collecting the treasuries",
     [](GameHarness& h) {
       ThreePlayers(h, kOpenSector);
       OwnersPort(h, 2, 3, 1000);
       OwnersPort(h, 3, 4, 2000);
       OwnersPort(h, 4, 5, 4000);
       h.PlayAs(kOwner);
     },
     [](Game& g) { PortTreasuries(g, true); }, Ownership},
    {"joining a team",
     [](GameHarness& h) {
       ThreePlayers(h, kOpenSector);
       TeamOf(h, {kOwner, kMate});
       h.TypeAnswers("3\r1\rABCD\r1\r");
     },
     [](Game& g) { TeamMenu(g); }, Membership},
    {"quitting a team",
     [](GameHarness& h) {
       ThreePlayers(h, kOpenSector);
       TeamOf(h, {kOwner, kPlayer, kMate});
       h.TypeAnswers("4\rY\r1\r");
     },
     [](Game& g) { TeamMenu(g); }, Membership},
    {"quitting as the last member",
     [](GameHarness& h) {
       ThreePlayers(h, kOpenSector);
       TeamOf(h, {kPlayer});
       h.TypeAnswers("4\rY\r1\r");
     },
     [](Game& g) { TeamMenu(g); }, Membership},
    {"banishing a member",
     [](GameHarness& h) {
       ThreePlayers(h, kOpenSector);
       TeamOf(h, {kPlayer, kOwner, kMate});
       h.TypeAnswers("7\rN\rY\r1\r");
     },
     [](Game& g) { TeamMenu(g); }, Membership},
    {"transferring fighters to the defense force",
     [](GameHarness& h) {
       ThreePlayers(h, kOpenSector);
       TeamOf(h, {kPlayer, kMate});
       SectorRecord s = h.universe().Sector(kOpenSector);
       s.Fighters = 500;
       s.FighterOwner = kMate;
       h.universe().PutSector(kOpenSector, s);
       PlayerRecord p = h.universe().Player(kPlayer);
       p.Fighters = 300;
       h.universe().PutPlayer(kPlayer, p);
       h.TypeAnswers("6\r300\r1\r");
     },
     [](Game& g) { TeamMenu(g); }, Membership},
};

enum class Fault { kKill, kLastingError };

// Runs the case in a child stopped at its k-th write (killed there, or
// every write from there on failing as a broken disk does); true when the
// action finished before. `seen` is the case's snapshot, `held` the totals,
// `faults` the inconsistencies, all read from the data file opened anew.
bool RunFaultedAtWrite(const KillCase& c, Fault fault, int k, std::vector<double>& seen, std::vector<double>& held,
                       std::vector<std::string>& faults, int& records) {
  GameHarness h;
  c.setup(h);
  if (h.game().PlayerRec == 0) h.PlayAs(kPlayer);
  pid_t child = fork();
  if (child == 0) {
    int writes = 0;
    SetBeforeWriteHook([&] {
      if (++writes < k || k == 0) return;
      if (fault == Fault::kKill) raise(SIGKILL);
      throw std::system_error(EIO, std::generic_category(), "write");
    });
    try {
      h.Run([&] { c.action(h.game()); });
    } catch (const std::system_error&) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  h.universe().file().Close();
  h.universe().file().Open();
  seen = c.snapshot(h);
  held = Held(h);
  faults = testing::UniverseInconsistencies(h.universe().file(), h.universe().config());
  records = h.universe().file().RecordCount();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(KillTest, PortsAndTeamsStayWholeWhereverTheActionIsKilledOrItsWritesFail) {
  for (const KillCase& c : kOwnershipAndTeamCases) {
    for (Fault fault : {Fault::kKill, Fault::kLastingError}) {
      const char* how = fault == Fault::kKill ? "killed" : "failing";
      std::vector<double> before, held_before;
      int records_before = 0;
      {
        GameHarness h;
        c.setup(h);
        before = c.snapshot(h);
        held_before = Held(h);
        records_before = h.universe().file().RecordCount();
        ASSERT_EQ(std::vector<std::string>{}, testing::UniverseInconsistencies(h.universe().file(), h.universe().config()))
            << c.name;
      }
      std::vector<double> after, held;
      std::vector<std::string> faults;
      int records = 0;
      ASSERT_TRUE(RunFaultedAtWrite(c, fault, 0, after, held, faults, records)) << c.name;
      ASSERT_NE(before, after) << c.name;
      bool finished = false;
      for (int k = 1; !finished && k < 100; ++k) {
        std::vector<double> seen;
        finished = RunFaultedAtWrite(c, fault, k, seen, held, faults, records);
        SCOPED_TRACE(std::string(c.name) + ", " + how + " at write " + std::to_string(k));
        EXPECT_TRUE(seen == before || seen == after);
        EXPECT_EQ(held_before, held);
        EXPECT_EQ(std::vector<std::string>{}, faults);
        EXPECT_EQ(records_before, records);
      }
      EXPECT_TRUE(finished) << c.name << ", " << how;
    }
  }
}

// Every way the door waits for a key stops the game (in the tests) while
// an action's transaction is still open.
TEST(ActionCheckTest, EveryWaitForAKeyInsideATransactionStopsTheGame) {
  struct Case {
    const char* name;
    std::function<void(Session&)> wait;
  };
  const Case cases[] = {
      {"a question", [](Session& io) { AskYesNo(io, "Sure? "); }},
      {"a pause", [](Session& io) { Pause(io, 2); }},
      {"a single key", [](Session& io) { ReadOneKey(io); }},
      {"a more-prompt",
       [](Session& io) {
         for (int i = 0; i < 30; ++i) PrintLine(io, "line");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    h.universe().AddPlayer(kPlayer, "Star Lord", 1);
    h.PlayAs(kPlayer);
    h.Type("Y\r\r\r");
    EXPECT_DEATH(h.Run([&] {
      SetActionChecks(true);
      RecordTransaction t(h.game().data());
      SetPlayerField(h.game(), player_field::kCredits, 1);
      c.wait(h.io());
      t.Commit();
    }),
                 "a transaction is still open while the door waits for a key");
    // Committed first, the same wait is fine.
    h.Run([&] {
      SetActionChecks(true);
      RecordTransaction t(h.game().data());
      SetPlayerField(h.game(), player_field::kCredits, 1);
      t.Commit();
      c.wait(h.io());
    });
    SetActionChecks(false);
  }
}

TEST(HangUpTest, HangingUpWhileTheLotteryDigitsAreShownStillPaysForTheTicket) {
  GameHarness h;
  kCases[2].setup(h);  // a ticket matching three digits, Earth owned by another player
  h.PlayAs(kPlayer);
  const double credits = h.universe().Player(kPlayer).Credits;
  // The caller hangs up at the first moment after the draw reached the file.
  std::function<void()> offer_answers = h.clock().on_read;
  h.clock().on_read = [&] {
    if (h.universe().Player(kPlayer).Credits != credits) throw EndCall(EndReason::kCarrierLost);
    if (offer_answers) offer_answers();
  };
  EXPECT_EQ(EndReason::kCarrierLost, h.Run([&] { EarthShop(h.game()); }));
  h.clock().on_read = offer_answers;
  EXPECT_EQ(std::string::npos, h.Output().find("You won"));  // the show was cut short
  EXPECT_EQ(credits + 10000 - 5, h.universe().Player(kPlayer).Credits);
  EXPECT_EQ(5, h.universe().Port(1).Treasury);
}

TEST(DamagedRecordTest, ASectorBeyondTheUniverseEndsTheCallWithOneLine) {
  GameHarness h;
  h.universe().AddPlayer(kPlayer, "Star Lord", 1);
  h.PlayAs(kPlayer);
  PlayerRecord p = h.universe().Player(kPlayer);
  p.Sector = 1.7e38;
  h.universe().PutPlayer(kPlayer, p);
  const std::string before = h.dir().Slurp("ktdata.dat");
  EXPECT_EQ(EndReason::kError, h.Run([&] { LoadPlayer(h.game()); }));
  const std::string out = h.Output();
  EXPECT_EQ(1u, testing::Occurrences(out, "Your ship's record is damaged (sector 1699999976")) << out;
  EXPECT_EQ(1u, testing::Occurrences(out, "). Please tell your sysop.")) << out;
  EXPECT_EQ(before, h.dir().Slurp("ktdata.dat"));
}

}  // namespace
}  // namespace kt
