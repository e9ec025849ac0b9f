// The load driver as a program, for longer runs and the benchmark:
//   kt_load [--nodes N] [--seconds S] [--seed K] [--chaos P] [--one-caller]
//     one run on a fresh universe; prints the tallies, the latencies and the
//     result of the whole-file check (exit status 1 when it finds a fault);
//   kt_load --bench [--seconds S]
//     runs at 1, 4 and 8 nodes without hang-ups or kills and prints the
//     action time at one node (every stretch between two waits for a key
//     runs under the action lock, so this is the lock's hold time) and the
//     latency of an answer at each width, median and 99th percentile.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/game_lock.h"
#include "tests/game_folder.h"
#include "tests/load_check.h"
#include "tests/load_run.h"

namespace kt::testing {
namespace {

struct Run {
  LoadResult result;
  std::vector<std::string> faults;
};

// A fresh universe in a folder of its own, played by `o.nodes` callers.
Run PlayOnce(LoadOptions o) {
  char name[] = "/tmp/kt_load.XXXXXX";
  if (!::mkdtemp(name)) throw std::runtime_error("no temporary folder");
  const std::filesystem::path folder(name);
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  MakeGameFolder();
  Run run;
  ConfigRecord config;
  UniverseTally before;
  {
    DataFile f = OpenDataFile();
    config = LoadConfig(f, Program::kGame);
    before = TallyUniverse(f, config);
  }
  o.folder = folder.string();
  run.result = RunLoad(o);
  run.faults = run.result.faults;
  {
    std::optional<GameLock> alone = GameLock::TryTake(o.folder);
    if (!alone) run.faults.push_back("a call still holds the game");
    DataFile f = OpenDataFile();
    for (std::string& fault : WholeFileFaults(f, config)) run.faults.push_back(fault);
    const CallerLedger ledger{run.result.asked_at_earth, run.result.calls};
    for (std::string& fault : ConservationFaults(before, TallyUniverse(f, config), ledger, config))
      run.faults.push_back(fault);
  }
  std::filesystem::current_path(back);
  if (run.faults.empty()) std::filesystem::remove_all(folder);
  else std::printf("The universe is kept in %s\n", name);
  return run;
}

void PrintRun(const LoadOptions& o, const Run& run) {
  const LoadResult& r = run.result;
  std::printf("%d nodes, %.0f s: %lld calls, %lld commands, %lld refused at the door, %lld hung up, %lld killed, "
              "%lld quit, %lld unknown waits\n",
              o.nodes, o.seconds, r.calls, r.actions, r.refusals, r.hang_ups, r.kills, r.orderly_ends, r.unknown_lines);
  for (const auto& [what, ms] : r.latency_ms)
    std::printf("  %-48s %6zu answers  median %8.2f ms  p99 %8.2f ms\n", what.c_str(), ms.size(),
                Percentile(ms, 0.5), Percentile(ms, 0.99));
  const std::vector<double> all = AllLatencies(r);
  std::printf("  all answers: %zu, median %.2f ms, p99 %.2f ms\n", all.size(), Percentile(all, 0.5),
              Percentile(all, 0.99));
  for (const auto& [line, n] : r.unknown_examples) std::printf("  unknown wait x%d: %s\n", n, line.c_str());
  if (run.faults.empty()) std::printf("  whole-file check: no fault\n");
  for (const std::string& fault : run.faults) std::printf("  FAULT: %s\n", fault.c_str());
}

int Main(int argc, char** argv) {
  LoadOptions o;
  o.kt_binary = KT_BINARY;
  o.hang_up_chance = o.kill_chance = 0.015;
  bool bench = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
    if (a == "--nodes") o.nodes = static_cast<int>(next());
    else if (a == "--seconds") o.seconds = next();
    else if (a == "--seed") o.seed = static_cast<unsigned>(next());
    else if (a == "--chaos") o.hang_up_chance = o.kill_chance = next() / 2;
    else if (a == "--one-caller") o.one_caller = true;
    else if (a == "--bench") bench = true;
    else {
      std::cerr << "usage: kt_load [--nodes N] [--seconds S] [--seed K] [--chaos P] [--one-caller] | --bench [--seconds S]\n";
      return 2;
    }
  }
  if (!bench) {
    Run run = PlayOnce(o);
    PrintRun(o, run);
    return run.faults.empty() ? 0 : 1;
  }
  o.hang_up_chance = o.kill_chance = 0;
  bool whole = true;
  std::vector<std::vector<double>> widths;
  for (int nodes : {1, 4, 8}) {
    o.nodes = nodes;
    Run run = PlayOnce(o);
    PrintRun(o, run);
    whole = whole && run.faults.empty();
    widths.push_back(AllLatencies(run.result));
  }
  std::printf("\nAction-lock hold time (one node: key sent to the next question): median %.2f ms, p99 %.2f ms\n",
              Percentile(widths[0], 0.5), Percentile(widths[0], 0.99));
  std::printf("Per-action latency:\n");
  const int counts[] = {1, 4, 8};
  for (size_t i = 0; i < widths.size(); ++i)
    std::printf("  %d node%s: median %8.2f ms  p99 %8.2f ms  (p99 %.1fx one node)\n", counts[i], counts[i] == 1 ? " " : "s",
                Percentile(widths[i], 0.5), Percentile(widths[i], 0.99),
                Percentile(widths[0], 0.99) > 0 ? Percentile(widths[i], 0.99) / Percentile(widths[0], 0.99) : 0.0);
  return whole ? 0 : 1;
}

}  // namespace
}  // namespace kt::testing

int main(int argc, char** argv) { return kt::testing::Main(argc, argv); }
