// The load driver as a program, for longer runs and the benchmark:
//   load_bench [--nodes N] [--seconds S] [--seed K] [--chaos P] [--one-caller]
//     one run on a fresh universe; prints the tallies, the latencies and the
//     result of the whole-file check (exit status 1 when it finds a fault);
//   load_bench --bench [--seconds S] [--idle S] [--kt PATH]
//     one universe played in phases, one after another, so that what else
//     the machine does hits every width alike: callers who never pause at
//     1, 8, 1, 8 and 4 nodes (S seconds each, default 6), callers who think
//     (0.5 to 2 s before each answer in the game) at 1, 8 and 16 nodes (2 S
//     seconds each), then one caller idling at the main prompt (--idle, default 5 s;
//     0: not measured). A move is one answer and the question it brings
//     back, timed from the answer sent to the question seen, as the caller
//     sees it. It prints each phase, then 8 busy nodes against 1 (the
//     phases of a width pooled): total moves per second, a move's p99 and
//     kt's CPU per move, each a ratio with the figures behind it; the
//     thinking callers' p99; the idle node's reads of ktdata.dat and share of
//     a core; and the goals met or missed. Exit status 1 when a phase finds
//     a fault, not when a goal is missed (the machine's load moves the
//     numbers). --kt names another build's game program.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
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
  long long kt_sleeps = 0;      // times the kt programs went to sleep (voluntary context switches)
};

// Times the ended children went to sleep so far.
long long ChildrenSleeps() {
  rusage use{};
  ::getrusage(RUSAGE_CHILDREN, &use);
  return use.ru_nvcsw;
}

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

// A phase of the benchmark: `nodes` callers, busy or thinking.
struct Phase {
  int nodes = 1;
  bool thinking = false;
  double seconds = 0;
  Run run;
};

double CpuPerMove(const Run& run) {
  const size_t moves = AllLatencies(run.result).size();
  return moves > 0 ? run.kt_cpu_ms / static_cast<double>(moves) : 0.0;
}

// The phases of one kind and width taken together.
struct Pooled {
  int phases = 0;
  double seconds = 0;
  double cpu_ms = 0;
  long long sleeps = 0;
  std::vector<double> moves_ms;
  std::vector<double> hold_ms;
  double MovesPerSecond() const { return seconds > 0 ? static_cast<double>(moves_ms.size()) / seconds : 0; }
  double CpuPerMove() const { return moves_ms.empty() ? 0 : cpu_ms / static_cast<double>(moves_ms.size()); }
  double SleepsPerMove() const {
    return moves_ms.empty() ? 0 : static_cast<double>(sleeps) / static_cast<double>(moves_ms.size());
  }
  double P99() const { return Percentile(moves_ms, 0.99); }
};

Pooled Pool(const std::vector<Phase>& phases, int nodes, bool thinking) {
  Pooled p;
  for (const Phase& phase : phases) {
    if (phase.nodes != nodes || phase.thinking != thinking) continue;
    ++p.phases;
    p.seconds += phase.seconds;
    p.cpu_ms += phase.run.kt_cpu_ms;
    p.sleeps += phase.run.kt_sleeps;
    const std::vector<double> all = AllLatencies(phase.run.result);
    p.moves_ms.insert(p.moves_ms.end(), all.begin(), all.end());
    p.hold_ms.insert(p.hold_ms.end(), phase.run.hold_ms.begin(), phase.run.hold_ms.end());
  }
  return p;
}

