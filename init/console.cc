/*
 * Writes plain text to an output stream while counting the cursor column, so that print zones and
 * line ends can be placed. Cursor-moving ANSI sequences are sent only when the stream is a
 * terminal; otherwise each such move becomes a plain line end.
 */
#include "init/console.h"

#include <string>

#include "gamedata/text.h"

namespace kt {

namespace {
const char* const kToBottomLine = "\x1b[25;1H";
const char* const kEraseToLineEnd = "\x1b[K";
}  // namespace

std::string NumberAlone(double value) { return NumberText(value) + " "; }

void PlainConsole::Print(std::string_view text) {
  out_ << text;
  column_ += static_cast<int>(text.size());
}

void PlainConsole::Line(std::string_view text) {
  out_ << text << '\n';
  column_ = 0;
  // A terminal shows each line as it comes; a pipe or file takes them in
  // blocks (a question flushes what came before it).
  if (terminal_) out_.flush();
}

void PlainConsole::EndLine() {
  if (column_ > 0) Line();
}

void PlainConsole::NextZone() {
  // Zones start every 14 columns, and the next one is taken even from a zone start. Column 20 goes
  // to 28 with 8 blanks. Column 56 gives 70, which leaves no full zone before 80, so a new line
  // begins.
  const int next = (column_ / kPrintZoneWidth + 1) * kPrintZoneWidth;
  if (next + kPrintZoneWidth > kScreenWidth) {
    Line();
    return;
  }
  out_ << std::string(next - column_, ' ');
  column_ = next;
}

void PlainConsole::Overwrite(std::string_view text) {
  if (terminal_) {
    out_ << '\r';
    column_ = 0;
    Print(text);
    // Erases whatever a longer earlier text left on the line.
    out_ << kEraseToLineEnd;
    out_.flush();
  } else {
    EndLine();
    Print(text);
  }
}

void PlainConsole::ToBottomLine() {
  if (terminal_) {
    out_ << kToBottomLine;
    column_ = 0;
  } else {
    EndLine();
  }
}

void PlainConsole::ClearBottomLine() {
  if (!terminal_) return;
  out_ << kToBottomLine;
  column_ = 0;
  Print(std::string(kScreenWidth - 1, ' '));
  out_.flush();
}

void PlainConsole::Bell() {
  out_ << '\a';
  out_.flush();
}

}  // namespace kt
