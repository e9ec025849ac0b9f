// Benchmark of the whole maintenance run on a mid-game universe, as a ratio
// to the floor: reading ktdata.dat once and replacing it once (written,
// flushed, renamed). Usage: maint_bench [rounds]
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>
#include <algorithm>

#include "gamedata/clock.h"
#include "gamedata/data_file.h"
#include "maint/maint_run.h"
#include "maint/universe_image.h"
#include "tests/maint_universe.h"
#include "tests/temp_dir.h"

namespace {

using Seconds = std::chrono::duration<double>;

// Takes the times by copy so sorting leaves the caller's order. For an even count it picks the
// upper middle: sorted {1, 2, 3, 9} gives index 2, the 3. The vector is never empty here because
// rounds is at least 1.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Copies the folder's files back to how they were made.
void Restore(const std::filesystem::path& saved) {
  // Copies into the current working folder, not into a folder passed in, so the caller must stand
  // in the folder that holds saved. Files absent from saved are left as they are.
  for (const auto& e : std::filesystem::directory_iterator(saved))
    std::filesystem::copy_file(e.path(), e.path().filename(), std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

int main(int argc, char** argv) {
  // With no argument the benchmark runs 15 rounds. A non-number or a value below 1 becomes 1
  // through atoi and max.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  kt::testing::ScopedTempDir dir;
  // The universe is made inside fresh and the working folder is moved back up, so fresh keeps
  // untouched copies for every restore.
  std::filesystem::create_directory("fresh");
  std::filesystem::current_path("fresh");
  kt::testing::MakeMidGameUniverse(2026);
  std::filesystem::current_path("..");
  Restore("fresh");

  std::vector<double> floor_times, run_times;
  kt::UniverseImage::IoCounts io;
  for (int i = 0; i < rounds; ++i) {
    Restore("fresh");
    auto start = std::chrono::steady_clock::now();
    kt::UniverseImage image;
    image.Load(kt::kDataFileName);
    image.Commit(kt::kDataFileName);
    floor_times.push_back(Seconds(std::chrono::steady_clock::now() - start).count());

    Restore("fresh");
    kt::SystemClock clock;
    kt::SeededRandom random(static_cast<uint64_t>(i) + 1);
    std::ostringstream out, err;
    start = std::chrono::steady_clock::now();
    if (kt::RunKtMaint(clock, random, out, err, &io) != 0) {
      std::cerr << err.str();
      return 1;
    }
    run_times.push_back(Seconds(std::chrono::steady_clock::now() - start).count());
  }
  const double floor = Median(floor_times), run = Median(run_times);
  std::cout << "rounds: " << rounds << "\n"
            << "floor (read ktdata.dat once, replace it once): " << floor * 1000 << " ms\n"
            << "whole maintenance run: " << run * 1000 << " ms\n"
            << "ratio: " << run / floor << " (target: within 10)\n"
            << "ktdata.dat reads per run: " << io.FileReads << ", writes per run: " << io.FileWrites << "\n";
  // Exits 0 when the run is within ten floors and 2 otherwise, keeping 1 for a failed run. For
  // example, 150 ms against a 20 ms floor is a ratio of 7.5, which passes.
  return run / floor <= 10 ? 0 : 2;
}
