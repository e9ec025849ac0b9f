#pragma once
// The whole state of one call: the settings from the drop file, the state
// of the output and input operations, and the call's resources (the
// caller's line, the local console, the clock and the random source). One
// plain struct passed by reference; a test builds one on a socketpair and
// pipes, feeds keys and reads what was sent.

#include <optional>
#include <string>
#include <vector>

#include "door/action_scope.h"
#include "door/console.h"
#include "door/line.h"
#include "door/raw_mode.h"
#include "gamedata/clock.h"
#include "gamedata/game_lock.h"
#include "gamedata/web_pages.h"

namespace kt {

constexpr const char* kVersionText = "Version 3.0 * KT * Compiled 08/09/91";

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kBackspace = 8;
constexpr char kCtrlR = 18;
constexpr char kCtrlX = 24;
constexpr char kBell = 7;
constexpr char kDelete = 127;

// Seconds without a completed line before a remote caller is dropped.
constexpr int kInactivitySeconds = 180;

struct ColourPair {
  int fore = 0;
  int back = 0;
};

struct Session {
  Session(Clock& clock_in, Random& random_in) : clock(clock_in), random(random_in) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // --- settings of the call (from the drop file and the settings record) ---
  std::string BbsName;
  std::string SysopFirst;
  std::string SysopLast;
  std::string FirstName;
  std::string LastName;
  bool NameFiltered = false;  // the drop file's names had to be changed to be stored (DropFile)
  int AnsiUser = 0;          // non-zero: colour codes, ANSI music, ANSI opening screen
  double EndTime = 0;        // whole clock seconds at which the call must end
  std::string TimeLeftText;  // minutes from the drop file, later " m:ss  " from ShowTimeLeft
  int LocalMode = 0;         // 1: a local call, no line
  int LocalEcho = -1;        // non-zero: output is also shown on the local screen
  int RemoteSound = -1;      // sounds are sent to the caller
  int LocalSound = 0;        // tunes are played locally
  std::string VersionText = kVersionText;
  std::string PortSettings;  // e.g. "COM1:2400,N,8,1,CS65535,DS,CD"
  int Node = 1;              // the BBS node the caller is on
  // Door option --guest: the tag of the BBS the door server sent this caller
  // in from ("" for this BBS's own callers); BbsName is then his BBS's name.
  std::string GuestTag;
  std::string WebDir;        // door option --web: the folder of the game's web pages; empty for none
  bool WebMap = false;       // door option --web-map: the web pages include the galaxy map
  std::string WebCallAddress;  // door option --web-telnet: how the front page says to call the BBS
  // Writes the web pages (the program's main hands it over); empty: no pages.
  WebPageWriter WritePages;

  // --- output and input state ---
  int Fore = 3;  // ANSI colour 0-7 of the next output
  int Back = 0;
  int Bright = 0;      // for the next colour only
  int Blink = 0;       // for the next colour only
  int StayOnLine = 0;  // 1: Emit leaves the cursor on the line
  std::string EmitText;  // the last fragment emitted, repeated after a sysop key
  std::string CommandStack;  // keys waiting to be taken as if typed
  std::string SavedCommand;  // saved with a trailing '/', replayed with Ctrl-R
  std::string LineBuffer;    // the line being typed; after ReadKeys, the answer
  std::string StopFlag;      // "Q" when the user stopped a listing
  std::string OpenLine;      // what stands on the caller's current line (a question)
  std::vector<std::string> Announcements;  // lines for the caller at once, at whatever question
  int LineCount = 0;         // lines since the last more-prompt or input
  int NonStop = 0;           // 1: no more-prompts until the next input
  ColourPair LastColourSent;
  int LastMinuteShown = 0;
  double NextClockUpdate = 0;
  double InactivityDeadline = 0;
  int LastTune = 0;  // the tune last chosen by PlayTune

  // --- resources ---
  Line line;           // the caller's line; none in a local call
  Console console;     // the local console; either side may be absent
  RawMode raw_mode;    // terminals put into raw mode, restored at the end
  int wake_fd = -1;    // readable when a signal arrived (SignalGuard), or -1
  // The call's hold on the game, whose action lock runs every action alone
  // (door/action_scope.h). Null: no other node to share with (a test's call).
  GameLock* locks = nullptr;
  // The game's part at the edges of every action; null before and after the game.
  ActionEdges* edges = nullptr;
  Clock& clock;
  Random& random;
  // The action being carried out: holds the action lock while it lasts
  // (door/action_scope.h). Made after the line and the console, which it
  // holds and sends, so it ends first.
  std::optional<ActionLockScope> action;

  bool Remote() const { return LocalMode != 1 && line.IsOpen(); }
  bool Guest() const { return !GuestTag.empty(); }
  // Whole clock seconds now.
  double Now() const;
};

// The caller's first name as the alias file, the lockout list and the node
// locks know him: a guest's carries his BBS's tag (GuestRealFirstName).
std::string RealFirstName(const Session& s);

}  // namespace kt
