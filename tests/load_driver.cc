// kt-load: N scripted callers in one universe at once, each on its own
// pseudo-terminal running the real kt, doing random legal actions (trade,
// move, buy, fighters, mines, attacks, missiles, robots, planets, teams,
// radio) for a bounded time, with hang-ups and kills of random nodes mixed
// in. Afterwards the whole file is checked: every record decodes, the
// universe consistency check passes, and nothing is negative or beyond its
// bound. With --bench it prints the per-action latency (median and 99th
// percentile) and the action lock's hold time.
//
//   kt-load [--nodes N] [--seconds S] [--seed X] [--no-kills] [--bench] [--folder DIR]

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/data_file_check.h"
#include "gamedata/records.h"
#include "tests/game_folder.h"
#include "tests/pty_process.h"
#include "tests/universe_consistency.h"

namespace kt::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kMainPrompt = "Main Command (?=Help)? ";

struct Options {
  int nodes = 8;
  double seconds = 45;
  unsigned seed = 1;
  bool kills = true;
  bool bench = false;
  std::string folder;
};

// One action from the main prompt, as the keys a caller types.
std::string RandomAction(std::mt19937& rnd, int sectors) {
  auto pick = [&](int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); };
  auto sector = [&] { return std::to_string(1 + pick(sectors)); };
  switch (pick(16)) {
    case 0: return "P\r\r\r\r\r\r\r";                                  // trade everything on offer
    case 1: return "M\r" + std::to_string(1 + pick(7)) + "\r\r";        // move near home
    case 2: return "M\r" + sector() + "\rY\r\r\r\r";                     // move far (autopilot)
    case 3: return "F\r" + std::to_string(pick(30)) + "\r";             // leave or take fighters
    case 4: return "D\r1\r";                                           // a mine
    case 5: return "A\r\r" + std::to_string(1 + pick(20)) + "\r\r\r";  // attack whoever is here
    case 6: return "!\r" + sector() + "\r1\r";                          // a missile
    case 7: return "R\r" + sector() + "\r";                             // a sensor robot
    case 8: return "B\rY\r";                                           // buy the port here
    case 9: return "$\r";                                              // collect the treasuries
    case 10: return "L\rY\rWorld " + std::to_string(pick(100)) + "\rY\rA\rL\r";  // a planet
    case 11: return "T\r3\r1\rOWLS\r1\r";                              // join team 1
    case 12: return "T\r2\rOwls " + std::to_string(pick(100)) + "\rOWLS\r1\r";  // found a team
    case 13: return "C\r5\r\rHello from the load test\r1\r";           // radio
    case 14: return "S\r";
    default: return "\r";
  }
}

struct Stats {
  std::mutex mutex;
  std::vector<double> latencies_ms;
  int actions = 0, calls = 0, kills = 0, hangups = 0, stuck = 0;
};

class Node {
 public:
  Node(const Options& options, int index, Stats& stats)
      : options_(options), index_(index), stats_(stats), rnd_(options.seed * 7919u + static_cast<unsigned>(index)) {
    drop_file_ = "DORINFO" + std::to_string(index + 1) + ".DEF";
    WriteLocalDropFile("Load", "Caller" + std::to_string(index + 1), drop_file_);
  }

  void Run(Clock::time_point end, std::vector<std::atomic<bool>>& kill_flags) {
    while (Clock::now() < end) {
      std::unique_ptr<PtyProcess> kt = StartCall();
      if (!kt) continue;
      while (Clock::now() < end && !kt->Ended()) {
        // Now and then the controller picks this node to kill or hang up,
        // in the middle of an action.
        if (options_.kills && kill_flags[static_cast<size_t>(index_)].exchange(false)) {
          const bool hard = rnd_() % 2 == 0;
          kt->Send(RandomAction(rnd_, 1000));
          std::this_thread::sleep_for(std::chrono::milliseconds(rnd_() % 40));
          ::kill(kt->pid(), hard ? SIGKILL : SIGHUP);
          kt->Wait(10000);
          Count(hard ? &Stats::kills : &Stats::hangups);
          break;
        }
        const std::string action = RandomAction(rnd_, 1000);
        const auto start = Clock::now();
        kt->Send(action);
        if (!BackAtMainPrompt(*kt)) break;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::lock_guard<std::mutex> lock(stats_.mutex);
        stats_.latencies_ms.push_back(ms);
        ++stats_.actions;
      }
      if (!kt->Ended()) {
        kt->Send("Q\rY\r");
        kt->Wait(20000);
      }
    }
  }

