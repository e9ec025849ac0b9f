// Many callers in one universe at once, with the real kt on pseudo-terminals
// and sockets: random legal play with hang-ups and kills of random nodes in
// the middle of their actions, then a check of the whole file. The run is
// short here; KT_LOAD_SECONDS and KT_LOAD_NODES make a longer or wider one
// (KT_LOAD_SEED another one).

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/game_lock.h"
#include "tests/game_folder.h"
#include "tests/load_check.h"
#include "tests/load_run.h"
#include "tests/temp_dir.h"

namespace kt::testing {
namespace {

double Setting(const char* name, double otherwise) {
  const char* text = std::getenv(name);
  return text && *text ? std::atof(text) : otherwise;
}

TEST(LoadTest, CallersPlayingAtOnceWithHangUpsAndKillsLeaveAWholeUniverse) {
  ScopedTempDir dir;
  MakeGameFolder();
  ConfigRecord config;
  UniverseTally before;
  {
    DataFile f = OpenDataFile();
    config = LoadConfig(f, Program::kGame);
    for (const std::string& fault : WholeFileFaults(f, config)) ADD_FAILURE() << "before play: " << fault;
    before = TallyUniverse(f, config);
  }
  LoadOptions o;
  o.folder = dir.path().string();
  o.kt_binary = KT_BINARY;
  o.nodes = static_cast<int>(Setting("KT_LOAD_NODES", 8));
  o.seconds = Setting("KT_LOAD_SECONDS", 20);
  o.seed = static_cast<unsigned>(Setting("KT_LOAD_SEED", 1));
  o.hang_up_chance = 0.03;
  o.kill_chance = 0.03;
  const LoadResult result = RunLoad(o);

  for (const std::string& fault : result.faults) ADD_FAILURE() << fault;
  EXPECT_GT(result.actions, 0);
  std::cout << "[load] " << o.nodes << " nodes, " << o.seconds << " s: " << result.calls << " calls, "
            << result.actions << " commands, " << result.refusals << " refused, " << result.hang_ups << " hung up, "
            << result.kills << " killed, " << result.orderly_ends << " quit, " << result.unknown_lines
            << " unknown waits\n";
  for (const auto& [line, n] : result.unknown_examples) std::cout << "[load] unknown wait x" << n << ": " << line << "\n";

  // Every call has left: the game is free for a program that needs it alone.
  std::optional<GameLock> alone = GameLock::TryTake(o.folder);
  ASSERT_TRUE(alone) << "a call still holds the game";
  DataFile f = OpenDataFile();
  for (const std::string& fault : WholeFileFaults(f, config)) ADD_FAILURE() << fault;
  const CallerLedger ledger{result.asked_at_earth, result.calls};
  for (const std::string& fault : ConservationFaults(before, TallyUniverse(f, config), ledger, config))
    ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace kt::testing
