#include "door/drop_file.h"

#include <cerrno>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "door/error_trap.h"
#include "door/text_display.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"

namespace kt {

namespace {
constexpr int kDropFileLines = 12;
constexpr double kMaxCallSeconds = 10800;  // three hours
}  // namespace

std::string DropFilePath(std::string_view command_line) {
  size_t start = command_line.find_first_not_of(' ');
  if (start == std::string_view::npos) return "";
  command_line.remove_prefix(start);
  return std::string(command_line.substr(0, command_line.find(' ')));
}

DropFile ReadDropFile(const std::string& path) {
  auto found = FindFileIgnoringCase(path);
  if (!found) throw GameError(error_number::kFileNotFound, "drop file not found: " + path);
  std::ifstream in(*found, std::ios::binary);
  if (!in) throw GameError(error_number::kPathFileAccessError, "drop file unreadable: " + path);
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < kDropFileLines && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < kDropFileLines) throw GameError(error_number::kInputPastEnd, "drop file too short: " + path);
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
  return d;
}

int PortNumber(std::string_view port_line) {
  if (port_line.empty()) return 0;
  char last = port_line.back();
  return last >= '0' && last <= '9' ? last - '0' : 0;
}

double ComputeEndTime(double whole_seconds_now, std::string_view minutes_text) {
  double end = whole_seconds_now + NumericValue(minutes_text) * 60 - 3;
  if (end - whole_seconds_now > kMaxCallSeconds) end = whole_seconds_now + kMaxCallSeconds;
  return end;
}

std::string PortSettingsText(std::string_view port_line, int rate, std::string_view line_settings) {
  std::string settings = UpperCased(std::string(line_settings));
  std::string parity = settings.find('N') != std::string::npos ? ",N" : settings.find('E') != std::string::npos ? ",E" : ",O";
  std::string data = settings.find('8') != std::string::npos ? ",8,1" : ",7,1";
  return std::string(port_line) + ":" + std::to_string(rate) + parity + data + ",CS65535,DS,CD";
}

}  // namespace kt
