#include "tests/load_run.h"

#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/game_lock.h"
#include "tests/load_prompts.h"
#include "tests/patience.h"
#include "tests/pty_child.h"

namespace kt::testing {

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The text after the last line end, without colour codes and control bytes.
std::string LastLine(const std::string& output) {
  size_t from = output.find_last_of('\n');
  from = from == std::string::npos ? 0 : from + 1;
  std::string line;
  for (size_t i = from; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\x1b') {
      while (i < output.size() && !std::isalpha(static_cast<unsigned char>(output[i]))) ++i;
      continue;
    }
    if (static_cast<unsigned char>(c) >= 32) line += c;
  }
  return line;
}

// Texts after which the door waits on its own (a pause, a lottery draw) or
// fits out a ship: not the time of one action.
bool HoldsAPause(std::string_view output) {
  for (std::string_view text : {"[ Pause ]", "[Pause]", "Your ship is being initialized.", "Lottery", "[ Sensors Activated ]"})
    if (output.find(text) != std::string_view::npos) return true;
  return false;
}

enum class CallEnd { kOrderly, kEndedByGame, kRefused, kHungUp, kKilled };

class Node {
 public:
  Node(const LoadOptions& o, int number, Clock::time_point stop, LoadResult& total, std::mutex& total_lock)
      : o_(o), number_(number), stop_(stop), total_(total), total_lock_(total_lock),
        random_(o.seed * 7919u + static_cast<unsigned>(number)) {}

  // At the first main prompt the call waits `seconds`, watched, then quits.
  void IdleAtThePrompt(double seconds, IdleResult* result) {
    idle_seconds_ = seconds;
    idle_ = result;
  }

