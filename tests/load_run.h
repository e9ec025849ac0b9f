#pragma once
// The load test's driver: N scripted callers, each a real kt on its own line
// (a pseudo-terminal or a socket, in turn), play one universe at once with
// random legal actions for a bounded time; some calls are hung up or killed
// in the middle of an action and the node calls again. Afterwards every call
// has ended and what the callers did is tallied for the checks.

#include <map>
#include <string>
#include <vector>

namespace kt::testing {

struct LoadOptions {
  std::string folder;     // the game folder (made by KT-INIT)
  std::string kt_binary;  // the kt program
  int nodes = 8;
  double seconds = 20;        // how long the callers play
  unsigned seed = 1;          // the callers' random choices
  double hang_up_chance = 0;  // per answer
  double kill_chance = 0;     // per answer
  bool one_caller = false;    // kt --one-caller: callers take turns
  bool uncloaked = true;      // the first callers' ships lose their cloaks before the play
  bool stay = false;          // callers stay until the end (none leaves after some commands)
  // Callers who think: a pause drawn between these (seconds) before each
  // answer; none when the most is 0.
  double think_least = 0, think_most = 0;
};

struct LoadResult {
  // Milliseconds from an answer sent to the door's next question, by what
  // was answered ("M" for the main command M, "Move to", ...): the answers
  // whose question came before the run's time was up.
  std::map<std::string, std::vector<double>> latency_ms;
  long long calls = 0;          // kt started
  long long actions = 0;        // main-prompt commands answered
  long long refusals = 0;       // calls turned away at the door
  long long hang_ups = 0;
  long long kills = 0;
  long long orderly_ends = 0;   // calls that quit and ended with status 0
  long long unknown_lines = 0;  // waits the script did not know (answered with Enter)
  std::map<std::string, long long> asked_at_earth;  // counts asked, by item
  long long planets_named = 0;  // names given to new planets (each may have made one)
  std::vector<std::string> faults;  // calls that hung or ended wrongly
  std::map<std::string, int> unknown_examples;
};

// Runs the callers; returns when every call has ended.
LoadResult RunLoad(const LoadOptions& options);

// One caller (node 1) waits at the main prompt for `seconds` while nothing
// changes in the game, then quits: what his kt did meanwhile.
struct IdleResult {
  bool measured = false;     // the call reached the main prompt and was watched
  double seconds = 0;        // how long it was watched
  double cpu_ms = 0;         // kt's CPU time meanwhile, user and system
  long long data_reads = 0;  // reads of ktdata.dat meanwhile (by anyone: nobody else plays)
  std::vector<std::string> faults;
};
IdleResult MeasureIdleNode(const LoadOptions& options, double seconds);

// All the latencies of `result` together, and their median and 99th
// percentile (0 when there are none).
std::vector<double> AllLatencies(const LoadResult& result);
double Percentile(std::vector<double> values, double fraction);

}  // namespace kt::testing
