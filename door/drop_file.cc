#include "door/drop_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "door/text_display.h"
#include "gamedata/guest_name.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "gamedata/typed_number.h"
#include "gamedata/web_pages.h"

namespace kt {

namespace {
constexpr size_t kDropFileLines = 12;
// DOOR32.SYS up to the minutes left; the emulation and the node may be missing.
constexpr size_t kDoor32Lines = 9;
// DOOR.SYS up to its page length; the 31-line form has all a door needs.
constexpr size_t kDoorSysLines = 21;
constexpr double kMaxCallSeconds = 10800;  // three hours
}  // namespace

namespace {

// A drop-file number as a whole number held within [low, high].
int ClampedWhole(double value, int low, int high) {
  if (!(value >= low)) return low;
  if (value > high) return high;
  return static_cast<int>(value);
}

constexpr const char* kWebOption = "--web";
constexpr const char* kWebTelnetOption = "--web-telnet";
constexpr const char* kGuestOption = "--guest";

// An option with its value as the next word or after '=': true when `word`
// is `name` or `name=...`; the value (empty when missing) in `value`.
bool OptionWithValue(const std::vector<std::string>& words, size_t& i, const char* name, std::string& value) {
  const std::string& word = words[i];
  const std::string joined = std::string(name) + "=";
  if (word == name) {
    value = i + 1 < words.size() ? words[++i] : "";
    return true;
  }
  if (word.compare(0, joined.size(), joined) != 0) return false;
  value = word.substr(joined.size());
  return true;
}

// "--name", or -h (the usual short form of --help).
bool IsOption(const std::string& word) { return (word.size() > 2 && word.compare(0, 2, "--") == 0) || word == "-h"; }

std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// DORINFOn.DEF is the drop file of node n (1-9, then A-Z for 10-35).
int DorinfoNode(const std::string& path) {
  std::string name = UpperCased(FileNameOf(path));
  if (name.size() != 12 || name.compare(0, 7, "DORINFO") != 0) return 1;
  char n = name[7];
  if (n >= '1' && n <= '9') return n - '0';
  if (n >= 'A' && n <= 'Z') return n - 'A' + 10;
  return 1;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A port line: "COM1" (DORINFO) or "COM1:" (DOOR.SYS, `colon`), any case.
bool IsComPort(const std::string& text, bool colon) {
  std::string t = UpperCased(text);
  if (colon) {
    if (t.empty() || t.back() != ':') return false;
    t.pop_back();
  }
  if (t.size() < 4 || t.size() > 6 || t.compare(0, 3, "COM") != 0) return false;
  return t.find_first_not_of("0123456789", 3) == std::string::npos;
}

// The caller's full name: the first word is the first name, the rest the last.
void SplitName(std::string name, std::string& first, std::string& last) {
  size_t start = name.find_first_not_of(' ');
  name = start == std::string::npos ? "" : name.substr(start);
  size_t blank = name.find(' ');
  first = name.substr(0, blank);
  last = blank == std::string::npos ? "" : name.substr(blank + 1);
}

// DOOR.SYS (31 or 52 lines): port, rate, node, the caller's name, minutes
// left, graphics and page length, and the sysop's name in the long form.
// Its other lines (the caller's password among them) are never read.
DropFile DoorSys(const std::vector<std::string>& lines) {
  auto line = [&](size_t n) { return n <= lines.size() ? Trimmed(lines[n - 1]) : std::string(); };
  DropFile d;
  d.Kind = DropFileKind::kDoorSys;
  d.Port = UpperCased(line(1).substr(0, line(1).size() - 1));
  d.LineSettings = line(2) + " BAUD,N,8,1";
  d.Node = ClampedWhole(NumericValue(line(4)), 0, 9999);
  SplitName(line(10), d.FirstName, d.LastName);
  d.MinutesLeft = line(19);
  const std::string graphics = UpperCased(line(20));
  d.Graphics = graphics == "GR" ? "1" : "0";
  d.PageLength = ClampedWhole(NumericValue(line(21)), 0, 999);
  d.BbsName = "the BBS";
  SplitName(lines.size() >= 35 ? line(35) : "", d.SysopFirst, d.SysopLast);
  if (d.SysopFirst.empty()) d.SysopFirst = "Sysop";
  return d;
}

// DOOR32.SYS: comm type, handle, rate, BBS software, user number, real
// name, alias, security level, minutes left, emulation, node.
DropFile Door32(const std::vector<std::string>& lines) {
  auto line = [&](size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(); };
  DropFile d;
  d.Kind = DropFileKind::kDoor32;
  d.CommType = ClampedWhole(NumericValue(line(1)), -1, 9);
  d.LineHandle = line(2);
  d.Port = "COM" + std::to_string(d.CommType >= 0 && d.CommType <= 2 ? d.CommType : 9);
  d.LineSettings = line(3) + " BAUD,N,8,1";
  d.BbsName = line(4);
  d.SysopFirst = "Sysop";
  std::string name = line(6);
  if (name.find_first_not_of(' ') == std::string::npos) name = line(7);
  SplitName(name, d.FirstName, d.LastName);
  d.MinutesLeft = line(9);
  d.Graphics = line(10).empty() ? "0" : line(10);
  d.Node = line(11).empty() ? 1 : ClampedWhole(NumericValue(line(11)), 0, 9999);
  return d;
}

// DORINFOn.DEF: the twelve lines in their order.
DropFile Dorinfo(const std::vector<std::string>& lines, const std::string& path) {
  DropFile d;
  d.BbsName = lines[0];
  d.SysopFirst = lines[1];
  d.SysopLast = lines[2];
  d.Port = lines[3];
  d.LineSettings = lines[4];
  d.FirstName = lines[6];
  d.LastName = lines[7];
  d.Graphics = lines[9];
  d.MinutesLeft = lines[11];
  d.Node = DorinfoNode(path);
  return d;
}

}  // namespace

DoorOptions ParseDoorOptions(const std::vector<std::string>& words, std::string& error) {
  DoorOptions options;
  error.clear();
  auto refuse = [&](const std::string& text) {
    if (error.empty()) error = text;
  };
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!IsOption(word)) continue;
    if (word == kWebOption) {
      if (i + 1 < words.size() && !IsOption(words[i + 1])) options.WebDir = words[++i];
      else refuse("--web needs the folder of the web pages: --web DIR");
    } else if (const std::string joined = std::string(kWebOption) + "=";
               word.size() > joined.size() && word.compare(0, joined.size(), joined) == 0) {
      options.WebDir = word.substr(joined.size());
    } else if (std::string address; OptionWithValue(words, i, kWebTelnetOption, address)) {
      if (ValidCallAddress(address)) options.WebCallAddress = address;
      else refuse("--web-telnet takes the BBS's telnet address: --web-telnet HOST[:PORT]");
    } else if (std::string tag; OptionWithValue(words, i, kGuestOption, tag)) {
      if (IsBbsTag(tag)) options.GuestTag = UpperCased(tag);
      else refuse("--guest takes the tag of the guest's BBS, 1 to 8 letters or digits: --guest TAG");
    } else if (word == "--web-map") options.WebMap = true;
    else if (word == "--music") options.AnsiMusic = true;
    else if (word == "--utf8") options.Utf8 = true;
    else if (word == "--cp437") options.Cp437 = true;
    else if (word == "--no-telnet") options.Telnet = false;
    else if (word == "--stdio") options.Stdio = true;
    else if (word == "--help" || word == "-h") options.Help = true;
    else if (word == "--one-caller") options.OneCaller = true;
    else refuse("Unknown door option " + WithoutControlBytes(word));
  }
  if (options.Utf8 && options.Cp437) refuse("--utf8 and --cp437 contradict each other: give one of them, or neither");
  if (options.WebMap && options.WebDir.empty()) refuse("--web-map needs --web DIR (the folder of the web pages)");
  if (!options.WebCallAddress.empty() && options.WebDir.empty())
    refuse("--web-telnet needs --web DIR (the folder of the web pages)");
  return options;
}

