/*
 * Acts on the sysop's function keys during a wait for the caller. HandleSysopKey dispatches F4,
 * F5, F8, F9 and F10 to local helpers and marks a key's action as running, so keys pressed inside
 * a chat or the time question are read as input rather than starting another action. ReadLocalLine
 * reads the sysop's answers from the local keyboard only. Chat mixes keys from both sides and
 * restores the caller's remaining time afterwards. F5 leaves by throwing EndCall rather than
 * returning.
 */
#include "door/sysop_keys.h"

#include <cmath>
#include <string>

#include "door/action_scope.h"
#include "door/drop_file.h"
#include "door/end_call.h"
#include "door/input.h"
#include "door/key_decoder.h"
#include "door/output.h"
#include "door/session.h"
#include "door/status.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"

namespace kt {

namespace {

constexpr int kMaxSysopMinutes = 90;
constexpr int kChatGraceSeconds = 240;

// A function key's action is running (a chat, the time question): keys
// pressed meanwhile are its own input, never a second function key's action.
bool g_key_running = false;

// A line typed on the local keyboard, echoed on the local screen only.
std::string ReadLocalLine(Session& s) {
  std::string answer;
  for (;;) {
    CheckCarrier(s);
    int key = s.console.TakeKey();
    if (key == kNoKey) {
      // With no keyboard left to wait on, the answer so far is returned, so the question cannot
      // wait forever.
      if (!s.console.HasKeyboard()) return answer;
      WaitOutsideAction(s, s.clock.SecondsSinceMidnight() + 1, false);
      continue;
    }
    if (key == kCarriageReturn) {
      s.console.NewLine();
      return answer;
    }
    if (key == kBackspace || key == kDelete) {
      if (!answer.empty()) {
        answer.pop_back();
        s.console.Erase();
      }
      continue;
    }
    // Only printable ASCII is kept; other control codes and function keys are dropped.
    if (key >= ' ' && key < kDelete) {
      answer += static_cast<char>(key);
      s.console.Write(std::string(1, static_cast<char>(key)));
    }
  }
}

void ToggleLocalSound(Session& s) {
  // Flags use 0 for off and -1 for on; in a local call the remote sound follows the local one.
  s.LocalSound = s.LocalSound ? 0 : -1;
  if (s.LocalMode == 1) s.RemoteSound = s.LocalSound;
  LocalLine(s, "");
  LocalLine(s, std::string("Sound ") + (s.LocalSound ? "ON" : "OFF"));
}

void ChangeTime(Session& s) {
  LocalLine(s, "");
  // Minutes are floored, so 150 seconds left is offered as 2.
  double minutes_left = std::floor((s.EndTime - s.Now()) / 60);
  WriteLocal(s, "SysOp, how many minutes till user is forced off [" + NumberText(minutes_left) + " ] ");
  std::string answer = ReadLocalLine(s);
  // An empty answer, just Enter, keeps the current end time.
  if (!answer.empty()) {
    double minutes = NumericValue(answer);
    // Capped at 90 minutes: an answer of 200 becomes 90.
    if (minutes > kMaxSysopMinutes) minutes = kMaxSysopMinutes;
    s.EndTime = s.Now() + minutes * 60;
  }
  Emit(s);
}

void Snoop(Session& s) {
  if (s.LocalMode == 1) return;
  s.LocalEcho = s.LocalEcho ? 0 : -1;
  if (s.LocalEcho) {
    s.console.ShowCursor();
    DrawStatusLine(s);
    // "SNOOP ON" goes on the row just above the status row.
    s.console.MoveTo(s.console.StatusRow() - 1, 1);
    s.console.Write("SNOOP ON");
    s.console.NewLine();
  } else {
    s.console.HideCursor();
    s.console.Clear();
  }
}

}  // namespace

void HandleSysopKey(Session& s, int key) {
  OutsideActionOnly("a sysop key acted on");
  // A key pressed while another key's action runs is ignored here.
  if (g_key_running) return;
  // Its lines ask for no more-prompt: a key's action never waits for the caller.
  struct Running {
    Session& s;
    // Initialised before the constructor body sets NonStop to 1, so it holds the caller's own
    // setting. The destructor restores it and clears the flag even when an action leaves by an
    // exception, as F5 does.
    int non_stop = s.NonStop;
    explicit Running(Session& session) : s(session) {
      g_key_running = true;
      s.NonStop = 1;
    }
    ~Running() {
      g_key_running = false;
      s.NonStop = non_stop;
    }
  } running(s);
  switch (key) {
    case kKeyF4: ToggleLocalSound(s); break;
    case kKeyF5: throw EndCall(EndReason::kSysopExit);
    case kKeyF8: ChangeTime(s); break;
    case kKeyF9: Snoop(s); break;
    case kKeyF10: Chat(s); break;
    default: break;
  }
}

void Chat(Session& s) {
  // Time left is saved before chatting and EndTime is rebuilt from it after ESC, so the chat's
  // length is not charged.
  double time_left = s.EndTime - s.Now();
  s.StayOnLine = 0;
  s.console.SetColour(14 + 16, 0);
  LocalLine(s, "");
  LocalLine(s, "");
  LocalLine(s, s.SysopFirst + " - Hit ESC to exit chat mode");
  s.console.SetColour(7, 0);
  PrintBlank(s);
  PrintBlank(s);
  s.Fore = 2;
  s.Bright = 1;
  PrintLine(s, "Hi " + s.FirstName + "!  This is " + s.SysopFirst + ",");
  PrintBlank(s);
  for (;;) {
    CheckCarrier(s);
    int key = s.console.TakeKey();
    // Only ESC on the local keyboard ends the chat; an ESC from the caller is a control code and
    // is dropped below.
    if (key == kEsc) break;
    if (key != kNoKey) {
      // Local keys print in colour 6 and the caller's in colour 3, so each side can be told apart.
      s.Fore = 6;
    } else if (s.Remote()) {
      key = s.line.TakeChar();
      if (key >= 0) s.Fore = 3;
    }
    if (key < 0) {
      if (!s.console.HasKeyboard() && !s.Remote()) break;  // nobody left to chat with
      WaitOutsideAction(s, s.clock.SecondsSinceMidnight() + 1);
      continue;
    }
    if (key == kCarriageReturn) {
      SendLine(s, "");
    } else if (key == kBackspace || key == kDelete) {
      s.console.Erase();
      WriteRemote(s, "\b \b");
    } else if (key >= ' ' && key < kDelete) {
      // Other control codes (and the sysop's other function keys) are not shown:
      // the caller cannot send control sequences to the sysop's screen.
      s.Bright = 1;
      PrintText(s, std::string(1, static_cast<char>(key)));
      // Wraps past column 79, or at a space past column 70, so words are less often split.
      if (s.console.Column() > 79 || (key == ' ' && s.console.Column() > 70)) SendLine(s, "");
    }
  }
  s.EndTime = s.Now() + time_left;
  s.InactivityDeadline = s.Now() + kChatGraceSeconds;
  PrintLineAfterBlank(s, "Chat mode terminated");
  s.LineBuffer.clear();
  // Any partial line typed before the chat is dropped, and a single carriage return is stacked as
  // the next input.
  s.CommandStack = std::string(1, kCarriageReturn);
}

}  // namespace kt
