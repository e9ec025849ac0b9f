// The load driver as a program, for longer runs and the benchmark:
//   load_bench [--nodes N] [--seconds S] [--seed K] [--chaos P] [--one-caller]
//     one run on a fresh universe; prints the tallies, the latencies and the
//     result of the whole-file check (exit status 1 when it finds a fault);
//   load_bench --bench [--seconds S] [--widths 1,4,8] [--idle S] [--kt PATH]
//     runs at 1, 4 and 8 nodes (or the widths given) without hang-ups or
//     kills and prints the action lock's hold time as kt logs it
//     (KT_LOCK_LOG) and the latency of an answer at each width as the caller
//     sees it, median and 99th percentile, kt's CPU time per answer and a
//     plain move's latency; then one caller idles at the main prompt for
//     --idle seconds (default 10; 0: not measured). It ends with the targets:
//     at 8 nodes (the widest run) against one node, kt's CPU per action
//     within 1.3x and a plain move's p99 within 5x; an idle node reads
//     nothing of ktdata.dat and takes under 0.2 % of a core. Exit status 1
//     when a run finds a fault, not when a target is missed (the machine's
//     load moves the numbers). --kt names another build's game program.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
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
  std::vector<double> hold_ms;  // each hold of the action lock, as kt logged it
  double kt_cpu_ms = 0;         // CPU time of the callers' kt programs, user and system
};

// CPU time of the ended children so far, in milliseconds.
double ChildrenCpuMs() {
  rusage use{};
  ::getrusage(RUSAGE_CHILDREN, &use);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000; };
  return ms(use.ru_utime) + ms(use.ru_stime);
}

// A fresh universe in a temporary folder, made the current directory.
std::filesystem::path FreshUniverse() {
  char name[] = "/tmp/kt_load_bench.XXXXXX";
  if (!::mkdtemp(name)) throw std::runtime_error("no temporary folder");
  const std::filesystem::path folder(name);
  std::filesystem::current_path(folder);
  MakeGameFolder();
  return folder;
}

// One caller idling at the main prompt of a fresh universe.
IdleResult IdleOnce(LoadOptions o, double seconds) {
  const std::filesystem::path back = std::filesystem::current_path();
  const std::filesystem::path folder = FreshUniverse();
  o.folder = folder.string();
  IdleResult idle = MeasureIdleNode(o, seconds);
  std::filesystem::current_path(back);
  if (idle.faults.empty()) std::filesystem::remove_all(folder);
  else std::printf("The universe is kept in %s\n", o.folder.c_str());
  return idle;
}

