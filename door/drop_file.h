#pragma once
// The BBS's drop file DORINFO1.DEF and what start-up derives from it: the
// port number, the call's end time and the port settings text.

#include <string>
#include <string_view>

namespace kt {

struct DropFile {
  std::string BbsName;       // line 1
  std::string SysopFirst;    // line 2
  std::string SysopLast;     // line 3
  std::string Port;          // line 4, e.g. "COM1"
  std::string LineSettings;  // line 5, e.g. "2400 BAUD,N,8,1"
  std::string FirstName;     // line 7
  std::string LastName;      // line 8
  std::string Graphics;      // line 10
  std::string MinutesLeft;   // line 12
};

// The drop file's path: the first word of the command line ("" when none).
std::string DropFilePath(std::string_view command_line);

// Reads the 12 lines (CR LF or LF). Throws GameError 53 when the file does
// not exist, 62 when it has fewer than 12 lines, 75 when it cannot be read.
DropFile ReadDropFile(const std::string& path);

// The port number: the numeric value of the last character of line 4.
int PortNumber(std::string_view port_line);

// The moment the call ends: now + minutes x 60 - 3, at most three hours from now.
double ComputeEndTime(double whole_seconds_now, std::string_view minutes_text);

// "COM1:2400,N,8,1,CS65535,DS,CD" from line 4, the rate and line 5.
std::string PortSettingsText(std::string_view port_line, int rate, std::string_view line_settings);

}  // namespace kt
