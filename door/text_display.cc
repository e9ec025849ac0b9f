#include "door/text_display.h"

#include <fstream>
#include <sstream>

#include "door/error_trap.h"
#include "door/output.h"
#include "door/session.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {
constexpr char kEndOfFileMark = 26;  // Ctrl-Z ends a DOS text file
}

std::optional<std::vector<std::string>> ReadDisplayLines(const std::string& name) {
  auto path = FindFileIgnoringCase(name);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream contents;
  contents << in.rdbuf();
  std::string text = contents.str();
  if (size_t mark = text.find(kEndOfFileMark); mark != std::string::npos) text.resize(mark);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

void ShowTextFile(Session& s, const std::string& name) {
  s.StopFlag.clear();
  PrintLineAfterBlank(s, "Cntl-X to Stop");
  PrintBlank(s);
  s.LineCount = 0;
  auto lines = ReadDisplayLines(name);
  if (!lines) {
    // The failed open passes through the main error trap, which notes it on
    // the local screen before the not-found message.
    const int number = FindFileIgnoringCase(name) ? error_number::kPathFileAccessError : error_number::kFileNotFound;
    ShowMainTrapEntry(s, GameError(number, "cannot open " + name));
    std::string missing = "*** GAME FILE [" + name + "] NOT FOUND! ***";
    PrintLineAfterBlank(s, missing);
    AppendNews(missing);
    return;
  }
  for (const std::string& line : *lines) {
    if (s.StopFlag == "Q") break;
    PrintLine(s, line);
  }
  s.LineCount = 0;
  PrintBlank(s);
}

}  // namespace kt
