#pragma once
// The two error traps. Errors carry the classic error numbers; a failing
// step is either retried, abandoned for the sector display (Arrive), or the
// call ends with the trap's messages (and, for the main trap, a line in
// ERRORS.DOR).

#include <exception>
#include <functional>
#include <source_location>
#include <stdexcept>
#include <string>

#include "gamedata/file_names.h"

namespace kt {

struct Session;

// Error numbers the traps tell apart.
namespace error_number {
constexpr int kIllegalFunctionCall = 5;
constexpr int kOverflow = 6;
constexpr int kOutOfMemory = 7;
constexpr int kTypeMismatch = 13;
constexpr int kStringTooLong = 15;
constexpr int kDeviceTimeout = 24;
constexpr int kInternalError = 51;
constexpr int kFileNotFound = 53;
constexpr int kDeviceIoError = 57;
constexpr int kInputPastEnd = 62;
constexpr int kBadFileName = 64;
constexpr int kPathFileAccessError = 75;
}  // namespace error_number

// An error with its number and the code location where it was raised (a
// source line of ours by default).
class GameError : public std::runtime_error {
 public:
  GameError(int number, std::string what = "", std::source_location where = std::source_location::current());
  GameError(int number, int location, std::string what = "");
  int number() const { return number_; }
  int location() const { return location_; }

 private:
  int number_;
  int location_;
};

// The error number and location of any exception: GameError as it is;
// std::system_error by its errno (ENOENT 53, EIO 57, ENAMETOOLONG/EINVAL 64,
// access and anything else 75); MbfRangeError 6; std::out_of_range 5;
// std::length_error 15; std::bad_alloc 7; others 51. `location` is used for
// errors that carry none.
GameError ToGameError(std::exception_ptr error, int location);

enum class TrapAction {
  kRetry,   // run the failing step again
  kArrive,  // abandon the command and show the sector again
};

// Device errors are retried at most this many times, then treated as any other error.
constexpr int kMaxRetries = 3;

// The first rule of each trap: whether a read or write that failed with
// error `number` is tried again, `attempt` counting its earlier retries.
// The runners below make their trap's rule the active one while their step
// runs, so the failing operation itself is retried (gamedata/device_retry.h).
bool MainTrapRetries(int number, int attempt);
bool ProcedureTrapRetries(int number, int attempt);

// The main trap's entry line on the local screen, shown for every error it
// does not retry (a display file that cannot be opened included).
void ShowMainTrapEntry(Session& s, const GameError& error);

// The main program's trap. `attempt` counts earlier retries of the same
// step. Returns kRetry or kArrive; every other outcome ends the call
// (throws EndCall) after its messages.
TrapAction TrapMainError(Session& s, const GameError& error, int attempt);

// Runs `step` under the main trap: a failing read or write inside it is
// retried where it failed; returns kArrive when the step was abandoned;
// EndCall passes through untouched.
enum class StepResult { kDone, kArrive };
StepResult RunUnderMainTrap(Session& s, const std::function<void()>& step);

// The procedures' trap: what was being done when the error came.
enum class TrappedOperation {
  kStarMap,        // memory for the star map
  kOpenDataFile,   // opening ktdata.dat
  kScoreboard,     // the scoreboard file
  kAliasFile,      // the alias file ktname.dat
  kOther,
};

// The procedures' trap: returns (kRetry) only for a device timeout; every
// other error ends the call (throws EndCall) after its messages. `s` may
// have no line or console yet (start-up).
TrapAction TrapProcedureError(Session& s, const GameError& error, TrappedOperation operation);

// Runs `step` under the procedures' trap: a read or write that times out
// is retried where it failed; any other error but EndCall goes to the trap.
void RunUnderProcedureTrap(Session& s, TrappedOperation operation, const std::function<void()>& step);

}  // namespace kt