// One phase on the universe in the current directory (made by Bench).
Run PlayPhase(LoadOptions o) {
  Run run;
  ConfigRecord config;
  UniverseTally before;
  {
    DataFile f = OpenDataFile();
    config = LoadConfig(f, Program::kGame);
    before = TallyUniverse(f, config);
  }
  const std::string hold_log = (std::filesystem::path(o.folder) / "holds.log").string();
  std::filesystem::remove(hold_log);
  ::setenv("KT_LOCK_LOG", hold_log.c_str(), 1);
  const double cpu_before = ChildrenCpuMs();
  const long long sleeps_before = ChildrenSleeps();
  run.result = RunLoad(o);
  run.kt_cpu_ms = ChildrenCpuMs() - cpu_before;
  run.kt_sleeps = ChildrenSleeps() - sleeps_before;
  ::unsetenv("KT_LOCK_LOG");
  {
    std::ifstream holds(hold_log);
    for (double us; holds >> us;) run.hold_ms.push_back(us / 1000);
  }
  run.faults = run.result.faults;
  std::optional<GameLock> alone = GameLock::TryTake(o.folder);
  if (!alone) run.faults.push_back("a call still holds the game");
  DataFile f = OpenDataFile();
  for (std::string& fault : WholeFileFaults(f, config)) run.faults.push_back(fault);
  CallerLedger ledger{run.result.asked_at_earth, run.result.calls};
  ledger.planets_named = run.result.planets_named;
  for (std::string& fault : ConservationFaults(before, TallyUniverse(f, config), ledger, config))
    run.faults.push_back(fault);
  return run;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

int Bench(LoadOptions o, double busy_seconds, double idle_seconds) {
  o.hang_up_chance = o.kill_chance = 0;
  o.stay = true;
  const std::filesystem::path back = std::filesystem::current_path();
  const std::filesystem::path folder = FreshUniverse();
  o.folder = folder.string();
  bool whole = true;
  {
    // Every node's first caller enters and leaves; then the ships fly
    // without cloaks, so that the callers see and can attack each other.
    LoadOptions first = o;
    first.nodes = 16;
    first.seconds = 0;
    const LoadResult entered = RunLoad(first);
    for (const std::string& fault : entered.faults) std::printf("  FAULT (first calls): %s\n", fault.c_str());
    whole = whole && entered.faults.empty();
  }
  o.uncloaked = false;
  std::vector<Phase> phases;
  for (int nodes : {1, 8, 1, 8, 4}) phases.push_back({nodes, false, busy_seconds, {}});
  for (int nodes : {1, 8, 16}) phases.push_back({nodes, true, busy_seconds * 2, {}});
  std::printf("phase  nodes  callers   seconds   moves  moves/s  median ms   p99 ms  kt CPU/move ms  lock hold p99 ms\n");
  for (size_t i = 0; i < phases.size(); ++i) {
    Phase& phase = phases[i];
    LoadOptions p = o;
    p.nodes = phase.nodes;
    p.seconds = phase.seconds;
    p.think_least = phase.thinking ? 0.5 : 0;
    p.think_most = phase.thinking ? 2 : 0;
    phase.run = PlayPhase(p);
    const std::vector<double> all = AllLatencies(phase.run.result);
    std::printf("%5zu  %5d  %-8s  %7.1f  %6zu  %7.1f  %9.2f  %7.2f  %14.3f  %16.3f\n", i + 1, phase.nodes,
                phase.thinking ? "thinking" : "busy", phase.seconds, all.size(),
                static_cast<double>(all.size()) / phase.seconds, Percentile(all, 0.5), Percentile(all, 0.99),
                CpuPerMove(phase.run), Percentile(phase.run.hold_ms, 0.99));
    for (const auto& [line, n] : phase.run.result.unknown_examples)
      std::printf("       unknown wait x%d: %s\n", n, line.c_str());
    for (const std::string& fault : phase.run.faults) std::printf("       FAULT: %s\n", fault.c_str());
    whole = whole && phase.run.faults.empty();
  }
  std::filesystem::current_path(back);
  if (whole) std::filesystem::remove_all(folder);
  else std::printf("The universe is kept in %s\n", o.folder.c_str());

  std::optional<IdleResult> idle;
  if (idle_seconds > 0) {
    idle = IdleOnce(o, idle_seconds);
    whole = whole && idle->faults.empty();
    for (const std::string& fault : idle->faults) std::printf("  FAULT (idle node): %s\n", fault.c_str());
  }

  const Pooled one = Pool(phases, 1, false), eight = Pool(phases, 8, false), four = Pool(phases, 4, false);
  std::printf("\nBusy callers, the phases of each width pooled:\n");
  for (const auto& [nodes, p] : {std::pair{1, &one}, std::pair{4, &four}, std::pair{8, &eight}})
    std::printf("  %d %s (%d phase%s, %.0f s): %7.1f moves/s, a move's p99 %7.2f ms, kt CPU per move %.3f ms, "
                "kt sleeps per move %.2f, lock held median %.3f ms\n",
                nodes, nodes == 1 ? "node " : "nodes", p->phases, p->phases == 1 ? "" : "s", p->seconds,
                p->MovesPerSecond(), p->P99(), p->CpuPerMove(), p->SleepsPerMove(), Percentile(p->hold_ms, 0.5));
  auto ratio = [](double x, double of) { return of > 0 ? x / of : 0.0; };
  const double throughput = ratio(eight.MovesPerSecond(), one.MovesPerSecond());
  const double p99 = ratio(eight.P99(), one.P99());
  const double cpu = ratio(eight.CpuPerMove(), one.CpuPerMove());
  std::printf("\n8 busy nodes against 1 (one run; the machine's other work moves these):\n");
  std::printf("  total moves per second: %7.1f / %7.1f = %.2fx  (goal >= 2x): %s\n", eight.MovesPerSecond(),
              one.MovesPerSecond(), throughput, Verdict(throughput >= 2));
  std::printf("  a move's p99:           %7.2f / %7.2f ms = %.2fx  (goal <= 5x): %s\n", eight.P99(), one.P99(), p99,
              Verdict(p99 <= 5));
  std::printf("  kt's CPU per move:      %7.3f / %7.3f ms = %.2fx  (goal <= 1.3x): %s\n", eight.CpuPerMove(),
              one.CpuPerMove(), cpu, Verdict(cpu <= 1.3));
  std::printf("Callers who think (0.5-2 s before each answer), a move's p99:");
  for (int nodes : {1, 8, 16}) {
    const Pooled t = Pool(phases, nodes, true);
    std::printf("  %d: %.2f ms (%zu moves)", nodes, t.P99(), t.moves_ms.size());
  }
  std::printf("\n");
  if (idle && idle->measured) {
    const double share = idle->cpu_ms / (idle->seconds * 10);
    std::printf("An idle node (a caller at the main prompt, nothing changing, %.1f s): %lld reads of ktdata.dat "
                "(goal 0): %s; %.2f ms CPU, %.4f %% of a core (goal <= 0.02 %%): %s\n",
                idle->seconds, idle->data_reads, Verdict(idle->data_reads == 0), idle->cpu_ms, share,
                Verdict(share <= 0.02));
  }
  return whole ? 0 : 1;
}

int Main(int argc, char** argv) {
  LoadOptions o;
  o.kt_binary = KT_BINARY;
  o.hang_up_chance = o.kill_chance = 0.015;
  bool bench = false;
  double bench_seconds = 6;
  double idle_seconds = 5;
  bool seconds_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
    if (a == "--nodes") o.nodes = static_cast<int>(next());
    else if (a == "--seconds") o.seconds = next(), seconds_given = true;
    else if (a == "--seed") o.seed = static_cast<unsigned>(next());
    else if (a == "--chaos") o.hang_up_chance = o.kill_chance = next() / 2;
    else if (a == "--one-caller") o.one_caller = true;
    else if (a == "--bench") bench = true;
    else if (a == "--kt" && i + 1 < argc) o.kt_binary = std::filesystem::absolute(argv[++i]).string();
    else if (a == "--idle") idle_seconds = next();
    else {
      std::cerr << "usage: load_bench [--nodes N] [--seconds S] [--seed K] [--chaos P] [--one-caller] | --bench "
                   "[--seconds S] [--idle S] [--kt PATH]\n";
      return 2;
    }
  }
  if (bench) return Bench(o, seconds_given ? o.seconds : bench_seconds, idle_seconds);
  Run run = PlayOnce(o);
  PrintRun(o, run);
  return run.faults.empty() ? 0 : 1;
}

}  // namespace
}  // namespace kt::testing

int main(int argc, char** argv) { return kt::testing::Main(argc, argv); }
