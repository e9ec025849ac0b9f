/*
 * Appends a line to the server log with the date, time and address before the text. When the
 * append throws, the line goes to standard error instead.
 */
#include "server/server_log.h"

#include <exception>
#include <iostream>

#include "gamedata/clock.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {
constexpr size_t kMaxLoggedText = 64;
}

void LogServer(const std::string& address, const std::string& text) {
  SystemClock clock;
  const std::string line =
      DateText(clock.Today()) + " " + TimeText(clock.SecondsSinceMidnight()) + " " + address + " " + text;
  try {
    AppendLine(kServerLogName, WithoutControlBytes(line));
  } catch (const std::exception& e) {
    std::cerr << "KTSERVER: " << kServerLogName << " cannot be written (" << e.what() << "): " << line << "\n";
  }
}

// Control bytes are dropped before the cut, so they do not use up any of the 64 bytes kept.
std::string LoggedText(const std::string& text) { return WithoutControlBytes(text).substr(0, kMaxLoggedText); }

}  // namespace kt
