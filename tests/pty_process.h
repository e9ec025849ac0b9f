#pragma once
// A real program run under a pseudo-terminal, driven like a person at the
// keyboard: send keys, wait for texts, collect the screen output.

#include <string>
#include <vector>

#include "tests/patience.h"

namespace kt::testing {

class PtyProcess {
 public:
  // Starts `argv` in directory `dir` on a new pseudo-terminal of 80 x 25.
  PtyProcess(const std::vector<std::string>& argv, const std::string& dir);
  ~PtyProcess();  // kills the process if it still runs

  void Send(const std::string& keys);
  // Waits until `text` has been output since the last Expect (or start);
  // false after `timeout_ms`.
  bool Expect(const std::string& text, int timeout_ms = kPatienceMs);
  // Waits for the process to end; its exit status, or -1 after the timeout.
  int Wait(int timeout_ms = kPatienceMs);
  // The process has ended (its status is then what Wait returns).
  bool Ended() { return Wait(1) >= 0; }
  // The program's process id (for signals).
  int pid() const { return pid_; }
  // Everything output so far.
  const std::string& Output() const { return output_; }

 private:
  void ReadSome(int timeout_ms);
  int pid_ = -1;
  int master_ = -1;
  std::string output_;
  size_t expect_from_ = 0;
  int status_ = -1;
};

}  // namespace kt::testing