  // Calls until the stop (`until_stop`), or until one call got in and left.
  void Run(bool until_stop) {
    for (;;) {
      const Clock::time_point stop = until_stop ? stop_ : Clock::now();
      if (until_stop && Clock::now() >= stop_) break;
      CallEnd end = Call(stop);
      if (end == CallEnd::kRefused) {
        ++mine_.refusals;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(50, 300)(random_)));
      } else if (!until_stop) {
        break;
      }
    }
    std::lock_guard<std::mutex> hold(total_lock_);
    for (auto& [what, ms] : mine_.latency_ms) {
      auto& all = total_.latency_ms[what];
      all.insert(all.end(), ms.begin(), ms.end());
    }
    total_.calls += mine_.calls;
    total_.actions += mine_.actions;
    total_.refusals += mine_.refusals;
    total_.hang_ups += mine_.hang_ups;
    total_.kills += mine_.kills;
    total_.orderly_ends += mine_.orderly_ends;
    total_.unknown_lines += mine_.unknown_lines;
    for (auto& [item, n] : mine_.asked_at_earth) total_.asked_at_earth[item] += n;
    total_.planets_named += mine_.planets_named;
    for (auto& [line, n] : mine_.unknown_examples) total_.unknown_examples[line] += n;
    total_.faults.insert(total_.faults.end(), mine_.faults.begin(), mine_.faults.end());
    mine_ = LoadResult();
  }

 private:
  std::string Who() const { return "node " + std::to_string(number_ + 1) + " call " + std::to_string(mine_.calls); }

  // One call, from the door's start to its end.
  CallEnd Call(Clock::time_point stop) {
    const std::string drop = "LOADNODE" + std::to_string(number_ + 1) + ".DEF";
    {
      // A remote call: the line is the program's standard input and output.
      std::ofstream f(o_.folder + "/" + drop, std::ios::binary);
      for (const std::string& line : {std::string("Load BBS"), std::string("Sam"), std::string("Sysop"),
                                      std::string("COM1"), std::string("38400 BAUD,N,8,1"), std::string("0"),
                                      std::string("Pilot"), "Node" + std::to_string(number_ + 1) + "x" + std::to_string(generation_),
                                      std::string("Here"), std::string("0"), std::string("100"), std::string("60")})
        f << line << "\r\n";
    }
    std::vector<std::string> argv{o_.kt_binary};
    if (o_.one_caller) argv.push_back("--one-caller");
    argv.push_back(drop);
    const LineKindForTest line = number_ % 2 == 0 ? LineKindForTest::kPty : LineKindForTest::kSocket;
    ChildProcess kt(line, argv, o_.folder);
    ++mine_.calls;
    CallerMemory memory;
    int commands_left = o_.stay ? -1 : std::uniform_int_distribution<int>(20, 400)(random_);
    size_t answered_at = 0;  // the output's length when the last answer was sent
    std::string label;
    Clock::time_point sent{};
    bool timed = false;
    bool playing = false;  // the main prompt reached
    Clock::time_point last_change = Clock::now();
    size_t last_size = 0;
    for (;;) {
      const bool open = kt.ReadSome(100);
      const std::string& out = kt.output();
      if (out.size() != last_size) {
        last_size = out.size();
        last_change = Clock::now();
      }
      if (RefusedAtTheDoor(out)) return Finish(kt, CallEnd::kRefused, memory);
      if (!open) return Finish(kt, CallEnd::kEndedByGame, memory);
      // The answer's own line must have ended before the next question counts.
      if (out.find('\n', answered_at) == std::string::npos) continue;
      if (PausedForAKey(out)) {
        kt.Write(kEndPause);
        answered_at = out.size();
        timed = false;
        continue;
      }
      const std::string last = LastLine(out);
      const Question q = QuestionAt(last);
      if (q == Question::kNone) {
        if (out.size() > answered_at && MsSince(last_change) > 3000) {
          // A wait the script does not know: Enter is the door's "no".
          ++mine_.unknown_lines;
          ++mine_.unknown_examples[last.substr(0, 60)];
          kt.Write("\r");
          answered_at = out.size();
          timed = false;
        }
        continue;
      }
      if (timed && Clock::now() < stop_ && !HoldsAPause(std::string_view(out).substr(answered_at))) {
        mine_.latency_ms[label].push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      }
      if (q == Question::kMainPrompt && idle_ && !idle_->measured) {
        Idle(kt);
        memory.quitting = true;
      }
      if (q == Question::kMainPrompt) {
        // Callers leave now and then (so that, one caller at a time, the
        // nodes take turns), and all leave at the end.
        if (Clock::now() >= stop || commands_left-- == 0) memory.quitting = true;
        else ++mine_.actions;
      }
      const std::string keys = AnswerTo(q, last, std::string_view(out).substr(answered_at), memory, random_);
      label = q == Question::kMainPrompt ? "command " + (keys == "\r" ? std::string("Enter") : keys.substr(0, 1))
                                         : "answer " + QuestionName(last);
      if (q == Question::kMainPrompt) playing = true;
      // Callers who think do so in the game (not at its opening questions).
      if (o_.think_most > 0 && playing && !memory.quitting) {
        const double think = std::uniform_real_distribution<double>(o_.think_least, o_.think_most)(random_);
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(think * 1e6)));
      }
      sent = Clock::now();
      kt.Write(keys);
      timed = true;
      answered_at = out.size();
      if (!memory.quitting) {
        std::uniform_real_distribution<double> draw(0, 1);
        const double chaos = draw(random_);
        if (chaos < o_.kill_chance + o_.hang_up_chance) {
          // In the middle of the action: a moment after the answer went.
          std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random_)));
          if (chaos < o_.kill_chance) {
            ::kill(kt.pid(), SIGKILL);
            return Finish(kt, CallEnd::kKilled, memory);
          }
          kt.CloseLine();
          return Finish(kt, CallEnd::kHungUp, memory);
        }
      }
    }
  }

  // The question's line without its numbers, to group the answers to it.
  static std::string QuestionName(const std::string& line) {
    std::string name;
    for (char c : line)
      if (!std::isdigit(static_cast<unsigned char>(c))) name += c;
    return name.substr(0, 40);
  }

  CallEnd Finish(ChildProcess& kt, CallEnd end, const CallerMemory& memory) {
    for (auto& [item, n] : memory.asked_at_earth) mine_.asked_at_earth[item] += n;
    mine_.planets_named += memory.planets_named;
    if (end == CallEnd::kHungUp) ++mine_.hang_ups;
    if (end == CallEnd::kKilled) ++mine_.kills;
    if (end != CallEnd::kHungUp) kt.ReadToEnd(kPatienceMs);
    std::optional<int> status = kt.WaitExit(kPatienceMs);
    if (!status) {
      mine_.faults.push_back(Who() + " did not end after " + (end == CallEnd::kHungUp ? "a hang-up" : "its end") + ": " +
                             WhatProcessDoes(kt.pid()) + " ..." +
                             kt.output().substr(kt.output().size() > 300 ? kt.output().size() - 300 : 0));
      return end;
    }
    if (end == CallEnd::kKilled) return end;
    if (WIFSIGNALED(*status))
      mine_.faults.push_back(Who() + " ended by signal " + std::to_string(WTERMSIG(*status)) + ": ..." +
                             kt.output().substr(kt.output().size() > 300 ? kt.output().size() - 300 : 0));
    const bool orderly = kt.output().find("Returning to Load BBS...") != std::string::npos;
    if (orderly && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) ++mine_.orderly_ends;
    // A caller who destroyed his own ship may not play again today: the
    // node's next caller is someone else.
    if (kt.output().find("play again tomorrow") != std::string::npos) ++generation_;
    if (end == CallEnd::kEndedByGame && memory.quitting && !orderly)
      mine_.faults.push_back(Who() + " quit but did not return to the BBS: ..." +
                             kt.output().substr(kt.output().size() > 300 ? kt.output().size() - 300 : 0));
    return end;
  }

  // The wait at the main prompt: kt's CPU time and the reads of ktdata.dat
  // (seen by inotify) while nothing changes, what it prints read all along.
  void Idle(ChildProcess& kt) {
    // The call's start settles first (the web pages are written after its first wait).
    const Clock::time_point settle = Clock::now() + std::chrono::milliseconds(1500);
    while (Clock::now() < settle) kt.ReadSome(100);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, (o_.folder + "/ktdata.dat").c_str(), IN_ACCESS) < 0) {
      idle_->faults.push_back("cannot watch ktdata.dat");
      if (watch >= 0) ::close(watch);
      return;
    }
    const double cpu_before = ProcessCpuMs(kt.pid());
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::milliseconds(static_cast<long long>(idle_seconds_ * 1000));
    while (Clock::now() < end) kt.ReadSome(100);
    idle_->cpu_ms = ProcessCpuMs(kt.pid()) - cpu_before;
    idle_->seconds = std::chrono::duration<double>(Clock::now() - start).count();
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        if (e->mask & IN_ACCESS) ++idle_->data_reads;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    ::close(watch);
    idle_->measured = true;
  }

  // A process's CPU time so far, user and system, in milliseconds: its
  // scheduler time where the kernel keeps it, else its clock ticks.
  static double ProcessCpuMs(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    if (double ns; schedstat >> ns) return ns / 1e6;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::atof(field.c_str());
      if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

  const LoadOptions& o_;
  const int number_;
  const Clock::time_point stop_;
  LoadResult& total_;
  std::mutex& total_lock_;
  std::mt19937 random_;
  LoadResult mine_;
  int generation_ = 0;
  double idle_seconds_ = 0;
  IdleResult* idle_ = nullptr;
};

