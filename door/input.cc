#include "door/input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "door/end_call.h"
#include "door/output.h"
#include "door/session.h"
#include "door/signals.h"
#include "door/status.h"
#include "door/sysop_keys.h"
#include "gamedata/data_file.h"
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
  if (s.Remote()) {
    int c = s.line.TakeChar();
    if (c >= 0) return c;
  }
  for (;;) {
    int key = s.console.TakeKey();
    if (key == kNoKey) return -1;
    if (IsFunctionKey(key)) {
      HandleSysopKey(s, key);
      continue;
    }
    return key;
  }
}

bool AnyKeyWaiting(Session& s) {
  ServiceSysopKeys(s);
  if (s.console.KeyWaiting()) return true;
  return s.Remote() && s.line.CharWaiting();
}

void AtKeyWait(Session&) { DataFile::KeyWaitCheckpoint(); }

namespace {

// While this node waits for the action lock: it ends on a signal or when
// its own caller hangs up.
bool CallerStillThere(Session& s) {
  if (CurrentSignal() != PendingSignal::kNone) return false;
  if (s.Remote()) {
    pollfd p = {s.line.PollFd(), POLLRDHUP, 0};
    if (p.fd < 0) return false;
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP))) {
      s.line.DropCarrier();
      return false;
    }
  } else if (s.LocalMode == 1 && s.console.KeyboardClosed()) {
    return false;
  }
  return true;
}

// The action lock let go: what this call sent goes out now, with no other
// node waiting on this caller's line.
void LeaveAction(Session& s) {
  if (s.before_wait && !s.InSysopKey) s.before_wait();
  if (s.locks) s.locks->ReleaseAction();
  ++s.ActionBreaks;
  if (s.Remote()) s.line.Flush();
  if (s.while_unlocked && !s.InSysopKey) s.while_unlocked();
}

// The action lock taken again; the call ends (as on a hang-up) when a
// signal or the caller's hang-up comes first.
void ResumeAction(Session& s, bool give_way) {
  // A node waiting for it goes first: none is passed over for long.
  if (s.locks && !s.locks->TakeAction([&s] { return CallerStillThere(s); }, give_way)) {
    CheckCarrier(s);
    throw EndCall(EndReason::kCarrierLost);
  }
}

}  // namespace

void LetOthersIn(Session& s) { OutsideTheActionLock(s, nullptr); }

void OutsideTheActionLock(Session& s, const std::function<void()>& work) {
  LeaveAction(s);
  if (work) work();
  ResumeAction(s, true);
  CheckCarrier(s);
  if (s.on_resume && !s.InSysopKey) s.on_resume();
}

void WaitForInput(Session& s, double until, bool line_input) {
  if (s.console.KeyWaiting()) return;
  if (line_input && s.Remote() && s.line.CharWaiting()) return;
  CheckCarrier(s);
  pollfd fds[3];
  int count = 0;
  int line_index = -1, keyboard_index = -1;
  if (s.Remote() && s.line.PollFd() >= 0) {
    line_index = count;
    fds[count++] = {s.line.PollFd(), static_cast<short>(line_input ? POLLIN : 0), 0};
  }
  if (s.console.PollFd() >= 0) {
    keyboard_index = count;
    fds[count++] = {s.console.PollFd(), POLLIN, 0};
  }
  if (s.wake_fd >= 0) fds[count++] = {s.wake_fd, POLLIN, 0};
  double remaining = until - s.clock.SecondsSinceMidnight();
  int timeout_ms = remaining >= 1.0 ? 1000 : remaining <= 0 ? 0 : static_cast<int>(std::ceil(remaining * 1000));
  // A lone ESC becomes a key when its time is up.
  if (const int escape_ms = s.Remote() ? s.line.EscapeWaitMs() : -1; escape_ms >= 0)
    timeout_ms = std::min(timeout_ms, escape_ms);
  // No node waits on this one while its caller thinks.
  LeaveAction(s);
  int ready = ::poll(fds, static_cast<nfds_t>(count), timeout_ms);
  ResumeAction(s, true);
  if (ready > 0) {
    if (line_index >= 0 && fds[line_index].revents) {
      if (line_input) s.line.Fill();
      else if (fds[line_index].revents & (POLLHUP | POLLERR | POLLNVAL)) s.line.DropCarrier();
    }
    if (keyboard_index >= 0 && fds[keyboard_index].revents) s.console.Fill();
  }
  if (TakeWindowChange()) FollowScreenSize(s);
  CheckCarrier(s);
  if (s.on_resume && !s.InSysopKey) s.on_resume();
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
  long long breaks = s.ActionBreaks;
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
    // Keys typed ahead hold no other node off: between two of them the lock goes.
    // (With no node waiting for it, there is no one to let in.)
    if (s.ActionBreaks == breaks && s.locks && s.locks->OthersWaiting()) LetOthersIn(s);
    breaks = s.ActionBreaks;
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
