/*
 * Keeps one process-wide hook, empty until set, which BeforeFileWrite runs when present.
 */
#include "gamedata/write_hook.h"

#include <utility>

namespace kt {

namespace {
std::function<void()>& Hook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void SetBeforeWriteHook(std::function<void()> hook) { Hook() = std::move(hook); }

void BeforeFileWrite() {
  if (Hook()) Hook()();
}

}  // namespace kt
