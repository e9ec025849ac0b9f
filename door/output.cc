/*
 * Writes every text to the local console and, in a remote call, to the caller's line. Plain text
 * goes through SendLine and PrintText; lines that take part in paging go through Emit. Emit takes
 * one key of type-ahead, sets the colour, writes s.EmitText and calls CountLine, which shows the
 * more-prompt by calling Emit again with StayOnLine set. Session fields such as Fore, Back,
 * Bright, Blink, StayOnLine and EmitText carry the arguments between these calls.
 */
#include "door/output.h"

#include <algorithm>
#include <string>

#include "door/input.h"
#include "door/session.h"
#include "door/signals.h"
#include "door/status.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"

namespace kt {

namespace {

// The more-prompt comes after this many lines on the caller's screen.
constexpr int kPageLines = 23;

// Lines between two more-prompts: the caller's, or in a local call the rows
// above the console's status row but the one the prompt itself takes.
int PageLines(Session& s) {
  if (s.Remote() || !s.console.HasScreen()) return kPageLines;
  // Example: a 25-row console pages every 23 lines; fewer than three rows still gives 1.
  return std::max(1, s.console.Rows() - 2);
}

void LocalEnabledWrite(Session& s, std::string_view text, bool line_end) {
  // Text reaches the local screen only with LocalEcho on or LocalMode 1.
  if (s.LocalEcho == 0 && s.LocalMode != 1) return;
  s.console.Write(text);
  if (line_end) s.console.NewLine();
}

}  // namespace

void WriteLocal(Session& s, std::string_view text) { s.console.Write(text); }

void LocalLine(Session& s, std::string_view text) {
  s.console.Write(text);
  s.console.NewLine();
}

void StopNotice(Session& s, std::string_view text) {
  if (s.console.HasScreen()) {
    LocalLine(s, text);
  } else if (s.line.IsOpen()) {
    // Without a local screen the notice goes to the caller, with a CR LF line end.
    s.line.Write(std::string(text) + "\r\n");
  }
}

void WriteRemote(Session& s, std::string_view bytes) {
  if (s.Remote()) s.line.Write(bytes);
}

void Beep(Session& s) {
  if (s.Remote()) WriteRemote(s, std::string(1, kBell));
  else s.console.Beep();
}

void SetColour(Session& s) {
  // Text in the same colour as its background is replaced by 3 on 0.
  if (s.Fore == s.Back) {
    s.Fore = 3;
    s.Back = 0;
  }
  // On the local screen, Bright adds 8 and Blink adds 16 to the converted fore colour.
  int local_fore = PcToAnsi(s.Fore) + (s.Bright ? 8 : 0) + (s.Blink ? 16 : 0);
  s.console.SetColour(local_fore, PcToAnsi(s.Back));
  if (s.Remote()) {
    // The code starts with 0, so each sequence resets the attributes left by the one before.
    std::string code = "\033[0;3" + std::to_string(s.Fore) + ";4" + std::to_string(s.Back);
    if (s.Blink) code += ";5";
    if (s.Bright) code += ";1";
    code += "m";
    // Resetting LastColourSent to {0, 0} forces the next plain colour out too, because Fore and
    // Back are never left equal; that plain code clears bright and blink.
    if (s.Bright || s.Blink) {
      s.line.Write(code);
      s.LastColourSent = {0, 0};
    } else if (s.Fore != s.LastColourSent.fore || s.Back != s.LastColourSent.back) {
      s.line.Write(code);
      s.LastColourSent = {s.Fore, s.Back};
    }
  }
  s.Bright = 0;
  s.Blink = 0;
}

void SendLine(Session& s, std::string_view text) {
  if (s.AnsiUser) SetColour(s);
  LocalEnabledWrite(s, text, true);
  WriteRemote(s, std::string(text) + "\r\n");
  s.OpenLine.clear();
}

void PrintText(Session& s, std::string_view text) {
  if (s.AnsiUser) SetColour(s);
  LocalEnabledWrite(s, text, false);
  WriteRemote(s, text);
  s.OpenLine += text;
}

void PrintField(Session& s, int width, std::string_view text) { PrintText(s, PadField(width, text)); }

void PrintRight(Session& s, int width, std::string_view text) { PrintText(s, RightField(width, text)); }

void PrintCentred(Session& s, std::string_view text) {
  if (text.empty() || text.size() > 78) {
    SendLine(s, text);
    return;
  }
  // Example: 11 characters leave 33.5 blanks, rounded to 34; 13 leave 32.5, rounded to 32.
  auto blanks = RoundHalfEven((78.0 - static_cast<double>(text.size())) / 2.0);
  SendLine(s, std::string(static_cast<size_t>(blanks), ' ') + std::string(text));
}

void PrintBlank(Session& s) { SendLine(s, ""); }

void Emit(Session& s) {
  CheckCarrier(s);
  // One key of type-ahead: kept for the next question, or acted on.
  int key = TakeAnyKey(s);
  // Carriage return and printable keys are stacked for the next question; other keys are dropped.
  if (key == kCtrlX) {
    s.CommandStack.clear();
    s.StopFlag = "Q";
  } else if (key == kCtrlR) {
    QueueSavedCommand(s);
  } else if (key == kCarriageReturn || (key >= ' ' && key < kDelete)) {
    s.CommandStack += static_cast<char>(key);
  }
  if (s.AnsiUser) SetColour(s);
  s.console.Write(s.EmitText);
  WriteRemote(s, s.EmitText);
  CheckCarrier(s);
  s.OpenLine += s.EmitText;
  if (s.StayOnLine == 0) {
    WriteRemote(s, "\n\r");
    s.console.NewLine();
    s.OpenLine.clear();
  }
  // The local colour goes back to 7 on 0 after each emitted text.
  s.console.SetColour(7, 0);
  CountLine(s);
  s.StayOnLine = 0;
}

void PrintLine(Session& s, std::string_view text) {
  s.EmitText = std::string(text);
  s.StayOnLine = 0;
  Emit(s);
}

void PrintLineAfterBlank(Session& s, std::string_view text) {
  PrintBlank(s);
  PrintLine(s, text);
}

void Alert(Session& s, std::string_view text) {
  PrintBlank(s);
  s.Bright = 1;
  s.Blink = 1;
  // Stacked commands are cleared so none of them runs past the warning.
  s.CommandStack.clear();
  PrintLine(s, text);
}

void Prompt(Session& s, std::string_view text) {
  s.EmitText = std::string(text);
  WarnTimeLeft(s);
  s.StayOnLine = 1;
  Emit(s);
}

void CountLine(Session& s) {
  s.LineCount += 1;
  if (TakeWindowChange()) FollowScreenSize(s);  // during long output too
  // The prompt's own Emit comes back here with StayOnLine set and returns at once, so the prompt
  // never pages again.
  if (s.StayOnLine != 0 || s.LineCount < PageLines(s) || s.NonStop == 1) return;
  int fore = s.Fore;
  s.LineCount = 0;
  s.Fore = 3;
  s.Bright = 1;
  s.EmitText = "[ENTER] for more, [E] to end, or [NS] for Non-stop ";
  s.StayOnLine = 1;
  Emit(s);
  ReadKeys(s);
  // Besides "NS", any answer containing E becomes "Q", the same stop flag Ctrl-X sets.
  s.StopFlag = UpperCased(s.LineBuffer);
  if (s.StopFlag == "NS") {
    s.NonStop = 1;
    s.EmitText = "Ctrl-X to Stop";
    s.StayOnLine = 0;
    Emit(s);
  }
  if (s.StopFlag.find('E') != std::string::npos) s.StopFlag = "Q";
  // Only Fore is restored after the prompt's own colour.
  s.Fore = fore;
}

}  // namespace kt
