/*
 * Re-creates the game from the old game's settings and record bounds, either for a caller whose
 * Genesis the game handed over through a hand-over file or for the sysop by hand. RunKtReinit
 * first secures the game lock. In a stand-alone run it then asks and backs up the old game; in a
 * remote run it reads the drop file and door options to open the caller's line in raw mode. A
 * ReinitScreen then writes to the local screen and that line. After waiting for other callers to
 * leave, it loads and checks record 1, builds the new settings, free players and universe in
 * memory with the prophecy's news and radio messages, and puts the new game in place.
 */
#include "init/kt_reinit.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <system_error>
#include <thread>

#include "door/drop_file.h"
#include "door/raw_mode.h"
#include "door/startup.h"
#include "gamedata/command_line.h"
#include "gamedata/folder_checks.h"
#include "gamedata/game_folder.h"
#include "gamedata/game_lock.h"
#include "gamedata/alias_file.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/file_names.h"
#include "gamedata/guest_name.h"
#include "gamedata/file_set.h"
#include "gamedata/handover_file.h"
#include "gamedata/radio_file.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "init/reinit_progress.h"
#include "init/reinit_screen.h"
#include "init/new_game_files.h"
#include "init/old_game_backup.h"
#include "init/single_random.h"
#include "init/universe.h"
#include "init/warp_table.h"
#include "gamedata/system_error.h"