 private:
  void Count(int Stats::*field) {
    std::lock_guard<std::mutex> lock(stats_.mutex);
    ++(stats_.*field);
  }

  // A call to the main prompt; null when the call ended (refused, dead ship).
  std::unique_ptr<PtyProcess> StartCall() {
    auto kt = std::make_unique<PtyProcess>(std::vector<std::string>{KT_BINARY, drop_file_}, options_.folder);
    Count(&Stats::calls);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      if (kt->Expect(kMainPrompt, 50)) return kt;
      if (kt->Expect("-+> ", 20)) kt->Send("Loader " + std::to_string(index_ + 1) + "\r");
      if (kt->Expect("Is this OK (Y/[N])? ", 20)) kt->Send("Y\r");
      if (kt->Expect("(Y/N) [N]? ", 20)) kt->Send("N\r");
      if (kt->Expect("Hit [Enter]", 20)) kt->Send("\r");
      if (kt->Ended()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return nullptr;
      }
    }
    return nullptr;
  }

  // After an action: the main prompt again, answering what is left open.
  bool BackAtMainPrompt(PtyProcess& kt) {
    const char* const bail[] = {"\r", "1\r", "L\r", "N\r", "\r"};
    for (const char* keys : bail) {
      if (kt.Expect(kMainPrompt, 8000)) return true;
      if (kt.Ended()) return false;
      Count(&Stats::stuck);
      kt.Send(keys);
    }
    return kt.Expect(kMainPrompt, 8000);
  }

  const Options& options_;
  int index_;
  Stats& stats_;
  std::mt19937 rnd_;
  std::string drop_file_;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
  return values[at];
}

// Every record decodes, the consistency check passes, nothing is negative
// or beyond its bound. The faults found, one a line.
std::vector<std::string> CheckUniverse() {
  std::vector<std::string> faults;
  DataFile f = OpenDataFile();
  if (auto damage = CheckDataFile(f)) return {*damage};
  const ConfigRecord c = LoadConfig(f, Program::kGame);
  faults = UniverseInconsistencies(f, c);
  auto fault = [&](const std::string& what, int n, double v) {
    faults.push_back(what + " of record " + std::to_string(n) + " is " + std::to_string(v));
  };
  for (int r = 2; r <= c.LastPlayerRecord(); ++r) {
    const PlayerRecord p = DecodePlayer(f.ReadRecord(r));
    if (p.IsFree()) continue;
    for (double v : {p.Credits, p.Fighters, p.Shields, p.Holds, p.Cargo[0], p.Cargo[1], p.Cargo[2], p.Missiles,
                     p.SensorRobots, p.Mines, p.GroundForces, p.PortsOwned})
      if (v < 0) fault("a count", r, v);
    if (p.Cargo[0] + p.Cargo[1] + p.Cargo[2] > p.Holds) fault("the cargo", r, p.Cargo[0] + p.Cargo[1] + p.Cargo[2]);
    if (p.Holds > c.MaxHolds) fault("the holds", r, p.Holds);
  }
  for (int s = 1; s <= c.Sectors(); ++s) {
    const SectorRecord sector = DecodeSector(f.ReadRecord(c.SectorRecord(s)));
    if (sector.Fighters < 0) fault("the sector fighters", c.SectorRecord(s), sector.Fighters);
    if (sector.Mines < 0) fault("the sector mines", c.SectorRecord(s), sector.Mines);
  }
  for (int port = 1; port <= c.Ports(); ++port) {
    const PortRecord p = DecodePort(f.ReadRecord(c.PortRecord(port)));
    for (double units : p.Units)
      if (units < 0) fault("the port units", c.PortRecord(port), units);
    if (p.Treasury < 0) fault("the treasury", c.PortRecord(port), p.Treasury);
  }
  for (int planet = 1; planet <= c.Planets(); ++planet) {
    const PlanetRecord p = DecodePlanet(f.ReadRecord(c.PlanetRecord(planet)));
    if (p.IsFree()) continue;
    for (double v : {p.Fighters, p.GroundForces, p.Bank, p.Missiles, p.Mines, p.Stock[0], p.Stock[1], p.Stock[2]})
      if (v < 0) fault("a planet count", c.PlanetRecord(planet), v);
  }
  return faults;
}

