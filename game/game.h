#pragma once
// The state of the game part of a call: the door's session, the data file
// and settings, the current player and the call's in-memory tables. One
// plain struct passed by reference to every command.

#include <array>
#include <string>
#include <vector>

#include "door/session.h"
#include "door/startup.h"
#include "game/play/presence.h"
#include "game/play/star_map.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/records.h"

namespace kt {

// Where a command hands control back to the main loop.
enum class Next {
  kMainPrompt,       // ask for the next command
  kRedisplaySector,  // show the sector, then ask
  kArrive,           // the arrival checks, then show the sector
};

struct Game {
  Game(Session& session, CallData& call_data) : io(session), call(call_data) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Session& io;
  CallData& call;  // the data file, the settings, today's day number
  std::vector<std::string> Arguments;  // as the BBS gave them; handed on to KTREINIT at Genesis
  DataFile& data() { return call.Data; }
  const ConfigRecord& config() const { return call.Config; }

  // --- what this call saw of the other nodes (game/play/other_nodes.h) ---
  std::string Seen;               // the records as this node last saw them
  ChangeWatch Watch;              // where Seen stands in the nodes' change mark
  std::vector<std::string> Notices;  // news of the other nodes for the next main prompt
  bool AtMainPrompt = false;      // the caller is answering the main prompt
  bool Leaving = false;           // the call is on its way out
  CallersWatch Callers;           // the other callers in the game, their radio, the web pages due
  RadioFile Radio;                // kept open for the radio sent while he plays
  bool MaintenanceTold = false;   // the caller knows the maintenance run waits for him

  // --- the current player (LoadPlayer refreshes these from his record) ---
  int PlayerRec = 0;
  std::string PlayerName;  // the alias as shown (the stored one may end in a blank)
  PlayerRecord Ship;  // every field of the player's record as last loaded
  int Sector = 0;
  int SectorRec = 0;
  double Credits = 0;
  double CloakBonus = 0;
  std::array<int, 6> Warps{};  // the current sector's warp slots, loaded on arrival

  // --- tables of the call ---
  std::vector<bool> Detected;  // per player record: his cloak was found this call
  StarMap Map;                    // loaded at start-up
  AvoidList Avoid{};              // sectors the path finder avoids
  std::array<double, 3> BasePrices{};
  bool SkipMines = false;  // set when the player laid mines where he stands
  int CurrentPlanet = 0;   // record of the planet the player landed on or bought

  // --- commerce of the call ---
  PortRecord Port;                        // the port last refreshed, as written back
  std::array<double, 3> PortPrices{};     // its prices: whole credits, at least 1
  std::array<double, 6> SaleDiscounts{};  // the Trader's Guild clearance sales (0 = none)
  bool SaleShown = false;                 // this Earth visit's report announced the sales
};

// Where player `r` is as this call sees him, from his record now: 0 for a
// free record or a dead ship, his sector negated while his cloak hides him
// (unless this call's sensors or anti-cloak device found him). The current
// player always sees his own ship where it is.
int PlayerSectorOf(Game& g, int r);
// The sensors or the anti-cloak device found player `r` for the rest of the call.
void MarkDetected(Game& g, int r);

// Reads the player's record into the Game.
void LoadPlayer(Game& g);
// Writes a single field of the current player's record (read-modify-write).
void SetPlayerField(Game& g, int offset, double value);

// The three base trade prices of a run: ore 20, organics 30, equipment 40,
// each moved by up to 5, 7, 10 in either direction by two draws.
std::array<double, 3> DrawBasePrices(Random& random);

// The number of sectors of the universe.
inline int SectorCount(const Game& g) { return g.config().Sectors(); }

}  // namespace kt
