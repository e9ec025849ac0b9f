#pragma once
// How long a test waits for a program's output or its end before it fails.
// Long enough for a busy machine (every core taken by other work); it costs
// time only when the test fails anyway.

namespace kt::testing {

constexpr int kPatienceMs = 60000;

}  // namespace kt::testing