int Run(const Options& options) {
  namespace fs = std::filesystem;
  fs::create_directories(options.folder);
  fs::current_path(options.folder);
  if (!fs::exists("ktdata.dat")) MakeGameFolder();
  const std::string lock_log = (fs::path(options.folder) / "lock_hold_us.txt").string();
  std::remove(lock_log.c_str());
  if (options.bench) ::setenv("KT_LOCK_LOG", lock_log.c_str(), 1);

  Stats stats;
  std::vector<std::unique_ptr<Node>> nodes;
  for (int i = 0; i < options.nodes; ++i) nodes.push_back(std::make_unique<Node>(options, i, stats));
  std::vector<std::atomic<bool>> kill_flags(static_cast<size_t>(options.nodes));
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
  std::vector<std::thread> threads;
  for (auto& node : nodes) threads.emplace_back([&, n = node.get()] { n->Run(end, kill_flags); });
  std::mt19937 rnd(options.seed);
  while (Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (options.kills) kill_flags[rnd() % static_cast<unsigned>(options.nodes)] = true;
  }
  for (auto& t : threads) t.join();

  std::cout << options.nodes << " nodes, " << options.seconds << " s: " << stats.actions << " actions in "
            << stats.calls << " calls, " << stats.kills << " kills, " << stats.hangups << " hang-ups, " << stats.stuck
            << " answers to leftover questions\n";
  if (options.bench) {
    std::vector<double> holds;
    std::ifstream in(lock_log);
    for (double us; in >> us;) holds.push_back(us / 1000);
    std::printf("  action latency: median %.1f ms, p99 %.1f ms (%zu actions)\n",
                Percentile(stats.latencies_ms, 0.5), Percentile(stats.latencies_ms, 0.99), stats.latencies_ms.size());
    std::printf("  action lock held: median %.3f ms, p99 %.3f ms, max %.3f ms (%zu holds)\n", Percentile(holds, 0.5),
                Percentile(holds, 0.99), holds.empty() ? 0.0 : *std::max_element(holds.begin(), holds.end()),
                holds.size());
  }
  const std::vector<std::string> faults = CheckUniverse();
  for (const std::string& f : faults) std::cout << "FAULT: " << f << "\n";
  if (stats.actions == 0) std::cout << "FAULT: no action was completed\n";
  return faults.empty() && stats.actions > 0 ? 0 : 1;
}

}  // namespace
}  // namespace kt::testing

int main(int argc, char** argv) {
  kt::testing::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (word == "--nodes") options.nodes = std::max(1, std::atoi(next().c_str()));
    else if (word == "--seconds") options.seconds = std::atof(next().c_str());
    else if (word == "--seed") options.seed = static_cast<unsigned>(std::atoi(next().c_str()));
    else if (word == "--no-kills") options.kills = false;
    else if (word == "--bench") options.bench = true;
    else if (word == "--folder") options.folder = next();
    else {
      std::cerr << "usage: kt-load [--nodes N] [--seconds S] [--seed X] [--no-kills] [--bench] [--folder DIR]\n";
      return 2;
    }
  }
  if (options.folder.empty()) {
    char pattern[] = "/tmp/kt-load-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return 2;
    options.folder = made;
  }
  const int status = kt::testing::Run(options);
  if (status == 0 && !options.bench) std::filesystem::remove_all(options.folder);
  else std::cout << "game folder kept: " << options.folder << "\n";
  return status;
}
