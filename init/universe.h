#pragma once
// The universe generator shared by KT-INIT and KTREINIT: the warp network,
// the sector, port and planet records, the Xannor headquarters and fresh
// newspaper, alias and radio files, all built in memory; the new game then
// replaces the old as one set of files (init/new_game_files.h).

#include <optional>
#include <string>
#include <vector>

#include "gamedata/clock.h"
#include "gamedata/radio_file.h"
#include "gamedata/record.h"
#include "init/single_random.h"
#include "init/universe_progress.h"

namespace kt {

constexpr int kUniversePorts = 300;
constexpr int kUniversePlanets = 75;
constexpr double kXannorHQFighters = 100000;
// A port starts with this many days of production waiting.
constexpr int kPortHeadStartDays = 10;

// How a generator run differs from KT-INIT's; the defaults are KT-INIT's.
struct UniverseOptions {
  struct Bounds {
    int LastSectorRec = 0;
    int LastPortRec = 0;
    int LastPlanetRec = 0;
  };
  // The old game's record bounds, kept instead of computed from LastPlayerRec.
  std::optional<Bounds> KeptBounds;
  // The first shortcut to sector 1 lies in sectors 8 to 8 + this span.
  float FirstShortcutSpan = 200;
  // Lines put before the banner of the new newspaper, as they are.
  std::vector<std::string> NewsPreface;
  // The new radio file's messages; none: the game starts without the file.
  std::vector<RadioMessage> RadioMessages;
};

// A new game as it is built: its records from record 1 on, and its side
// files' contents.
struct NewGame {
  std::vector<Record> Records;
  std::vector<std::string> News;
  std::vector<std::string> Aliases;
  // None: the game starts without a radio file.
  std::vector<RadioMessage> Radio;

  // Record n (from 1); the records grow to hold it.
  Record& At(int n);
  // The bytes of the new data file: every record in order.
  std::string DataBytes() const;
};

// The Xannor headquarters of a new game: INT(RND * 993 + 1), drawn again
// while it falls on Earth or one of its six neighbours, whose 100000
// fighters would bar the sectors where every new ship starts.
int DrawHeadquarters(SingleRandom& rnd);

// Builds a universe into `game`, whose record 1 already holds LastPlayerRec,
// StartYear and XannorHQ and whose player records are made: every sector,
// port and planet record, the three upper bounds in record 1, and the side
// files as the options say.
void GenerateUniverse(NewGame& game, Random& random, Clock& clock, UniverseProgress& progress,
                      const UniverseOptions& options = {});

// The seven banner lines of a new newspaper, each after the time and date.
std::vector<std::string> NewspaperBanner(Clock& clock);

}  // namespace kt