namespace kt {

namespace {

// ASCII BEL, which sounds the terminal's bell.
constexpr char kBel = 7;
constexpr int kFileStampValue = 6324;
constexpr int kFirstPlayerRec = 2;

std::string WithBells(const std::string& text) { return kBel + text + kBel; }

// The old game's settings and bounds, or nullopt after the refusal shown
// (no old game, or one whose bounds cannot hold a universe).
std::optional<ConfigRecord> LoadOldGame(ReinitScreen& screen, const std::string& data_path, bool stand_alone) {
  const GameFolder folder(".");
  // A missing or empty data file counts as no old game; an empty one is removed so it is not left
  // behind.
  const std::optional<struct stat> st = folder.Stat(data_path);
  if (!st || st->st_size == 0) {
    screen.ShowLine(WithBells("ERROR! OLD DATA FILES NOT FOUND!!!!!!!!!!!!!!!!!!!!!!!!"));
    folder.RemoveIfEmpty(data_path);
    return std::nullopt;
  }
  DataFile old;
  old.Open(data_path);
  const ConfigRecord stored = DecodeConfig(old.ReadRecord(1));
  // Record 1 holds the bounds. They must start players at record 2 and leave exactly the
  // universe's sectors, ports and planets between them; otherwise nothing is changed.
  if (old.RecordCount() < 1 ||
      !BoundsHoldAUniverse(stored.LastPlayerRec, stored.LastSectorRec, stored.LastPortRec, stored.LastPlanetRec)) {
    screen.ShowLine(WithBells("ERROR! OLD DATA FILE DAMAGED! Its record bounds" + NumberText(stored.LastPlayerRec) +
                              "," + NumberText(stored.LastSectorRec) + "," + NumberText(stored.LastPortRec) + "," +
                              NumberText(stored.LastPlanetRec) + " cannot hold a universe."));
    screen.ShowLine("Nothing has been changed.");
    return std::nullopt;
  }
  return LoadConfig(old, Program::kReinit, stand_alone);
}

// Record 1 of the new game from the old settings, shown as they are set.
Record NewSettings(ReinitState& state, ReinitScreen& screen, const ConfigRecord& old) {
  using namespace config_field;
  Record config;
  const Date today = state.clock.Today();
  const int year = today.year % 100;
  // Like KT-INIT's defaults, but each setting comes from the old record. Only the stamp, the start
  // year, the maintenance day and the headquarters are set afresh.
  SetNumber(config, kFileStamp, kFileStampValue);
  SetNumber(config, kStartYear, year);
  screen.ShowLine();
  screen.ShowLine("Starting player info:");
  const struct {
    const char* text;
    int offset;
    double value;
  } kStarts[] = {
      {"  # of fighters at start:", kStartFighters, static_cast<double>(old.StartFighters)},
      {"  # of credits at start:", kStartCredits, static_cast<double>(old.StartCredits)},
      {"  # of cargo holds at start:", kStartHolds, static_cast<double>(old.StartHolds)},
      {"  # of days inactivity until an dead player is deleted:", kDeleteAfterDays,
       static_cast<double>(old.DeleteAfterDays)},
  };
  for (const auto& s : kStarts) {
    SetNumber(config, s.offset, s.value);
    screen.ShowLine(s.text + NumberText(s.value));
  }

  SetNumber(config, kLastMaintenanceDay, DayNumber(year, today) - 1);
  screen.ShowLine("  Last day maintenance run: Yesterday");
  SetNumber(config, kTurnsPerDay, old.TurnsPerDay);
  screen.ShowLine("  # of turns per day:" + NumberText(old.TurnsPerDay));
  SetNumber(config, kLotteryPlays, old.LotteryPlays);
  screen.ShowLine("  # of times per day a user may play the lottery:" + NumberText(old.LotteryPlays));

  // A SingleRandom made on state.random, drawn before the universe is generated from that same
  // state.random.
  SingleRandom rnd(state.random);
  const int hq = DrawHeadquarters(rnd);
  SetNumber(config, kXannorHQ, hq);
  screen.ShowLine("  Xannor Headquarters placed in sector:" + NumberText(hq));
  SetNumber(config, kGenesisPorts, old.GenesisPorts);
  screen.ShowLine("  Ports needed to initiate Genesis:" + NumberText(old.GenesisPorts));
  SetNumber(config, kMaxHolds, old.MaxHolds);
  screen.ShowLine("  Maximum Cargo holds set to:" + NumberText(old.MaxHolds));
  SetNumber(config, kLocalEcho, old.LocalEcho);

  screen.ShowLine("  Scoreboard bulletin name and path is: " + old.ScoreboardPath);
  SetText(config, old.ScoreboardPath);
  SetNumber(config, kScoreboardPathLength, static_cast<double>(old.ScoreboardPath.size()));
  screen.ShowLine();
  // The old last player record is kept, so the player records keep their count and match the
  // sector bounds kept below.
  SetNumber(config, kLastPlayerRec, old.LastPlayerRec);
  return config;
}

void MakeFreePlayers(NewGame& game, ReinitScreen& screen, int last_player) {
  screen.ShowLine();
  screen.ShowLine("Generating Player Records for" + NumberText(last_player - 1) + " Players.");
  Record free_player;
  SetText(free_player, "");
  // Records 2 to last_player are emptied; with last_player 51 the line above announces 50 players.
  for (int r = kFirstPlayerRec; r <= last_player; ++r) game.At(r) = free_player;
}

// The winner in a remote call: the alias of the caller the drop file names
// (a guest of the door server by his BBS's tag too).
std::string CallersAlias(const DropFile& drop, const std::string& guest_tag) {
  // Both names are put in proper case before comparison, and a guest's first name is rewritten
  // with the guest tag.
  std::string first = drop.FirstName, last = drop.LastName;
  ProperName(first);
  ProperName(last);
  if (!guest_tag.empty()) first = GuestRealFirstName(guest_tag, first);
  std::string winner;
  for (const AliasEntry& e : ReadAliases(GameFilePath(kAliasFileName)))
    if (e.RealFirst + " " + e.RealLast == first + " " + last) winner = e.Alias();
  return winner;
}

}  // namespace

std::string ReinitPortSettings(const std::string& port_line, int rate, const std::string& line_settings) {
  // The rate replaces whatever precedes the first comma of the settings. Port line COM1, rate 2400
  // and settings 9600,N,8,1 give COM1:2400,N,8,1,CS65535,DS,CD.
  const size_t comma = line_settings.find(',');
  return port_line + ":" + std::to_string(rate) +
         (comma == std::string::npos ? line_settings : line_settings.substr(comma)) + ",CS65535,DS,CD";
}

bool BoundsHoldAUniverse(int last_player, int last_sector, int last_port, int last_planet) {
  // Players must start at record 2, and each range must match its universe count exactly. For
  // example, last_player 51 needs last_sector 51 + kUniverseSectors, and likewise for ports and
  // planets.
  return last_player >= kFirstPlayerRec && last_sector - last_player == kUniverseSectors &&
         last_port - last_sector == kUniversePorts && last_planet - last_port == kUniversePlanets;
}

int RunKtReinit(ReinitState& state, ReinitDevices& devices) {
  // The game folder: handed over by the game at Genesis, or taken anew when
  // the sysop runs the program; never under another running program. By
  // hand, nothing (not even the node lock file) is left where no game is.
  std::optional<GameLock> lock = GameLock::Adopt(".");
  if (!lock) {
    // (A caller's hand-over is answered on his line below.)
    if (!FolderHoldsGame() && !FindFileIgnoringCase(kHandOverFileName)) {
      devices.screen << WithBells("ERROR! OLD DATA FILES NOT FOUND!!!!!!!!!!!!!!!!!!!!!!!!") << "\n"
                     << NoGameText() << "\n"
                     << std::flush;
      return 1;
    }
    if (std::optional<std::string> refusal = UnwritableGameFiles("KTREINIT")) {
      devices.screen << *refusal << " Nothing was changed.\n" << std::flush;
      return 1;
    }
    lock = GameLock::TryTake(".");
  }
  if (!lock) {
    devices.screen << "The game is in use right now (a caller or the maintenance run). Nothing was changed; please "
                      "try again later.\n"
                   << std::flush;
    return 1;
  }
  state.random.Reseed(state.clock.SecondsSinceMidnight());

  const std::string handover_path = GameFilePath(kHandOverFileName);
  const std::optional<std::string> handover = ReadHandOver(handover_path);
  const bool remote = handover.has_value();
  std::string winner;
  if (!remote) {
    // Terminal is set false, so no cursor moves are sent even to a terminal.
    PlainConsole console(devices.screen, false);
    console.Line();
    console.Line();
    console.Line("Running stand alone... re-initializing using old sysop defined defaults.");
    console.Line();
    // Run by hand, the sysop learns what he loses and keeps a copy, as KT-INIT does.
    for (const std::string& line : WhatWillBeLostLines()) console.Line(line);
    console.Line();
    console.Print("Do you wish to re-init K.T. using your old default values?");
    devices.screen.flush();
    std::string answer;
    // The end of input reads as an empty answer, and so as no.
    if (!std::getline(devices.keyboard, answer)) answer.clear();
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    if (answer != "y" && answer != "Y") return 0;
    console.Line();
    const std::string backup = BackUpOldGame(state.clock.Today(), state.clock.SecondsSinceMidnight());
    console.Line(BackedUpLine(backup));
    console.Line();
    winner = kStandAloneWinner;
  }
  GameFolder(".").Remove(handover_path);

  // The caller's line, opened only for a remote caller on port 1 or 2.
  Line line;
  RawMode raw_mode;
  // An ostream without a buffer discards every write; it is used when a caller's line has no local
  // screen beside it.
  std::ostream no_screen(nullptr);
  std::ostream* local = &devices.screen;
  if (remote) {
    const std::vector<std::string> args = SplitArguments(*handover);
    const DropFile drop = ReadDropFile(DropFilePath(args));
    const int port = PortNumber(drop.Port);
    // The line as the game took it: the hand-over holds its door options.
    std::string unknown_option;
    const DoorOptions options = ParseDoorOptions(args, unknown_option);
    const CallerLineFds fds = CallerLine(drop, options, devices.line_in_fd, devices.line_out_fd);
    const Line caller(fds.in_fd, fds.out_fd);
    // Only ports 1 and 2 open the caller's line. Any other port gives rate 0, so output stays on
    // the local screen, though the winner is still taken from the drop file.
    const int rate = port == 1 || port == 2 ? caller.Rate() : 0;
    if (rate > 0) {
      line = caller;
      // Both the input and output descriptors get the same line settings, built from the drop file
      // and the measured rate.
      const LineSettings settings = LineSettingsOf(ReinitPortSettings(drop.Port, rate, drop.LineSettings));
      raw_mode.Add(fds.in_fd, settings);
      raw_mode.Add(fds.out_fd, settings);
      local = devices.screen_beside_line ? devices.screen_beside_line(line) : nullptr;
      if (!local) local = &no_screen;
    }
    winner = CallersAlias(drop, options.GuestTag);
  }
  ReinitScreen screen(*local, line.IsOpen() ? &line : nullptr);

  // Handed over by a caller at Genesis: the other callers are told and
  // leave; nothing is built while anyone else is inside.
  if (!lock->Exclusive()) {
    // Waits up to wait_for_callers_seconds. The callback shows the first notice at 0 seconds and a
    // progress line at every multiple of 5, such as after 10 and 15.
    const bool alone = lock->WaitExclusive(state.wait_for_callers_seconds, [&](int seconds) {
      if (seconds == 0) screen.ShowLine("Waiting for the other players to leave the universe...");
      else if (seconds % 5 == 0) screen.ShowLine("  still waiting after" + NumberText(seconds) + " seconds");
    });
    if (!alone) {
      screen.ShowLine("The other players did not leave in time. Nothing was changed; please try again later.");
      // Returns before the old game is read, so nothing has been changed.
      return 1;
    }
  }

  const std::optional<ConfigRecord> old = LoadOldGame(screen, GameFilePath(kDataFileName), !remote);
  if (!old) return 1;

  screen.ShowLine();
  screen.ShowLine("          Korvex Trader Remote Initialization Program v2.0");
  screen.ShowLine("                         By Brelmont");
  screen.ShowLine();
  screen.ShowLine();

  // The new game is built in memory; the old one stays the game until the
  // new one is put in place whole.
  screen.ShowLine("Re-creating main data file: KTDATA.DAT");
  NewGame game;
  game.At(1) = NewSettings(state, screen, *old);
  MakeFreePlayers(game, screen, static_cast<int>(old->LastPlayerRec));

  // The same text fills kProphecyNewsLines news lines and kProphecyRadioMessages radio messages
  // below.
  const std::string prophecy = "** The Prophesy has been fulfilled by " + winner + "!! **";
  UniverseOptions options;
  // The new universe keeps the old sector, port and planet bounds, matching the player records
  // kept in record 1.
  options.KeptBounds = UniverseOptions::Bounds{static_cast<int>(old->LastSectorRec), static_cast<int>(old->LastPortRec),
                                               static_cast<int>(old->LastPlanetRec)};
  options.FirstShortcutSpan = kReinitShortcutSpan;
  options.NewsPreface.assign(kProphecyNewsLines, prophecy);
  options.RadioMessages.assign(kProphecyRadioMessages,
                               RadioMessage{kProphecyRadioCounter, kProphecyRecipient, kProphecySender, prophecy});
  ReinitProgress progress(screen);
  GenerateUniverse(game, state.random, state.clock, progress, options);
  PutNewGameInPlace(game);

  screen.ShowLine();
  screen.ShowLine(WithBells("Initialization completed sucessfully!"));
  if (winner != kStandAloneWinner) {
    screen.ShowLine();
    for (int i = 0; i < 3; ++i) screen.ShowLine("Congratulations " + winner + "! You have fulfilled the prophesy!!");
  }
  if (remote) {
    screen.ShowLine();
    screen.ShowLine("Returning you to the BBS...");
    // The pause lets the caller read the last line before the program ends and the line goes back.
    std::this_thread::sleep_for(std::chrono::duration<double>(state.final_pause_seconds));
  }
  return 0;
}

}  // namespace kt
