#pragma once
// Shared by the fuzz harnesses: a private scratch folder for the files a
// parser reads, and a quiet call session whose line and keyboard hold the
// fuzzer's bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/session.h"
#include "gamedata/clock.h"

namespace kt::fuzz {

// The fuzzer's bytes as text.
inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Makes a fresh temporary folder the current one (once per process) and
// writes `contents` to `name` there, replacing the previous input.
void WriteScratchFile(const std::string& name, std::string_view contents);

// A call whose screen and line output go to /dev/null. Remote: the caller's
// line is a pipe holding `line_keys` and then its end; the local keyboard is
// a pipe holding `keyboard_keys` and then its end.
class QuietCall {
 public:
  QuietCall(bool remote, std::string_view line_keys = "", std::string_view keyboard_keys = "");
  ~QuietCall();
  QuietCall(const QuietCall&) = delete;
  QuietCall& operator=(const QuietCall&) = delete;

  FixedClock clock{Date{1991, 8, 9}, 36000};
  ScriptedRandom random;
  Session s{clock, random};

 private:
  int fds_[3] = {-1, -1, -1};
};

}  // namespace kt::fuzz
