#include "door/text_display.h"

#include <utility>

#include "door/error_trap.h"
#include "door/output.h"
#include "door/session.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {
constexpr char kEndOfFileMark = 26;  // Ctrl-Z ends a DOS text file
}

std::optional<std::vector<std::string>> ReadDisplayLines(const std::string& name) {
  std::optional<std::string> read = ReadTextFileBytes(name);
  if (!read) return std::nullopt;
  std::string text = std::move(*read);
  if (size_t mark = text.find(kEndOfFileMark); mark != std::string::npos) text.resize(mark);
  return SplitTextLines(text);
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
