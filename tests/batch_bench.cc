// Benchmark of the batch programs, each run as the sysop runs it (a process
// on a game folder) and paired with its floor: a process that reads the
// files the program reads, and writes, flushes and renames the files it
// replaces, once each. Runs alternate (program, floor, program, floor, ...)
// so that a busy machine slows both alike; the report gives the medians.
//   batch_bench [pairs [init|maint|maint3200|web]]
// The floor is this program again: batch_bench --floor DIR FROM FLUSH
// [read NAME]... [write NAME]... (FROM holds the bytes to write);
// batch_bench --universe PLAYERS [RADIO_MESSAGES] makes the mid-game universe
// in the current folder. KTMAINT=path and KT_INIT=path in the environment measure other
// builds of the programs (an earlier one, to compare).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/maint_universe.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The program built here, or the one the environment names.
std::string Program(const char* variable, const char* built) {
  const char* path = std::getenv(variable);
  return path && *path ? path : built;
}
const std::string kKtMaint = Program("KTMAINT", KTMAINT_PATH);
const std::string kKtInit = Program("KT_INIT", KT_INIT_PATH);

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The floor: one read of each file read, one write, flush and rename of
// each file replaced, one flush of the folder.
int Floor(int argc, char** argv) {
  const std::string dir = argv[2], from = argv[3];
  const bool flush = std::string(argv[4]) == "1";
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  std::map<std::string, std::string> read;
  for (int i = 5; i + 1 < argc; i += 2) {
    const std::string what = argv[i], name = argv[i + 1];
    if (what == "read") {
      read[name] = Slurp(fs::path(dir) / name);
      continue;
    }
    const std::string bytes = from == dir && read.count(name) ? read[name] : Slurp(fs::path(from) / name);
    const std::string temp = name + ".new";
    const int fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return 1;
    if (flush && ::fsync(fd) != 0) return 1;
    ::close(fd);
    if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) return 1;
  }
  if (flush && ::fsync(folder) != 0) return 1;
  return 0;
}

struct RunTime {
  double wall = 0, cpu = 0;  // seconds
};

// Runs `argv` in `dir` with `input` on its standard input; exits on failure.
RunTime Spawn(const fs::path& dir, const std::vector<std::string>& argv, const std::string& input = "") {
  const fs::path input_file = dir.parent_path() / "input.txt";
  { std::ofstream(input_file, std::ios::binary) << input; }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) _exit(126);
    const int in = ::open(input_file.c_str(), O_RDONLY), null = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0), ::dup2(null, 1), ::dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  ::wait4(pid, &status, 0, &usage);
  RunTime t;
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << argv[0] << " failed in " << dir << " (status " << status << ")\n";
    std::exit(1);
  }
  return t;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

