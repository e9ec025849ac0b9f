// Benchmark of the league's receive and send of 20 packets, each against
// its floor: writing the same packets' bytes once (each file created,
// written and flushed, then the folder flushed), side by side in the same
// rounds. Usage: league_bench [rounds]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

#include "gamedata/clock.h"
#include "gamedata/radio_file.h"
#include "gamedata/text_file.h"
#include "league/league_config.h"
#include "league/league_files.h"
#include "league/league_run.h"
#include "league/packet.h"
#include "league/run_support.h"
#include "league/signing_key.h"
#include "tests/fixture_universe.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;
constexpr int kMembers = 20;

kt::SigningKey KeyOf(int bbs) { return kt::SigningKey::FromSeed(std::string(32, static_cast<char>(bbs))); }

// Takes `v` by value so sorting leaves the caller's list as it was, and returns the element at
// size/2: with 4 sorted times it is index 2, the upper of the two middle ones. `v` must not be
// empty; `rounds` is at least 1, so every list passed here has an entry.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Timed(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return Seconds(std::chrono::steady_clock::now() - start).count();
}

// The floor: every packet's bytes written once into `folder`, each file
// flushed, then the folder.
void WriteOnce(const std::string& folder, const std::vector<std::string>& packets) {
  // The floor folder is reused each round, so it is emptied first; without that, O_EXCL below
  // would fail on the second round's files.
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (size_t i = 0; i < packets.size(); ++i) {
    const std::string path = folder + "/" + std::to_string(i) + ".ktl";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    // A short write or a failed fsync ends the benchmark with status 1 rather than report a floor
    // that did less work than it claims.
    if (fd < 0 || ::write(fd, packets[i].data(), packets[i].size()) != static_cast<ssize_t>(packets[i].size()) ||
        ::fsync(fd) != 0) {
      std::perror(path.c_str());
      std::exit(1);
    }
    ::close(fd);
  }
  // Flushing the folder makes the new names durable, the last step of the floor.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ::fsync(dir);
  ::close(dir);
}

// A member's day: its standings, headlines and radio for this BBS.
kt::Packet DayOf(int from, long long sequence) {
  // Each packet holds 60 traders, 10 teams, 10 headlines and 6 radio lines. The caller passes
  // `sequence` so each round's packets are numbered above the last round's.
  kt::Packet p;
  p.League = "Bench League", p.From = from, p.Address = {1, 1, from * 10, 0}, p.To = 100;
  p.Sequence = sequence, p.Day = 40;
  for (int t = 0; t < 60; ++t) p.Traders.push_back({"Trader " + std::to_string(from) + "-" + std::to_string(t), 1000 * t, t % 7, t % 3, t % 5});
  for (int t = 1; t <= 10; ++t) p.Teams.push_back({t, 5000 * t, "Team " + std::to_string(t)});
  for (int n = 0; n < 10; ++n) p.News.push_back("Trader " + std::to_string(from) + "-" + std::to_string(n) + " Created Team 3");
  for (int r = 0; r < 6; ++r) p.Radio.push_back({"Rex Ray", "Trader " + std::to_string(from) + "-1", "A line of radio, number " + std::to_string(r) + "."});
  return p;
}