// A fresh universe in a folder of its own, played by `o.nodes` callers.
Run PlayOnce(LoadOptions o) {
  const std::filesystem::path back = std::filesystem::current_path();
  const std::filesystem::path folder = FreshUniverse();
  const std::string name = folder.string();
  Run run;
  ConfigRecord config;
  UniverseTally before;
  {
    DataFile f = OpenDataFile();
    config = LoadConfig(f, Program::kGame);
    before = TallyUniverse(f, config);
  }
  o.folder = folder.string();
  // kt logs how long it held the action lock each time (KT_LOCK_LOG).
  const std::string hold_log = (folder / "holds.log").string();
  ::setenv("KT_LOCK_LOG", hold_log.c_str(), 1);
  const double cpu_before = ChildrenCpuMs();
  run.result = RunLoad(o);
  run.kt_cpu_ms = ChildrenCpuMs() - cpu_before;
  ::unsetenv("KT_LOCK_LOG");
  {
    std::ifstream holds(hold_log);
    for (double us; holds >> us;) run.hold_ms.push_back(us / 1000);
  }
  run.faults = run.result.faults;
  {
    std::optional<GameLock> alone = GameLock::TryTake(o.folder);
    if (!alone) run.faults.push_back("a call still holds the game");
    DataFile f = OpenDataFile();
    for (std::string& fault : WholeFileFaults(f, config)) run.faults.push_back(fault);
    CallerLedger ledger{run.result.asked_at_earth, run.result.calls};
    ledger.planets_named = run.result.planets_named;
    for (std::string& fault : ConservationFaults(before, TallyUniverse(f, config), ledger, config))
      run.faults.push_back(fault);
  }
  std::filesystem::current_path(back);
  if (run.faults.empty()) std::filesystem::remove_all(folder);
  else std::printf("The universe is kept in %s\n", name.c_str());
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
  std::vector<int> counts = {1, 4, 8};
  double idle_seconds = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
    if (a == "--nodes") o.nodes = static_cast<int>(next());
    else if (a == "--seconds") o.seconds = next();
    else if (a == "--seed") o.seed = static_cast<unsigned>(next());
    else if (a == "--chaos") o.hang_up_chance = o.kill_chance = next() / 2;
    else if (a == "--one-caller") o.one_caller = true;
    else if (a == "--bench") bench = true;
    else if (a == "--kt" && i + 1 < argc) o.kt_binary = std::filesystem::absolute(argv[++i]).string();
    else if (a == "--idle") idle_seconds = next();
    else if (a == "--widths" && i + 1 < argc) {
      counts.clear();
      std::istringstream list(argv[++i]);
      for (std::string width; std::getline(list, width, ',');) counts.push_back(std::max(1, std::atoi(width.c_str())));
    } else {
      std::cerr << "usage: load_bench [--nodes N] [--seconds S] [--seed K] [--chaos P] [--one-caller] | --bench [--seconds S] "
                   "[--widths 1,4,8] [--idle S] [--kt PATH]\n";
      return 2;
    }
  }
  if (bench && (counts.empty() || counts.front() != 1)) counts.insert(counts.begin(), 1);
  if (!bench) {
    Run run = PlayOnce(o);
    PrintRun(o, run);
    return run.faults.empty() ? 0 : 1;
  }
  o.hang_up_chance = o.kill_chance = 0;
  bool whole = true;
  std::vector<Run> runs;
  for (int nodes : counts) {
    o.nodes = nodes;
    runs.push_back(PlayOnce(o));
    PrintRun(o, runs.back());
    whole = whole && runs.back().faults.empty();
  }
  auto width = [&](size_t i) {
    return std::to_string(counts[i]) + (counts[i] == 1 ? " node " : " nodes");
  };
  std::printf("\nAction-lock hold time (as kt logs it, KT_LOCK_LOG):\n");
  for (size_t i = 0; i < runs.size(); ++i)
    std::printf("  %s: %7zu holds  median %8.3f ms  p99 %8.3f ms\n", width(i).c_str(), runs[i].hold_ms.size(),
                Percentile(runs[i].hold_ms, 0.5), Percentile(runs[i].hold_ms, 0.99));
  std::printf("Per-action latency (an answer sent to the next question, seen by the caller):\n");
  const double all_p99_one = Percentile(AllLatencies(runs[0].result), 0.99);
  for (size_t i = 0; i < runs.size(); ++i) {
    const std::vector<double> all = AllLatencies(runs[i].result);
    std::printf("  %s: median %8.2f ms  p99 %8.2f ms  (p99 %.1fx one node)\n", width(i).c_str(), Percentile(all, 0.5),
                Percentile(all, 0.99), all_p99_one > 0 ? Percentile(all, 0.99) / all_p99_one : 0.0);
  }
  auto cpu_per_action = [](const Run& run) {
    const size_t answers = AllLatencies(run.result).size();
    return answers > 0 ? run.kt_cpu_ms / static_cast<double>(answers) : 0.0;
  };
  auto ratio = [](double x, double one) { return one > 0 ? x / one : 0.0; };
  std::printf("kt's CPU per action (user and system time of the kt programs / answers):\n");
  for (size_t i = 0; i < runs.size(); ++i)
    std::printf("  %s: %8.3f ms  (%.2fx one node)\n", width(i).c_str(), cpu_per_action(runs[i]),
                ratio(cpu_per_action(runs[i]), cpu_per_action(runs[0])));
  const std::string move = "answer Move to which sector?";
  auto move_p99 = [&](const Run& run) {
    for (const auto& [what, ms] : run.result.latency_ms)
      if (what.rfind(move, 0) == 0) return Percentile(ms, 0.99);
    return 0.0;
  };
  std::printf("A plain move (the answer to \"Move to which sector?\"), p99:\n");
  for (size_t i = 0; i < runs.size(); ++i)
    std::printf("  %s: %8.2f ms  (%.1fx one node)\n", width(i).c_str(), move_p99(runs[i]),
                ratio(move_p99(runs[i]), move_p99(runs[0])));

  std::optional<IdleResult> idle;
  if (idle_seconds > 0) {
    idle = IdleOnce(o, idle_seconds);
    whole = whole && idle->faults.empty();
    for (const std::string& fault : idle->faults) std::printf("  FAULT (idle node): %s\n", fault.c_str());
    if (idle->measured)
      std::printf("An idle node (a caller at the main prompt, nothing changing) for %.1f s: CPU %.2f ms (%.3f %% of a "
                  "core), %lld reads of ktdata.dat\n",
                  idle->seconds, idle->cpu_ms, idle->cpu_ms / (idle->seconds * 10), idle->data_reads);
  }

  // The targets, at the widest run against one node.
  const size_t wide = runs.size() - 1;
  const double cpu_ratio = ratio(cpu_per_action(runs[wide]), cpu_per_action(runs[0]));
  const double move_ratio = ratio(move_p99(runs[wide]), move_p99(runs[0]));
  auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  std::printf("\nTargets (%s against 1 node, in this run):\n", width(wide).c_str());
  std::printf("  kt's CPU per action: %.2fx one node's (within 1.3x): %s\n", cpu_ratio, verdict(cpu_ratio <= 1.3));
  std::printf("  a plain move's p99:  %.1fx one node's (within 5x):   %s\n", move_ratio, verdict(move_ratio <= 5));
  if (idle && idle->measured) {
    const double share = idle->cpu_ms / (idle->seconds * 10);
    std::printf("  an idle node: %lld reads of ktdata.dat (none): %s; %.3f %% of a core (under 0.2 %%): %s\n",
                idle->data_reads, verdict(idle->data_reads == 0), share, verdict(share < 0.2));
  }
  return whole ? 0 : 1;
}

}  // namespace
}  // namespace kt::testing

int main(int argc, char** argv) { return kt::testing::Main(argc, argv); }
