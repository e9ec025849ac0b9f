#pragma once
// The sysop's console of the initialisation programs: plain text in 14-column
// print zones. Only on a terminal is the cursor moved (the overwritten
// progress line, the port table on the bottom line); on a pipe or file each
// such move becomes a plain line end.

#include <ostream>
#include <string>
#include <string_view>

namespace kt {

class PlainConsole {
 public:
  PlainConsole(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}

  bool IsTerminal() const { return terminal_; }
  int Column() const { return column_; }

  void Print(std::string_view text);
  void Line(std::string_view text = {});
  // Ends the current line unless the cursor is already at its start.
  void EndLine();
  // Moves to the start of the next print zone; past the last one, to a new line.
  void NextZone();
  // Writes the text over the current line from its first column.
  void Overwrite(std::string_view text);
  // Moves to the first column of the bottom screen line (line 25).
  void ToBottomLine();
  // Blanks the bottom screen line.
  void ClearBottomLine();
  void Bell();

 private:
  std::ostream& out_;
  const bool terminal_;
  int column_ = 0;
};

// A number printed by itself: its number text and one trailing blank.
std::string NumberAlone(double value);

constexpr int kPrintZoneWidth = 14;
constexpr int kScreenWidth = 80;
constexpr int kBottomScreenLine = 25;

}  // namespace kt