// Both sides are medians over the rounds. "met" means the run took at most twice its floor: 30 ms
// against 16 ms is 1.88x, met.
void Report(const char* what, const std::vector<double>& runs, const std::vector<double>& floors) {
  const double run = Median(runs), floor = Median(floors);
  std::printf("%-8s %8.2f ms   writing the bytes once %8.2f ms   ratio %5.2fx (target 2x: %s)\n", what, run * 1e3,
              floor * 1e3, run / floor, run / floor <= 2.0 ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  // With no argument there are 9 rounds; 0, a negative number or text (atoi gives 0) becomes 1
  // round.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  kt::testing::ScopedTempDir dir;
  {
    // The fixture lives only in this scope, so it is gone before the league's receive and send
    // run.
    kt::testing::FixtureUniverse universe({50, 1000, 300, 75});
    universe.AddPlayer(2, "Rex Ray");
  }
  // A game some weeks old: radio messages and a newspaper.
  {
    kt::RadioFile radio;
    radio.Open();
    for (int i = 0; i < 2000; ++i) radio.Append({1, 2, 3, "An old message " + std::to_string(i)});
    std::string news;
    for (int i = 0; i < 800; ++i) news += "An old headline " + std::to_string(i) + "\r\n";
    dir.Write(kt::kNewsFileName, news);
  }
  fs::create_directories("in");
  fs::create_directories("out");
  // This BBS is number 100 at 1:1/1000. Member m is at 1:1/(m*10) with KeyOf(m)'s public key, the
  // same address and key DayOf and EncodePacket use, so every delivered packet passes the author
  // and address checks.
  std::string config = "league = Bench League\nbbs = 100\nname = This BBS\naddress = 1:1/1000\noutbound = out\ninbound = in\n";
  for (int m = 1; m <= kMembers; ++m)
    config += "member = " + std::to_string(m) + " 1:1/" + std::to_string(m * 10) + " " + KeyOf(m).Public().Hex() +
              " Member " + std::to_string(m) + "\n";
  dir.Write(kt::kLeagueConfigName, config);
  dir.Write(kt::kLeagueKeyName, KeyOf(100).Pem());
  std::vector<std::string> faults;
  // The optional is dereferenced unchecked and `faults` is not read, so the settings written above
  // must parse.
  const kt::LeagueConfig league = *kt::LoadLeagueConfig(faults);

  kt::FixedClock clock(kt::Date{2026, 12, 13}, 3600);
  std::ostringstream out, err;
  kt::LeagueIo io{clock, out, err, 0, {}, {}, {}};
  std::vector<double> receive, receive_floor, send, send_floor;
  for (int round = 0; round < rounds; ++round) {
    // Advancing the clock raises ClockSeconds, so each round's packets are new to the league state
    // and not refused as applied before.
    clock.Advance(60);
    // Receive: the packets of 20 members, each delivered as the mailer does.
    std::vector<std::string> packets;
    for (int m = 1; m <= kMembers; ++m) packets.push_back(kt::EncodePacket(DayOf(m, kt::ClockSeconds(clock)), KeyOf(m)));
    // The floor is timed before the same bytes are put in the inbound; only LeagueReceive itself
    // is timed below.
    receive_floor.push_back(Timed([&] { WriteOnce("floor", packets); }));
    for (size_t i = 0; i < packets.size(); ++i) dir.Write("in/ktleague-" + std::to_string(i) + ".ktl", packets[i]);
    receive.push_back(Timed([&] {
      if (kt::LeagueReceive(league, io) != kt::kLeagueDone) {
        std::cerr << out.str() << err.str();
        std::exit(1);
      }
    }));
    // Send: a packet for each of the 20 members.
    fs::remove_all("out");
    fs::create_directories("out");
    send.push_back(Timed([&] {
      if (kt::LeagueSend(league, io) != kt::kLeagueDone) {
        std::cerr << out.str() << err.str();
        std::exit(1);
      }
    }));
    std::vector<std::string> sent;
    // Each queued packet is read back and removed, so the next round's queued folder holds only
    // its own packets; their bytes become the send floor.
    for (const std::string& name : kt::RegularFiles(kt::kLeagueQueuedFolder)) {
      sent.push_back(dir.Slurp(std::string(kt::kLeagueQueuedFolder) + "/" + name));
      fs::remove(std::string(kt::kLeagueQueuedFolder) + "/" + name);
    }
    send_floor.push_back(Timed([&] { WriteOnce("floor", sent); }));
    // Only `out` is reset, so it does not grow across rounds; `err` is printed only when a run
    // fails.
    out.str("");
  }
  // The size shown is that of a fresh packet from member 1, which has the same counts of traders,
  // teams, news and radio as the others.
  std::printf("%d packets of about %zu bytes, median of %d rounds:\n", kMembers,
              kt::EncodePacket(DayOf(1, 1), KeyOf(1)).size(), rounds);
  Report("receive", receive, receive_floor);
  Report("send", send, send_floor);
  return 0;
}
