/*
 * Keeps a single process-wide retry rule, which each scope sets and then restores for nested
 * scopes. Only EIO or ETIMEDOUT from the generic or system category ever reaches that rule.
 */
#include "gamedata/device_retry.h"

#include <cerrno>

namespace kt {

namespace {
DeviceRetryRule active_rule = nullptr;
}  // namespace

ScopedDeviceRetryRule::ScopedDeviceRetryRule(DeviceRetryRule rule) : previous_(active_rule) { active_rule = rule; }

ScopedDeviceRetryRule::~ScopedDeviceRetryRule() { active_rule = previous_; }

bool RetriesDeviceError(const std::system_error& error, int attempt) {
  if (active_rule == nullptr) return false;
  // Values from other categories are not errno codes, so they never retry.
  if (error.code().category() != std::generic_category() && error.code().category() != std::system_category())
    return false;
  const int code = error.code().value();
  return (code == EIO || code == ETIMEDOUT) && active_rule(code, attempt);
}

}  // namespace kt
