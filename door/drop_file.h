#pragma once
// The BBS's drop file, DOOR.SYS, DOOR32.SYS or DORINFO1.DEF (DORINFOn.DEF),
// told apart by its content whatever its name, and what start-up derives
// from it: the port number, the call's end time and the port settings text.
// DOOR.SYS and DOOR32.SYS are read into the same fields, with sensible
// values for those they lack.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

enum class DropFileKind { kDorinfo, kDoor32, kDoorSys };

// DOOR32.SYS line 1: how the caller is connected.
namespace comm_type {
constexpr int kLocal = 0;
constexpr int kSerial = 1;
constexpr int kTelnet = 2;
}  // namespace comm_type

struct DropFile {
  DropFileKind Kind = DropFileKind::kDorinfo;
  std::string Path;          // as the command line named it, for the door's messages
  std::string BbsName;       // line 1
  std::string SysopFirst;    // line 2
  std::string SysopLast;     // line 3
  std::string Port;          // line 4, e.g. "COM1"
  std::string LineSettings;  // line 5, e.g. "2400 BAUD,N,8,1"
  std::string FirstName;     // line 7
  std::string LastName;      // line 8
  // The names held a byte the alias file cannot keep (a comma, a double
  // quote, a control byte), so the filtered names could be another caller's.
  bool NameFiltered = false;
  std::string Graphics;      // line 10
  std::string MinutesLeft;   // line 12
  // DOOR32.SYS only: the connection type and the inherited handle of the line.
  int CommType = comm_type::kSerial;
  std::string LineHandle;
  int Node = 1;  // DOOR32.SYS line 11, DOOR.SYS line 4; the n of DORINFOn.DEF
  int PageLength = 0;  // DOOR.SYS line 21: the caller's screen rows (0: not given)
};

// A drop file the door cannot use (missing, unreadable, none of the three
// kinds, too short for its kind): the message says what is wrong and where,
// in one plain line.
class UnusableDropFile : public std::runtime_error {
 public:
  explicit UnusableDropFile(const std::string& line) : std::runtime_error(line) {}
};

// The kind of drop file by its content: DOOR.SYS has "COMn:" on line 1,
// DOOR32.SYS a one-digit comm type and a handle on lines 1 and 2, DORINFO
// "COMn" on line 4. nullopt for anything else.
std::optional<DropFileKind> DropFileKindOf(const std::vector<std::string>& lines);

// The door options of the command line, words starting with "--":
//   --music      ANSI music for every caller from the start
//   --utf8       the caller's terminal gets UTF-8 instead of PC characters
//   --cp437      the caller's terminal gets PC characters (code page 437);
//                without either, the door tells by the caller's terminal
//   --no-telnet  the line is passed through untouched, never as telnet
//   --stdio      the line is standard input and output even when DOOR32.SYS
//                names a handle (a host that runs doors on its own pipes)
//   --guest TAG  the caller is a guest from the BBS with this tag, sent in
//                by the door server (KTSERVER): known by his name and the tag
//   --web DIR    the game's web pages are written into DIR at the end of the
//                call (also --web=DIR)
//   --web-map    with --web, the galaxy map too
//   --web-telnet HOST[:PORT]  with --web, the front page says how to call the
//                BBS (also --web-telnet=...); an address of other characters is refused
struct DoorOptions {
  bool AnsiMusic = false;
  bool Utf8 = false;
  bool Cp437 = false;
  bool Telnet = true;
  bool Stdio = false;
  std::string WebDir;
  bool WebMap = false;
  std::string WebCallAddress;  // --web-telnet ADDRESS
  bool Help = false;  // --help or -h: the usage and the options, and no call
  bool OneCaller = false;  // one caller at a time, the others turned away
  std::string GuestTag;    // --guest TAG: a guest of the door server from this BBS
};

// The options among the program's arguments (argv without the program's
// name); `error` gets the line that refuses the first unknown, incomplete or
// contradictory option ("" when none).
DoorOptions ParseDoorOptions(const std::vector<std::string>& args, std::string& error);

// The drop file's path: the first argument that is neither a door option nor
// an option's value, whole, blanks and all ("" when none). The host has
// split its command line into arguments already.
std::string DropFilePath(const std::vector<std::string>& args);

// Reads the drop file (lines end in CR LF or LF; the name in any case), of
// the kind its content shows. Throws UnusableDropFile when the file does
// not exist or cannot be read, is of no known kind or has too few lines for
// its kind.
DropFile ReadDropFile(const std::string& path);

// The kind's name as a BBS knows it: "DOOR.SYS", "DOOR32.SYS", "DORINFO1.DEF".
const char* DropFileKindName(DropFileKind kind);

// DOOR32.SYS line 2: the inherited descriptor of the caller's line, or -1
// when the text is no descriptor number.
int LineHandleNumber(std::string_view text);

// The graphics flag (line 10): 0 for none, 1 for any other value.
int GraphicsValue(std::string_view text);

// The port number: the numeric value of the last character of line 4.
int PortNumber(std::string_view port_line);

// The moment the call ends: now + minutes x 60 - 3, at most three hours from now.
double ComputeEndTime(double whole_seconds_now, std::string_view minutes_text);

// "COM1:2400,N,8,1,CS65535,DS,CD" from line 4, the rate and line 5.
std::string PortSettingsText(std::string_view port_line, int rate, std::string_view line_settings);

}  // namespace kt
