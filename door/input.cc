#include "door/input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "door/action_scope.h"
#include "door/end_call.h"
#include "door/output.h"
#include "door/session.h"
#include "door/signals.h"
#include "door/status.h"
#include "door/sysop_keys.h"
#include "gamedata/action_checks.h"
#include "gamedata/text.h"

namespace kt {

namespace {

// A deadline set before midnight, seen after it: moved back one day.
void FollowMidnight(const Session& s, double& deadline) {
  if (deadline - s.clock.SecondsSinceMidnight() > 70000) deadline -= 86400;
}

// When ReadKeys must look again at the clocks: the next status-clock second,
// or just past a deadline.
double NextWake(Session& s) {
  double wake = s.NextClockUpdate;
  if (s.Remote()) wake = std::min(wake, s.InactivityDeadline + 0.01);
  return std::min(wake, s.EndTime + 0.01);
}

}  // namespace

void CheckCarrier(Session& s) {
  PendingSignal signal = CurrentSignal();
  if (signal == PendingSignal::kTerminate) throw EndCall(EndReason::kTerminated);
  if (signal == PendingSignal::kHangUp) {
    if (!s.Remote()) throw EndCall(EndReason::kHangUp);
    s.line.DropCarrier();
  }
  if (s.Remote()) {
    if (!s.line.CarrierPresent()) {
      if (s.LocalEcho) LocalLine(s, "(**CARRIER DROPPED**) Returning to bbs!");
      throw EndCall(EndReason::kCarrierLost);
    }
  } else if (s.LocalMode == 1 && s.console.KeyboardClosed()) {
    throw EndCall(EndReason::kHangUp);  // the console of a local call went away
  }
}

void ServiceSysopKeys(Session& s) {
  while (s.console.KeyWaiting() && IsFunctionKey(s.console.PeekKey())) HandleSysopKey(s, s.console.TakeKey());
}

int TakeAnyKey(Session& s) {
  // While the line's output waits at its cap, the caller's keys wait too.
  if (s.Remote() && !s.line.Backlogged()) {
    int c = s.line.TakeChar();
    if (c >= 0) return c;
  }
  // The sysop's function keys are acted on at the next wait, outside the action.
  if (IsFunctionKey(s.console.PeekKey())) return -1;
  return s.console.TakeKey();
}

bool AnyKeyWaiting(Session& s) {
  if (s.console.KeyWaiting() && !IsFunctionKey(s.console.PeekKey())) return true;
  return s.Remote() && !s.line.Backlogged() && s.line.CharWaiting();
}

void AtKeyWait(Session&) { KeyWaitCheckpoint(); }

void WaitOutsideAction(Session& s, double until, bool line_input) {
  OutsideActionOnly("a wait for the caller or the console");
  pollfd fds[5];
  int count = 0;
  int line_index = -1, output_index = -1, keyboard_index = -1, screen_index = -1;
  // No key is read while the line's output waits at its cap: the line first takes it.
  const bool keys = line_input && !s.line.Backlogged();
  if (s.Remote() && s.line.PollFd() >= 0) {
    line_index = count;
    fds[count++] = {s.line.PollFd(), static_cast<short>(keys ? POLLIN : 0), 0};
  }
  if (s.Remote() && s.line.OutputPollFd() >= 0) {
    output_index = count;
    fds[count++] = {s.line.OutputPollFd(), POLLOUT, 0};
  }
  if (s.console.PollFd() >= 0) {
    keyboard_index = count;
    fds[count++] = {s.console.PollFd(), POLLIN, 0};
  }
  if (s.console.ScreenPollFd() >= 0) {
    screen_index = count;
    fds[count++] = {s.console.ScreenPollFd(), POLLOUT, 0};
  }
  if (s.wake_fd >= 0) fds[count++] = {s.wake_fd, POLLIN, 0};
  double remaining = until - s.clock.SecondsSinceMidnight();
  int timeout_ms = remaining >= 1.0 ? 1000 : remaining <= 0 ? 0 : static_cast<int>(std::ceil(remaining * 1000));
  // A lone ESC becomes a key when its time is up.
  if (const int escape_ms = s.Remote() ? s.line.EscapeWaitMs() : -1; escape_ms >= 0)
    timeout_ms = std::min(timeout_ms, escape_ms);
  int ready = ::poll(fds, static_cast<nfds_t>(count), timeout_ms);
  if (ready > 0) {
    if (line_index >= 0 && fds[line_index].revents) {
      if (keys) s.line.Fill();
      else if (fds[line_index].revents & (POLLHUP | POLLERR | POLLNVAL)) s.line.DropCarrier();
    }
    if (output_index >= 0 && fds[output_index].revents) s.line.Send();
    if (keyboard_index >= 0 && fds[keyboard_index].revents) s.console.Fill();
    if (screen_index >= 0 && fds[screen_index].revents) s.console.Send();
  }
  // A line that takes nothing of what waits for it has hung up.
  if (s.Remote()) s.line.Stalled();
}

namespace {

// A key the wait would return at once: the console's (not a sysop's
// function key) or, with `line_input`, the caller's.
bool KeyReady(Session& s, bool line_input) {
  if (s.console.KeyWaiting() && !IsFunctionKey(s.console.PeekKey())) return true;
  return line_input && s.Remote() && !s.line.Backlogged() && s.line.CharWaiting();
}

}  // namespace

void WaitForInput(Session& s, double until, bool line_input) {
  if (KeyReady(s, line_input)) return;
  CheckCarrier(s);
  // No node waits on this one while its caller thinks.
  EndAction(s);
  ServiceSysopKeys(s);
  // Looking for the sysop's keys reads what was typed ahead meanwhile: a
  // key already read is not waited for.
  if (!KeyReady(s, line_input)) WaitOutsideAction(s, until, line_input);
  BeginAction(s);
  if (TakeWindowChange()) FollowScreenSize(s);
  CheckCarrier(s);
}

namespace {

// Lines that cannot wait for the next prompt: shown at once, then the
// question and what the caller has typed of his answer, again.
void ShowAnnouncements(Session& s, const std::string& question) {
  const std::vector<std::string> lines = std::move(s.Announcements);
  s.Announcements.clear();
  const int fore = s.Fore;
  PrintBlank(s);
  for (const std::string& line : lines) {
    s.Fore = 6;
    s.Bright = 1;
    SendLine(s, line);
  }
  s.Fore = fore;
  PrintText(s, question + s.LineBuffer);
}

}  // namespace

void SplitCommands(Session& s) {
  if (!s.LineBuffer.empty() && s.LineBuffer.back() == '/') {
    s.LineBuffer.pop_back();
    s.SavedCommand = s.LineBuffer;
    PrintLineAfterBlank(s, "Command Saved -+- Ctrl-R to Re-use.");
  }
  size_t p = s.LineBuffer.find(';');
  if (p == std::string::npos) return;
  s.CommandStack += s.LineBuffer.substr(p + 1);
  s.LineBuffer.resize(p);
  std::replace(s.CommandStack.begin(), s.CommandStack.end(), ';', kCarriageReturn);
  s.CommandStack += kCarriageReturn;
  s.StayOnLine = 0;
}

void QueueSavedCommand(Session& s) {
  s.CommandStack += s.SavedCommand;
  std::replace(s.CommandStack.begin(), s.CommandStack.end(), ';', kCarriageReturn);
  s.CommandStack += kCarriageReturn;
}

void ReadKeys(Session& s) {
  AtKeyWait(s);
  s.NonStop = 0;
  s.LineBuffer.clear();
  s.StopFlag.clear();
  s.LineCount = 0;
  s.InactivityDeadline = s.Now() + kInactivitySeconds;
  const std::string question = s.OpenLine;
  for (;;) {
    if (!s.Announcements.empty()) ShowAnnouncements(s, question);
    FollowMidnight(s, s.InactivityDeadline);
    if (s.Remote() && s.clock.SecondsSinceMidnight() > s.InactivityDeadline) {
      PrintLineAfterBlank(s, std::string("USER FELL ASLEEP!") + kBell);
      throw EndCall(EndReason::kInactivity);
    }
    CheckCarrier(s);
    ShowTimeLeft(s);
    if (s.clock.SecondsSinceMidnight() > s.EndTime) {
      PrintLineAfterBlank(s, "\a\a\aTIME LIMIT EXCEEDED!\a\a\a");
      throw EndCall(EndReason::kTimeLimit);
    }
    int key;
    if (!s.CommandStack.empty()) {
      key = static_cast<unsigned char>(s.CommandStack.front());
      s.CommandStack.erase(0, 1);
    } else {
      // Keys typed ahead hold no other node off for long.
      LetOthersIn(s);
      key = TakeAnyKey(s);
      if (key == kCtrlR) {
        s.LineBuffer = s.SavedCommand;
        s.EmitText = s.SavedCommand;
        s.StayOnLine = 1;
        Emit(s);
        key = kCarriageReturn;
      }
    }
    if (key < 0) {
      // A sysop key may have stacked keys meanwhile; otherwise wait.
      if (s.CommandStack.empty()) WaitForInput(s, NextWake(s));
      continue;
    }
    if (key == kCarriageReturn) {
      s.StayOnLine = 0;
      PrintBlank(s);
      SplitCommands(s);
      return;
    }
    // DEL is the Backspace key of today's terminals and telnet clients.
    if ((key == kBackspace || key == kDelete) && !s.LineBuffer.empty()) {
      s.LineBuffer.pop_back();
      if (s.LocalEcho) s.console.Erase();
      WriteRemote(s, "\b \b");
      continue;
    }
    if (key < ' ' || key >= kDelete) continue;
    std::string typed(1, static_cast<char>(key));
    if (s.LocalEcho || s.LocalMode != 0) s.console.Write(typed);
    WriteRemote(s, typed);
    s.LineBuffer += typed;
    s.EmitText = typed;
    s.StayOnLine = 1;
    CheckCarrier(s);
  }
}

std::string ReadLine(Session& s) {
  ReadKeys(s);
  return s.LineBuffer;
}

std::string ReadLineUpper(Session& s) { return UpperCased(ReadLine(s)); }

std::string ReadNumberText(Session& s) {
  std::string text = ReadLineUpper(s);
  if (text.find('E') != std::string::npos) text.clear();
  return text;
}

std::string AskYesNo(Session& s, std::string_view question) {
  for (;;) {
    PrintText(s, question);
    std::string answer = ReadLineUpper(s).substr(0, 1);
    if (answer.empty() || answer == "Y" || answer == "N") return answer;
    s.Bright = 1;
    s.CommandStack.clear();
  }
}

void Pause(Session& s, double seconds) {
  AtKeyWait(s);
  double until = s.clock.SecondsSinceMidnight() + seconds;
  for (;;) {
    CheckCarrier(s);
    if (AnyKeyWaiting(s)) return;
    double now = s.clock.SecondsSinceMidnight();
    if (until - now > seconds + 1) until -= 86400;  // the clock passed midnight
    if (now >= until) return;
    WaitForInput(s, until);
  }
}

}  // namespace kt
