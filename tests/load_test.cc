// Many callers in one universe at once, with the real kt on pseudo-terminals
// and sockets: random legal play with hang-ups and kills of random nodes in
// the middle of their actions, then a check of the whole file. The run is
// short here; KT_LOAD_SECONDS and KT_LOAD_NODES make a longer or wider one
// (KT_LOAD_SEED another one).

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <functional>
#include <iostream>
#include <string>

#include "gamedata/clock.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/game_lock.h"
#include "gamedata/records.h"
#include "tests/game_folder.h"
#include "tests/load_check.h"
#include "tests/load_run.h"
#include "tests/decision_log_check.h"
#include "tests/temp_dir.h"

namespace kt::testing {
namespace {

// Reads a number from the environment; an unset or empty variable gives `otherwise`, and text that
// atof cannot read gives 0.
double Setting(const char* name, double otherwise) {
  const char* text = std::getenv(name);
  return text && *text ? std::atof(text) : otherwise;
}

// Plays a load on a fresh universe, then checks that every call ended, that each refusal has a
// real write behind it, that the game can be taken alone, that the file is whole, and that what
// the callers created adds up.
TEST(LoadTest, CallersPlayingAtOnceWithHangUpsAndKillsLeaveAWholeUniverse) {
  ScopedTempDir dir;
  MakeGameFolder();
  ConfigRecord config;
  UniverseTally before;
  {
    DataFile f = OpenDataFile();
    config = LoadConfig(f, Program::kGame);
    // The file is checked before play too, so a fault that KT-INIT already leaves is reported
    // apart, marked "before play".
    for (const std::string& fault : WholeFileFaults(f, config)) ADD_FAILURE() << "before play: " << fault;
    // This tally is the baseline that ConservationFaults compares the universe after play against.
    before = TallyUniverse(f, config);
  }
  LoadOptions o;
  o.folder = dir.path().string();
  o.kt_binary = KT_BINARY;
  // The settings are read as doubles and cut to whole numbers: KT_LOAD_NODES=2.9 gives 2 nodes.
  o.nodes = static_cast<int>(Setting("KT_LOAD_NODES", 8));
  o.seconds = Setting("KT_LOAD_SECONDS", 20);
  o.seed = static_cast<unsigned>(Setting("KT_LOAD_SEED", 1));
  // Each answer not given while quitting draws a number in [0, 1): below 0.015 the call is killed,
  // below 0.03 it is hung up, so about 3 answers in 100 end their call abruptly.
  o.hang_up_chance = 0.015;
  o.kill_chance = 0.015;
  SystemClock clock;
  // Taken before the run so that `played` covers the whole load, hang-ups and final waits
  // included.
  const double start_seconds = clock.SecondsSinceMidnight();
  // Every node logs its real writes and its refusals (gamedata/decision_log.h).
  const std::string decisions = (dir.path() / "decisions.log").string();
  ::setenv("KT_DECISION_LOG", decisions.c_str(), 1);
  // RunLoad returns only when every kt has ended, so no call is still running when the variable is
  // unset.
  const LoadResult result = RunLoad(o);
  ::unsetenv("KT_DECISION_LOG");

  // These are the nodes' own findings: calls that did not end, ended by a signal, or quit without
  // returning to the BBS.
  for (const std::string& fault : result.faults) ADD_FAILURE() << fault;
  // Without at least one command the checks below would pass on a universe nobody played in.
  EXPECT_GT(result.actions, 0);
  std::cout << "[load] " << o.nodes << " nodes, " << o.seconds << " s: " << result.calls << " calls, "
            << result.actions << " commands, " << result.refusals << " refused, " << result.hang_ups << " hung up, "
            << result.kills << " killed, " << result.orderly_ends << " quit, " << result.unknown_lines
            << " unknown waits\n";
  // The examples are keyed by the first 60 characters of the line, so repeats of one wait are
  // counted together.
  for (const auto& [line, n] : result.unknown_examples) std::cout << "[load] unknown wait x" << n << ": " << line << "\n";
  // Every refusal, with its record and the real write of another node behind it.
  const DecisionLog log = ReadDecisionLog(decisions);
  for (const Refusal& r : log.refusals) {
    // A refusal with no cause fails the test, but it is still printed first, so the log shows
    // every refusal.
    const std::optional<RealWrite> cause = CauseOf(log, r);
    std::cout << "[load] refused: record " << r.record << " (" << RecordKind(config, r.record) << "), version "
              << r.kept << " -> " << r.found;
    if (cause) std::cout << ", written for real by node process " << cause->pid << "\n";
    else std::cout << "\n";
    EXPECT_TRUE(cause) << "a refusal of record " << r.record << " with no real write of another node behind it";
  }
  std::cout << "[load] " << log.refusals.size() << " refusals, " << log.writes.size() << " real writes\n";

  // Every call has left: the game is free for a program that needs it alone.
  std::optional<GameLock> alone = GameLock::TryTake(o.folder);
  // Asserted rather than expected: the checks after it would read a file that a call may still be
  // writing.
  ASSERT_TRUE(alone) << "a call still holds the game";
  DataFile f = OpenDataFile();
  for (const std::string& fault : WholeFileFaults(f, config)) ADD_FAILURE() << fault;
  const double end_seconds = clock.SecondsSinceMidnight();
  // Allows for midnight passing during the run: a start at 86000 s and an end at 400 s give 400 +
  // 86400 - 86000 = 800 s played.
  const double played = end_seconds >= start_seconds ? end_seconds - start_seconds : end_seconds + 86400 - start_seconds;
  // The minutes since midnight and the played fraction of a day (800 s gives about 0.0093) go in
  // with the day number, the calls, the goods asked at Earth and the planets named.
  const CallerLedger ledger{result.asked_at_earth, result.calls, static_cast<double>(DayNumber(config.BaseYear(), clock.Today())),
                            end_seconds / 60, played / 86400, result.planets_named};
  for (const std::string& fault : ConservationFaults(before, TallyUniverse(f, config), ledger, config))
    ADD_FAILURE() << fault;
}


// The check after the load finds each kind of damage it names, in a
// universe from the real KT-INIT with one player in it.
TEST(LoadCheckTest, EachKindOfDamageIsFound) {
  ScopedTempDir dir;
  MakeGameFolder();
  ConfigRecord config;
  int port_sector = 0, free_planet = 0;
  {
    DataFile f = OpenDataFile();
    config = LoadConfig(f, Program::kGame);
    // Record 2 gets one player, with a name length that matches the 7 letters of its alias, so the
    // player cases below damage a real player.
    PlayerRecord ann;
    ann.Alias = "Ann Lee";
    ann.NameLength = 7;
    ann.Sector = 1;
    ann.Holds = 20;
    ann.Shields = 1000;
    ann.SensorRobots = 25;
    ann.Credits = 5000;
    Record r = f.ReadRecord(2);
    EncodePlayer(ann, r);
    f.WriteRecord(2, r);
    // The search starts at sector 2 and stops at the first sector with a port and at the first
    // free planet.
    for (int s = 2; s <= config.Sectors() && !port_sector; ++s)
      if (DecodeSector(f.ReadRecord(config.SectorRecord(s))).Port != 0) port_sector = s;
    for (int n = 1; n <= config.Planets() && !free_planet; ++n)
      if (DecodePlanet(f.ReadRecord(config.PlanetRecord(n))).IsFree()) free_planet = n;
    // Every case below needs a port and a free planet, so the test stops if either was not found.
    ASSERT_TRUE(port_sector && free_planet);
    for (const std::string& fault : WholeFileFaults(f, config)) ADD_FAILURE() << "undamaged: " << fault;
  }
  // Each case starts again from this undamaged copy, so the damage of one case never leaks into
  // the next.
  const std::string whole = dir.Slurp("ktdata.dat");
  // The returned damage reads record 2, applies `change`, and writes it back; `change` is captured
  // by copy, so it outlives this call.
  auto player = [&](const std::function<void(PlayerRecord&)>& change) {
    return [=](DataFile& f) {
      Record r = f.ReadRecord(2);
      PlayerRecord p = DecodePlayer(r);
      change(p);
      EncodePlayer(p, r);
      f.WriteRecord(2, r);
    };
  };
  auto sector = [&](int s, const std::function<void(SectorRecord&)>& change) {
    return [=](DataFile& f) {
      Record r = f.ReadRecord(config.SectorRecord(s));
      SectorRecord sec = DecodeSector(r);
      change(sec);
      EncodeSector(sec, r);
      f.WriteRecord(config.SectorRecord(s), r);
    };
  };
  // The port number found is the one a second sector is given in "a port in two sectors" (sector
  // 9, or 10 when the port lies in 9), and the one whose treasury is made negative.
  const int port = static_cast<int>(DecodeSector(OpenDataFile().ReadRecord(config.SectorRecord(port_sector))).Port);
  struct Case {
    const char* name;
    std::function<void(DataFile&)> damage;
    const char* fault;
  } cases[] = {
      {"negative fighters", player([](PlayerRecord& p) { p.Fighters = -5; }), "player 2 has -5 fighters"},
      {"cargo beyond the holds", player([](PlayerRecord& p) { p.Cargo[0] = 30; }), "carries 30 in 20 holds"},
      {"a control byte in a name", player([](PlayerRecord& p) { p.Alias = "Ann\aLee"; }), "control bytes"},
      {"ports counted but not owned", player([](PlayerRecord& p) { p.PortsOwned = 1; }), "ports but owns 0"},
      {"a port gone from its sector", sector(port_sector, [](SectorRecord& s) { s.Port = 0; }), "lies in no sector"},
      {"a port in two sectors", sector(port_sector == 9 ? 10 : 9, [=](SectorRecord& s) { s.Port = port; }),
       "is in sectors"},
      {"a warp out of the universe", sector(12, [](SectorRecord& s) { s.Warps[0] = 1001; }), "warps to 1001"},
      {"a taken planet in no sector",
       [&](DataFile& f) {
         Record r = f.ReadRecord(config.PlanetRecord(free_planet));
         PlanetRecord p = DecodePlanet(r);
         p.Name = "Rock";
         p.NameLength = 4;
         EncodePlanet(p, r);
         f.WriteRecord(config.PlanetRecord(free_planet), r);
       },
       "is taken but lies in no sector"},
      {"a negative treasury",
       [&](DataFile& f) { f.SetNumber(config.PortRecord(port), port_field::kTreasury, -1); }, "-1 treasury"},
      {"a player twice in a team",
       [&](DataFile& f) {
         player([](PlayerRecord& p) { p.Team = 3; })(f);
         Record r = f.ReadRecord(config.SectorRecord(3));
         TeamRecord t = DecodeTeam(r);
         t.Members = {2, 2, 0, 0};
         EncodeTeam(t, r);
         f.WriteRecord(config.SectorRecord(3), r);
       },
       "holds player 2 twice"},
      {"a file cut short", [&](DataFile&) { dir.Write("ktdata.dat", whole.substr(0, whole.size() - kRecordSize)); },
       "damaged"},
  };
  // The damaging DataFile is closed at the end of its block, before the check opens its own on the
  // same file.
  for (const Case& c : cases) {
    dir.Write("ktdata.dat", whole);
    {
      DataFile f = OpenDataFile();
      c.damage(f);
    }
    DataFile f = OpenDataFile();
    const std::vector<std::string> faults = WholeFileFaults(f, config);
    bool found = false;
    // A case passes when any fault contains its text; other faults found alongside it do not fail
    // it.
    for (const std::string& fault : faults) found = found || fault.find(c.fault) != std::string::npos;
    EXPECT_TRUE(found) << c.name << ": no \"" << c.fault << "\" among " << faults.size() << " faults";
  }
}

// Cargo holds, sensor robots and shields come only from Earth's shop and new
// ships: more than that on the living ships is found.
TEST(LoadCheckTest, WhatOnlyEarthAndNewShipsCreateAddsUp) {
  ConfigRecord config;
  config.StartHolds = 20;
  UniverseTally before;
  before.holds = 100;
  before.robots = 50;
  before.shields = 4000;
  // One call and these purchases set the limits: with StartHolds 20 a new ship adds 20 holds, so
  // 100 + 5 + 20 = 125 holds is the most allowed.
  const CallerLedger ledger{{{"holds", 5}, {"sensor robots", 2}, {"shield power", 10}}, 1};
  struct Case {
    double holds, robots, shields;
    const char* fault;  // nullptr: none
  } cases[] = {
      {125, 77, 5010, nullptr},
      {126, 77, 5010, "cargo holds"},
      {125, 78, 5010, "sensor robots"},
      {125, 77, 5011, "shields"},
      {0, 0, 0, nullptr},  // ships died
  };
  // Each failing case is one more than the allowed case in a single value, so it must give exactly
  // that one fault.
  for (const Case& c : cases) {
    UniverseTally after = before;
    after.holds = c.holds;
    after.robots = c.robots;
    after.shields = c.shields;
    const std::vector<std::string> faults = ConservationFaults(before, after, ledger, config);
    if (!c.fault) {
      // The message is only built when the expectation fails, so front() is read only from a
      // vector that is not empty.
      EXPECT_TRUE(faults.empty()) << faults.front();
      continue;
    }
    // Asserted, so a case with no fault or extra faults stops the test before faults[0] is read.
    ASSERT_EQ(faults.size(), 1u) << c.fault;
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
  }
  // Fighters and goods only move, die or come from Earth and new ships: one
  // more anywhere is found; a planet that grows may add its day's rate.
  config.StartFighters = 30;
  UniverseTally fleet;
  fleet.fighters = 2100;
  fleet.goods = 500;
  const CallerLedger bought{{{"fighters", 70}}, 1};
  struct Held {
    double fighters, goods;
    const char* fault;
  } held[] = {{2200, 500, nullptr}, {2201, 500, "fighters"}, {2100, 501, "goods"}, {0, 0, nullptr}};
  for (const Held& h : held) {
    UniverseTally after = fleet;
    after.fighters = h.fighters;
    after.goods = h.goods;
    const std::vector<std::string> faults = ConservationFaults(fleet, after, bought, config);
    if (!h.fault) {
      EXPECT_TRUE(faults.empty()) << faults.front();
      continue;
    }
    ASSERT_EQ(faults.size(), 1u) << h.fault;
    EXPECT_NE(faults[0].find(h.fault), std::string::npos) << faults[0];
  }
  // A planet bought in a sector starts with 10 fighters, 1 ground force and
  // 30 goods: as many more as the callers named new planets, and no more.
  CallerLedger planted = bought;
  // Two named planets allow 2 × 10 more fighters (2220) and 2 × 30 more goods (560) than the
  // purchases alone.
  planted.planets_named = 2;
  struct Planted {
    double fighters, ground_forces, goods;
    const char* fault;
  } planets[] = {{2220, 2, 560, nullptr}, {2221, 2, 560, "fighters"}, {2220, 3, 560, "ground forces"},
                 {2220, 2, 561, "goods"}};
  for (const Planted& p : planets) {
    UniverseTally after = fleet;
    after.fighters = p.fighters;
    after.ground_forces = p.ground_forces;
    after.goods = p.goods;
    const std::vector<std::string> faults = ConservationFaults(fleet, after, planted, config);
    if (!p.fault) {
      EXPECT_TRUE(faults.empty()) << faults.front();
      continue;
    }
    ASSERT_EQ(faults.size(), 1u) << p.fault;
    EXPECT_NE(faults[0].find(p.fault), std::string::npos) << faults[0];
  }
  UniverseTally moved = before;
  moved.port_in_sector[7] = 3;
  // The whole vector is compared, so a moved port must give this one fault and nothing else.
  EXPECT_EQ(ConservationFaults(before, moved, ledger, config), std::vector<std::string>{"the ports are not where they were"});
}

}  // namespace
}  // namespace kt::testing