// The plain files of `dir` whose bytes differ from `before` (or are new).
std::vector<std::string> Changed(const fs::path& before, const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    if (!e.is_regular_file() || name.starts_with(".") || name == "ktnodes.lck") continue;
    if (!fs::exists(before / name) || Slurp(before / name) != Slurp(e.path())) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Case {
  std::string name;
  std::function<void()> prepare;  // before each run, untimed
  std::function<RunTime()> program, floor;
};

struct Result {
  std::string name;
  double program = 0, floor = 0, program_cpu = 0, floor_cpu = 0, pair_ratio = 0;
};

Result Measure(const Case& c, int pairs) {
  std::vector<double> program, floor, program_cpu, floor_cpu, ratio;
  for (int i = 0; i < pairs; ++i) {
    c.prepare();
    const RunTime p = c.program();
    c.prepare();
    const RunTime f = c.floor();
    program.push_back(p.wall), floor.push_back(f.wall), ratio.push_back(p.wall / f.wall);
    program_cpu.push_back(p.cpu), floor_cpu.push_back(f.cpu);
  }
  return {c.name, Median(program), Median(floor), Median(program_cpu), Median(floor_cpu), Median(ratio)};
}

std::vector<std::string> FloorArgs(const fs::path& dir, const fs::path& from, bool flush,
                                   const std::vector<std::string>& reads, const std::vector<std::string>& writes) {
  std::vector<std::string> args{fs::read_symlink("/proc/self/exe"), "--floor", dir, from, flush ? "1" : "0"};
  for (const std::string& r : reads) args.insert(args.end(), {"read", r});
  for (const std::string& w : writes) args.insert(args.end(), {"write", w});
  return args;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
  return text;
}

// A maintenance run on a mid-game universe of `size`, against replacing
// the files the run changes once.
Case MaintCase(const std::string& name, const std::string& key, const fs::path& root,
               const kt::testing::MidGameSize& size) {
  const fs::path fresh = root / (key + "-fresh"), after = root / (key + "-after"), work = root / "work";
  fs::create_directories(fresh);
  const fs::path here = fs::current_path();
  fs::current_path(fresh);
  kt::testing::MakeMidGameUniverse(2026, size);
  std::ofstream("ktnodes.lck");  // as a game that was played has it
  fs::current_path(here);
  CopyFolder(fresh, after);
  Spawn(after, {kKtMaint});
  const std::vector<std::string> files = Changed(fresh, after);
  std::cout << name << ": KTMAINT replaces " << Joined(files) << "\n";
  return {name, [=] { CopyFolder(fresh, work); }, [=] { return Spawn(work, {kKtMaint}); },
          [=] { return Spawn(work, FloorArgs(work, work, true, files, files)); }};
}

// KT-INIT in an empty folder, against writing the files it makes once.
Case InitCase(const fs::path& root) {
  const fs::path made = root / "init-made", work = root / "work";
  const std::string answers = "Y\n\n";
  fs::create_directories(made);
  Spawn(made, {kKtInit}, answers);
  const std::vector<std::string> files = Changed(root / "empty", made);
  std::cout << "KT-INIT: writes " << Joined(files) << "\n";
  return {"KT-INIT", [=] { CopyFolder(root / "empty", work); },
          [=] { return Spawn(work, {kKtInit}, answers); },
          [=] { return Spawn(work, FloorArgs(work, made, true, {}, files)); }};
}

// The web pages with the map (KTMAINT --web DIR --web-map on a game whose
// run is done today), against reading ktdata.dat once and writing the
// pages once (pages are not flushed).
Case WebCase(const fs::path& root) {
  const fs::path game = root / "web-game", web = game / "web";
  fs::create_directories(game);
  const fs::path here = fs::current_path();
  fs::current_path(game);
  kt::testing::MakeMidGameUniverse(2026);
  fs::current_path(here);
  Spawn(game, {kKtMaint});
  const std::vector<std::string> args{kKtMaint, "--web", web, "--web-map"};
  Spawn(game, args);  // the first run also lays out the map, kept for the next
  std::vector<std::string> pages;
  for (const auto& e : fs::directory_iterator(web))
    if (e.is_regular_file() && !e.path().filename().string().starts_with(".")) pages.push_back(e.path().filename());
  std::sort(pages.begin(), pages.end());
  std::cout << "web pages: writes " << Joined(pages) << "\n";
  const fs::path copy = root / "web-pages";
  CopyFolder(web, copy);
  std::vector<std::string> floor_args = FloorArgs(web, copy, false, {}, pages);
  floor_args.insert(floor_args.begin() + 5, {"read", "../ktdata.dat"});
  return {"web pages (--web-map)", [] {}, [=] { return Spawn(game, args); },
          [=] { return Spawn(game, floor_args); }};
}

void Report(const std::vector<Result>& results, int pairs) {
  std::printf("\n%d pairs each (program, floor, program, floor, ...); medians\n", pairs);
  std::printf("%-26s %11s %11s %7s %8s %10s %10s\n", "program", "program ms", "floor ms", "ratio", "pairs'", "prog cpu",
              "floor cpu");
  for (const Result& r : results)
    std::printf("%-26s %11.2f %11.2f %6.2fx %7.2fx %8.2fms %8.2fms\n", r.name.c_str(), r.program * 1000,
                r.floor * 1000, r.program / r.floor, r.pair_ratio, r.program_cpu * 1000, r.floor_cpu * 1000);
  std::printf("(ratio: of the medians; pairs': the median of each pair's ratio; target: within 1.5x)\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::string(argv[1]) == "--floor") return Floor(argc, argv);
  if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--universe") {  // a mid-game universe here, to look at
    kt::testing::MidGameSize size;
    size.players = std::max(2, std::atoi(argv[2]));
    if (argc == 4) size.radio_messages = std::max(0, std::atoi(argv[3]));
    kt::testing::MakeMidGameUniverse(2026, size);
    return 0;
  }
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const char* only = argc > 2 ? argv[2] : "";
  kt::testing::ScopedTempDir dir;
  // The programs draw as they do for a sysop: re-seeded from the clock.
  ::unsetenv("KT_TEST_SEED");
  const fs::path root = dir.path();
  fs::create_directories(root / "empty");
  std::vector<Case> cases;
  auto wanted = [&](const char* key) { return !*only || std::strcmp(key, only) == 0; };
  if (wanted("init")) cases.push_back(InitCase(root));
  if (wanted("maint")) cases.push_back(MaintCase("KTMAINT (mid-game)", "maint", root, {}));
  if (wanted("maint3200")) {
    kt::testing::MidGameSize big;
    big.players = 3200;
    big.radio_messages = 6000;
    cases.push_back(MaintCase("KTMAINT (3,200 players)", "maint3200", root, big));
  }
  if (wanted("web")) cases.push_back(WebCase(root));
  std::vector<Result> results;
  for (const Case& c : cases) results.push_back(Measure(c, pairs));
  Report(results, pairs);
  return 0;
}