std::string DropFilePath(const std::vector<std::string>& words) {
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == kWebOption || words[i] == kWebTelnetOption || words[i] == kGuestOption)
      ++i;  // its value is no drop file
    else if (!IsOption(words[i])) return words[i];
  }
  return "";
}

DropFile ReadDropFile(const std::string& path) {
  const std::string shown = WithoutControlBytes(path);
  auto found = FindFileIgnoringCase(path);
  if (!found) throw UnusableDropFile("Drop file not found: " + shown);
  // Any line end: a BBS that writes CR CR LF must not put a CR into a name.
  errno = 0;
  std::optional<std::vector<std::string>> read = ReadTextLines(*found);
  if (!read)
    throw UnusableDropFile("The drop file " + shown + " cannot be read: " +
                           (errno ? std::strerror(errno) : "it is not a plain text file"));
  std::vector<std::string>& lines = *read;
  const std::optional<DropFileKind> kind = DropFileKindOf(lines);
  if (!kind)
    throw UnusableDropFile("The drop file " + shown +
                           " is none of the three kinds the door reads: DOOR.SYS (COMn: on its first line), "
                           "DOOR32.SYS (comm type and handle on its first two lines) or DORINFOn.DEF (COMn on "
                           "its fourth line).");
  const size_t needed = *kind == DropFileKind::kDoor32    ? kDoor32Lines
                        : *kind == DropFileKind::kDoorSys ? kDoorSysLines
                                                          : kDropFileLines;
  if (lines.size() < needed)
    throw UnusableDropFile("The drop file " + shown + " (" + DropFileKindName(*kind) + ") has " +
                           std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines") +
                           "; the door reads its lines 1 to " + std::to_string(needed) + ".");
  DropFile d = *kind == DropFileKind::kDoor32    ? Door32(lines)
               : *kind == DropFileKind::kDoorSys ? DoorSys(lines)
                                                 : Dorinfo(lines, path);
  d.Path = shown;
  // What the BBS wrote is shown on screens, and the caller's names are
  // stored in the alias file, the player record and the newspaper.
  d.BbsName = WithoutControlBytes(d.BbsName);
  d.SysopFirst = WithoutControlBytes(d.SysopFirst);
  d.SysopLast = WithoutControlBytes(d.SysopLast);
  const std::string first = StorableName(d.FirstName);
  const std::string last = StorableName(d.LastName);
  d.NameFiltered = first != d.FirstName || last != d.LastName;
  d.FirstName = first;
  d.LastName = last;
  return d;
}

