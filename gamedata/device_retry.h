#pragma once
// A read or write that fails with a device error (EIO, ETIMEDOUT) is tried
// again where it failed, as the error trap that is active decides; nothing
// done before it in the same command is done twice. Without an active rule
// (the batch programs) the error goes through at once.

#include <system_error>

namespace kt {

// True when the failing operation is to be tried again; `attempt` counts
// the earlier retries of the same operation.
using DeviceRetryRule = bool (*)(int error, int attempt);

// Makes `rule` the active one for this object's lifetime (the trap's reach),
// then restores the rule that was active before.
class ScopedDeviceRetryRule {
 public:
  explicit ScopedDeviceRetryRule(DeviceRetryRule rule);
  ~ScopedDeviceRetryRule();
  ScopedDeviceRetryRule(const ScopedDeviceRetryRule&) = delete;
  ScopedDeviceRetryRule& operator=(const ScopedDeviceRetryRule&) = delete;

 private:
  DeviceRetryRule previous_;
};

// Whether the active rule retries `error` (a std::system_error) at `attempt`.
bool RetriesDeviceError(const std::system_error& error, int attempt);

// Runs one read or write, repeating it as long as the active rule retries its error.
template <typename Operation>
auto RetryDeviceOperation(Operation&& operation) -> decltype(operation()) {
  for (int attempt = 0;; ++attempt) {
    try {
      return operation();
    } catch (const std::system_error& e) {
      if (!RetriesDeviceError(e, attempt)) throw;
    }
  }
}

}  // namespace kt
