/*
 * Converts any exception into a GameError with a classic error number, then lets one of two traps
 * decide whether to retry, abandon the command, or end the call. While its step runs, each runner
 * installs a device-retry rule, so a failing read or write is retried where it failed and only
 * errors that outlast those retries reach a trap. EndCall is rethrown by both runners without
 * being converted. The main trap abandons the command for arithmetic and string errors and ends
 * the call for the rest, writing an error-log line for untrapped numbers. The procedures' trap
 * ends the call after an operation-specific notice or newspaper lines.
 */
#include "door/error_trap.h"

#include <cerrno>
#include <new>
#include <string>
#include <system_error>

#include "door/end_call.h"
#include "door/output.h"
#include "door/session.h"
#include "gamedata/device_retry.h"
#include "gamedata/clock.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"

namespace kt {

// The defaulted source_location is taken at the construction site, so a GameError thrown without
// an explicit location records that line.
GameError::GameError(int number, std::string what, std::source_location where)
    : GameError(number, static_cast<int>(where.line()), std::move(what)) {}

// An empty message is replaced by the number, e.g. GameError(53, 0) reads "error 53".
GameError::GameError(int number, int location, std::string what)
    : std::runtime_error(what.empty() ? "error " + std::to_string(number) : what), number_(number), location_(location) {}

namespace {

// Codes from other categories are not errno values, so they all count as a path/file access error.
int SystemErrorNumber(const std::system_error& e) {
  if (e.code().category() != std::generic_category() && e.code().category() != std::system_category())
    return error_number::kPathFileAccessError;
  switch (e.code().value()) {
    case ENOENT: return error_number::kFileNotFound;
    case EIO: return error_number::kDeviceIoError;
    case ETIMEDOUT: return error_number::kDeviceTimeout;
    case ENAMETOOLONG:
    case EINVAL: return error_number::kBadFileName;
    default: return error_number::kPathFileAccessError;
  }
}

// The error number of a failing read or write's errno.
int DeviceErrorNumber(int error) {
  return error == ETIMEDOUT ? error_number::kDeviceTimeout : error_number::kDeviceIoError;
}

// A line in the newspaper from inside a trap: a failure here changes nothing.
void NewsFromTrap(const std::string& line) {
  try {
    AppendNews(line);
  } catch (const std::exception&) {
  }
}

}  // namespace

// Handlers are tried in order, so the specific types must stay above std::exception. A GameError
// keeps its own location, and every other exception gets `location`.
GameError ToGameError(std::exception_ptr error, int location) {
  try {
    std::rethrow_exception(error);
  } catch (const GameError& e) {
    return e;
  } catch (const MbfRangeError& e) {
    return GameError(error_number::kOverflow, location, e.what());
  } catch (const std::system_error& e) {
    return GameError(SystemErrorNumber(e), location, e.what());
  } catch (const std::out_of_range& e) {
    return GameError(error_number::kIllegalFunctionCall, location, e.what());
  } catch (const std::length_error& e) {
    return GameError(error_number::kStringTooLong, location, e.what());
  } catch (const std::bad_alloc& e) {
    return GameError(error_number::kOutOfMemory, location, e.what());
  } catch (const std::exception& e) {
    return GameError(error_number::kInternalError, location, e.what());
  } catch (...) {
    return GameError(error_number::kInternalError, location, "unknown error");
  }
}

void ShowMainTrapEntry(Session& s, const GameError& error) {
  LocalLine(s, "KT DEBUG Error Trap Entry ERL= " + NumberText(error.location()) + "  ERR= " + NumberText(error.number()));
}

bool MainTrapRetries(int number, int attempt) {
  using namespace error_number;
  // With kMaxRetries at 3, attempts 0, 1 and 2 retry, and the fourth failure reaches the trap.
  return (number == kDeviceIoError || number == kDeviceTimeout) && attempt < kMaxRetries;
}

bool ProcedureTrapRetries(int number, int attempt) {
  // Only timeouts are retried here, so an I/O error goes straight to the trap.
  return number == error_number::kDeviceTimeout && attempt < kMaxRetries;
}

TrapAction TrapMainError(Session& s, const GameError& error, int attempt) {
  using namespace error_number;
  const int number = error.number();
  // A retried error shows nothing, so the entry line appears only for errors the trap acts on.
  if (MainTrapRetries(number, attempt)) return TrapAction::kRetry;
  ShowMainTrapEntry(s, error);
  switch (number) {
    case kIllegalFunctionCall:
    case kOverflow:
    case kTypeMismatch:
    // These keep the call alive: the runner reports kArrive and the caller sees the sector again.
    case kStringTooLong: return TrapAction::kArrive;
    case kPathFileAccessError:
      PrintLine(s, "FILE ACCESS ERROR - STOPPING");
      throw EndCall(EndReason::kError);
    default: break;
  }
  // Any number not handled above is untrapped. The line goes to the caller first, then to the
  // error log.
  std::string line = "KTMerg2 1.15 Untrapped Error ERL=" + NumberText(error.location()) + " ERR=" + NumberText(number) +
                     " Date >" + DateText(s.clock.Today()) + " " + TimeText(s.clock.SecondsSinceMidnight());
  PrintLine(s, line);
  try {
    AppendLine(kErrorLogName, line);
  } catch (const std::exception&) {
    // The log cannot be written either; the call ends all the same.
  }
  throw EndCall(EndReason::kError);
}

StepResult RunUnderMainTrap(Session& s, const std::function<void()>& step) {
  // A device error is retried by the read or write that failed, never by
  // running the whole step again: what the step did before it stays done once.
  ScopedDeviceRetryRule rule(
      [](int error, int attempt) { return MainTrapRetries(DeviceErrorNumber(error), attempt); });
  try {
    step();
    return StepResult::kDone;
  } catch (const EndCall&) {
    throw;
  } catch (...) {
    // This __LINE__ is the runner's own line and is used only for exceptions that are not already
    // a GameError.
    GameError error = ToGameError(std::current_exception(), __LINE__);
    // A device error that reaches the trap has used up its retries.
    if (TrapMainError(s, error, kMaxRetries) == TrapAction::kArrive) return StepResult::kArrive;
    throw EndCall(EndReason::kError);  // not reached: the trap retries nothing here
  }
}

TrapAction TrapProcedureError(Session& s, const GameError& error, TrappedOperation operation) {
  using namespace error_number;
  const int number = error.number();
  // Returns before any message is shown. RunUnderProcedureTrap renumbers timeouts first, so it
  // never takes this branch.
  if (number == kDeviceTimeout) return TrapAction::kRetry;
  LocalLine(s, "KT-SUB DEBUG Error Trap Entry ERL= " + NumberText(error.location()) + " ERR=" + NumberText(number));
  switch (operation) {
    case TrappedOperation::kStarMap: {
      const std::string text = " *** Not Enough System Memory for Autopilot Function! ***";
      SendLine(s, text);
      NewsFromTrap(text);
      break;
    }
    case TrappedOperation::kOpenDataFile: StopNotice(s, "Error opening ktDATA.DAT"); break;
    case TrappedOperation::kScoreboard: StopNotice(s, "Error with Player Rankings filespec"); break;
    case TrappedOperation::kAliasFile: StopNotice(s, "Error with KTNAME.DAT file!"); break;
    case TrappedOperation::kOther:
      NewsFromTrap("Untrapped KT-SUB Error> " + NumberText(number) + " Line> " + NumberText(error.location()));
      NewsFromTrap("Please record error and circumstances. Also, if the error");
      NewsFromTrap("is Severe, Please inform Brelmont!");
      break;
  }
  // Every operation ends the call here, kStarMap included, even though its message speaks of
  // memory.
  throw EndCall(EndReason::kError);
}

void RunUnderProcedureTrap(Session& s, TrappedOperation operation, const std::function<void()>& step) {
  ScopedDeviceRetryRule rule(
      [](int error, int attempt) { return ProcedureTrapRetries(DeviceErrorNumber(error), attempt); });
  try {
    step();
  } catch (const EndCall&) {
    throw;
  } catch (...) {
    GameError error = ToGameError(std::current_exception(), __LINE__);
    // A timeout that reaches the trap has used up its retries at the failing operation.
    if (error.number() == error_number::kDeviceTimeout)
      error = GameError(error_number::kInternalError, error.location(), error.what());
    // Because the error is never a timeout here, the trap always throws, so a failed step never
    // returns normally.
    TrapProcedureError(s, error, operation);
  }
}

}  // namespace kt
