#pragma once
// Start-up of a call, from the command line to the lockout check, and the
// orderly way out. The game's own parts that start-up and the exit call
// come in through GameHooks, so the game plugs them in without changing
// the door.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/drop_file.h"
#include "door/lockout.h"
#include "door/session.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/game_lock.h"

namespace kt {

// The game's parts of start-up and exit; an empty hook is skipped.
struct GameHooks {
  // Draws this call's three base trade prices.
  std::function<void(Session&)> DrawBasePrices;
  // With the settings loaded: fills the table of the players' sectors.
  std::function<void(Session&, DataFile&, const ConfigRecord&)> LoadPlayerSectors;
  // The credits screen (the V command), in colour 6 after a blank line.
  std::function<void(Session&)> ShowCredits;
  // Loads the star map of the path finder (a std::bad_alloc is the
  // memory error of the star map).
  std::function<void(Session&)> LoadStarMap;
  // ExitToBbs: the ship report.
  std::function<void(Session&)> ShowShipInfo;
  // ExitToBbs: rebuilds the scoreboard file.
  std::function<void(Session&)> WriteScoreboard;
};

// What start-up opens for the rest of the call.
struct CallData {
  GameLock Lock;  // the call's hold on the game, held for the whole call
  DataFile Data;
  ConfigRecord Config;
  int Today = 0;  // today's day number
};

// Where the call's devices come from.
struct StartUpDevices {
  int in_fd = 0;   // the caller's line (remote) or the local keyboard (local)
  int out_fd = 1;  // the caller's line (remote) or the local screen (local)
  // In a remote call, use the controlling terminal as the local console when
  // it is not the line itself.
  bool use_controlling_terminal = true;
};

constexpr const char* kOpeningScreenAnsi = "KTOPEN.ANS";
constexpr const char* kOpeningScreenText = "KTOPEN.Asc";

// Everything from the command line (the program's arguments, without its
// name) to CheckLockout, in its order. Ends the call (EndCall) on each refusal.
void StartUp(Session& s, const std::vector<std::string>& args, const StartUpDevices& devices, const GameHooks& hooks,
             CallData& call);

// A start the door refuses because of what it was given (the drop file, the
// line, the game folder): the one plain line that says
// what is wrong and where goes to the caller when his line is open and to
// the local screen, and with the date and time into ERRORS.DOR; then the
// call ends (EndCall kRefused, exit status 1).
[[noreturn]] void RefuseStart(Session& s, std::string_view text);

// The controlling terminal as the local console, when there is one, it is
// not the caller's line, and this process is in its foreground.
Console ControllingTerminal(const Line& line);

// The parity and data bits of a port settings text "COMn:rate,P,D,...".
LineSettings LineSettingsOf(const std::string& port_settings);

// The descriptors of the caller's line, as kt and KTREINIT take it: the
// handle a DOOR32.SYS names for a caller who is not local (unless --stdio),
// otherwise the given ones (standard input and output).
struct CallerLineFds {
  int in_fd = 0;
  int out_fd = 1;
  bool door32_handle = false;  // the inherited handle of a DOOR32.SYS
};
CallerLineFds CallerLine(const DropFile& drop, const DoorOptions& options, int in_fd, int out_fd);

// Reading the drop file and opening the line (or choosing a local call).
// The line is the devices' descriptors, or the handle a DOOR32.SYS names.
void OpenCall(Session& s, const DropFile& drop, const StartUpDevices& devices, const DoorOptions& options = {});

// In a remote call, the controlling terminal as the local console (when
// `devices` ask for it), once the call has the game folder.
void AttachLocalConsole(Session& s, const StartUpDevices& devices);

// Takes the game for this call: a share of it beside the callers on other
// nodes (or, `one_caller`, the whole of it), the caller's name, and the
// action lock of its first action (door/action_scope.h). When the game is not to be had (the maintenance run waits or
// runs, a sysop's program holds it, Genesis re-creates the universe, or in
// one-caller mode anyone is in it) or the caller is in it on another node,
// tells the caller plainly and ends the call at once with nothing written
// (EndCall kGameInUse, kAlreadyPlaying).
void TakeGameFolder(Session& s, CallData& call, bool one_caller = false);

// The ANSI opening screen KTOPEN.ANS, stopping at a key; ends the call when the file is missing.
void ShowOpeningScreen(Session& s);

// The orderly end: ship report, scoreboard, "Returning to ...", then EndCall(kQuit).
[[noreturn]] void ExitToBbs(Session& s, const GameHooks& hooks, const std::string& scoreboard_path);

}  // namespace kt
