#pragma once
// The sysop's function keys on the local keyboard: F4 local sound, F5
// immediate exit, F8 change of the caller's time, F9 snoop, F10 chat. Each
// runs at a wait for the caller, outside any action (door/action_scope.h),
// and the wait then carries on.

namespace kt {

struct Session;

// Acts on one function key (other keys are ignored).
void HandleSysopKey(Session& s, int key);

// Chat with the caller until the sysop presses ESC; chat time is not charged.
void Chat(Session& s);

}  // namespace kt