// Switches every ship's cloak off, with the game to itself.
void DropCloaks(const std::string& folder) {
  std::optional<GameLock> alone = GameLock::TryTake(folder);
  if (!alone) throw std::runtime_error("the game is busy before the load");
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  {
    DataFile f = OpenDataFile();
    const ConfigRecord config = LoadConfig(f, Program::kGame);
    for (int r = 2; r <= config.LastPlayerRecord(); ++r)
      if (f.GetNumber(r, player_field::kNameLength) > 0) f.SetNumber(r, player_field::kCloak, 0);
  }
  std::filesystem::current_path(back);
}

}  // namespace

LoadResult RunLoad(const LoadOptions& options) {
  ::signal(SIGPIPE, SIG_IGN);
  LoadResult result;
  std::mutex lock;
  const Clock::time_point stop =
      Clock::now() + std::chrono::milliseconds(static_cast<long long>(options.seconds * 1000));
  std::vector<std::unique_ptr<Node>> nodes;
  for (int n = 0; n < options.nodes; ++n) nodes.push_back(std::make_unique<Node>(options, n, stop, result, lock));
  if (options.uncloaked) {
    // Every node's first caller enters and leaves; then the ships fly
    // without cloaks, so that the callers see and can attack each other.
    std::vector<std::thread> first;
    for (auto& node : nodes) first.emplace_back([&node] { node->Run(false); });
    for (std::thread& t : first) t.join();
    DropCloaks(options.folder);
  }
  std::vector<std::thread> threads;
  for (auto& node : nodes) threads.emplace_back([&node] { node->Run(true); });
  for (std::thread& t : threads) t.join();
  return result;
}

IdleResult MeasureIdleNode(const LoadOptions& options, double seconds) {
  ::signal(SIGPIPE, SIG_IGN);
  IdleResult idle;
  LoadResult result;
  std::mutex lock;
  Node node(options, 0, Clock::now(), result, lock);
  node.IdleAtThePrompt(seconds, &idle);
  node.Run(false);
  idle.faults.insert(idle.faults.end(), result.faults.begin(), result.faults.end());
  if (!idle.measured && idle.faults.empty()) idle.faults.push_back("the idle call never reached the main prompt");
  return idle;
}

std::vector<double> AllLatencies(const LoadResult& result) {
  std::vector<double> all;
  for (const auto& [what, ms] : result.latency_ms) all.insert(all.end(), ms.begin(), ms.end());
  return all;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
  return values[at];
}

}  // namespace kt::testing