std::optional<DropFileKind> DropFileKindOf(const std::vector<std::string>& lines) {
  auto line = [&](size_t n) { return n <= lines.size() ? Trimmed(lines[n - 1]) : std::string(); };
  if (IsComPort(line(1), true)) return DropFileKind::kDoorSys;
  const std::string comm = line(1);
  if (comm.size() == 1 && comm[0] >= '0' && comm[0] <= '9' && LineHandleNumber(line(2)) >= 0 && lines.size() >= 9)
    return DropFileKind::kDoor32;
  if (IsComPort(line(4), false)) return DropFileKind::kDorinfo;
  return std::nullopt;
}

const char* DropFileKindName(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::kDoorSys: return "DOOR.SYS";
    case DropFileKind::kDoor32: return "DOOR32.SYS";
    case DropFileKind::kDorinfo: break;
  }
  return "DORINFO1.DEF";
}

int LineHandleNumber(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  size_t end = text.find_last_not_of(' ');
  if (start == std::string_view::npos) return -1;
  text = text.substr(start, end - start + 1);
  if (text.size() > 9) return -1;
  int fd = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    fd = fd * 10 + (c - '0');
  }
  return fd;
}

int GraphicsValue(std::string_view text) { return NumericValue(text) == 0 ? 0 : 1; }

int PortNumber(std::string_view port_line) {
  if (port_line.empty()) return 0;
  char last = port_line.back();
  return last >= '0' && last <= '9' ? last - '0' : 0;
}

double ComputeEndTime(double whole_seconds_now, std::string_view minutes_text) {
  double end = whole_seconds_now + NumericValue(minutes_text) * 60 - 3;
  if (end - whole_seconds_now > kMaxCallSeconds) end = whole_seconds_now + kMaxCallSeconds;
  if (!std::isfinite(end)) end = whole_seconds_now - 3;  // minus infinity minutes: no time at all
  return end;
}

std::string PortSettingsText(std::string_view port_line, int rate, std::string_view line_settings) {
  std::string settings = UpperCased(std::string(line_settings));
  std::string parity = settings.find('N') != std::string::npos ? ",N" : settings.find('E') != std::string::npos ? ",E" : ",O";
  std::string data = settings.find('8') != std::string::npos ? ",8,1" : ",7,1";
  return std::string(port_line) + ":" + std::to_string(rate) + parity + data + ",CS65535,DS,CD";
}

}  // namespace kt
