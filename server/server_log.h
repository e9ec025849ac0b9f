#pragma once
// ktserver.log in the game folder: one line for every call, its end and
// every refusal, with the date, the time and the caller's address.

#include <string>

namespace kt {

constexpr const char* kServerLogName = "ktserver.log";

// Appends "mm-dd-yyyy hh:mm:ss ADDRESS TEXT" (control bytes left out). A log
// that cannot be written is told on standard error; the server goes on.
void LogServer(const std::string& address, const std::string& text);

// Text from a connection, fit for the log: control bytes left out, at most 64 bytes.
std::string LoggedText(const std::string& text);

}  // namespace kt
