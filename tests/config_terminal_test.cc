/*
 * Runs the KTCONFIG program in a forked child on a pseudo terminal and drives it by writing keys
 * to the master side. It checks what the program prints, when it switches the terminal between
 * single-key input and line input, and that it leaves line mode behind on a normal exit and on
 * SIGTERM. ReadUntil collects output in seen_ and moves consumed_ past each match. LineMode reads
 * the slave's termios, which the child changes. Wait drains output while waiting for the child to
 * exit.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "tests/config_editor_game.h"
#include "tests/patience.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::milliseconds(testing::kPatienceMs);

// KTCONFIG on a pseudo terminal, as a sysop runs it.
class EditorOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteEditorTestGame();
    ASSERT_EQ(0, openpty(&master_, &slave_, nullptr, nullptr, nullptr));
    child_ = fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      // The child becomes a session leader so TIOCSCTTY can make the slave its controlling
      // terminal, then points stdin, stdout and stderr at it.
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0), dup2(slave_, 1), dup2(slave_, 2);
      close(master_);
      execl(KTCONFIG_PATH, "KTCONFIG", static_cast<char*>(nullptr));
      // Reached only when execl fails; exit code 127 marks the failed start.
      _exit(127);
    }
  }

  void TearDown() override {
    // WNOHANG gives 0 only while the child still runs; a child already reaped by Wait has child_
    // at -1 and is skipped.
    if (child_ > 0 && waitpid(child_, nullptr, WNOHANG) == 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
    close(slave_);
  }

  // Reads the terminal until `text` has appeared (after what was read before).
  bool ReadUntil(const std::string& text) {
    const auto deadline = Clock::now() + kPatience;
    // The search starts at consumed_, so text matched by an earlier call cannot satisfy this one:
    // a second ReadUntil("Command: ") needs a fresh prompt.
    while (seen_.find(text, consumed_) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      pollfd p{master_, POLLIN, 0};
      // The 100 ms poll keeps the deadline checked even when the child prints nothing.
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t got = read(master_, buf, sizeof buf);
      // End of file or a read error ends the wait as a failure.
      if (got <= 0) return false;
      seen_.append(buf, static_cast<size_t>(got));
    }
    consumed_ = seen_.find(text, consumed_) + text.size();
    return true;
  }

  bool LineMode() {
    termios t;
    tcgetattr(slave_, &t);
    // Line mode means canonical input with echo; clearing either flag counts as single-key mode.
    return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
  }

  // Waits until the editor has switched the terminal to single keys (or back).
  bool WaitForLineMode(bool wanted) {
    const auto deadline = Clock::now() + kPatience;
    // Polled because the child changes the mode on its own schedule, possibly after its prompt is
    // already printed.
    while (LineMode() != wanted) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  void Type(const std::string& keys) { ASSERT_EQ(static_cast<ssize_t>(keys.size()), write(master_, keys.data(), keys.size())); }

  // The child's exit status, or -1 when it did not end in time.
  int Wait() {
    const auto deadline = Clock::now() + kPatience;
    int status = 0;
    while (waitpid(child_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) return -1;
      char buf[4096];
      pollfd p{master_, POLLIN, 0};
      // Output is read and discarded so a child still printing is not blocked by a full terminal
      // buffer before it can exit.
      if (poll(&p, 1, 20) > 0 && read(master_, buf, sizeof buf) > 0) continue;
    }
    // Marks the child as reaped so TearDown neither kills nor waits for it again.
    child_ = -1;
    return status;
  }

  testing::ScopedTempDir dir_;
  int master_ = -1, slave_ = -1;
  pid_t child_ = -1;
  std::string seen_;
  size_t consumed_ = 0;
};

TEST_F(EditorOnTerminal, TakesSingleKeysAndLinesAndRestoresTheTerminal) {
  ASSERT_TRUE(ReadUntil("Command: "));
  ASSERT_TRUE(WaitForLineMode(false)) << "menu keys are read one at a time without echo";
  Type("j");
  ASSERT_TRUE(ReadUntil("J\r\n\r\n"));
  ASSERT_TRUE(ReadUntil("Command: "));
  ASSERT_TRUE(WaitForLineMode(false));
  Type("b");
  ASSERT_TRUE(ReadUntil("Turns allowed per day? (100 - 1000) "));
  ASSERT_TRUE(WaitForLineMode(true)) << "values are typed as lines";
  // The carriage return ends the line as Enter would; 150 lies inside the prompt's range of 100 to
  // 1000.
  Type("150\r");
  ASSERT_TRUE(ReadUntil("Command: "));
  ASSERT_TRUE(WaitForLineMode(false));
  Type("x");
  ASSERT_TRUE(ReadUntil("-=* End of Run *=-"));
  const int status = Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_TRUE(LineMode()) << "the terminal is back in line mode";
  EXPECT_NE(std::string::npos, seen_.find("\x1b[2J")) << "the menu clears the screen";

  DataFile file = OpenDataFile();
  EXPECT_EQ(0, file.GetNumber(1, config_field::kLocalEcho));
  EXPECT_EQ(150, file.GetNumber(1, config_field::kTurnsPerDay));
}

TEST_F(EditorOnTerminal, TerminationWhileWaitingForAKeyRestoresTheTerminal) {
  ASSERT_TRUE(ReadUntil("Command: "));
  ASSERT_TRUE(WaitForLineMode(false));
  // The signal arrives while the editor waits for a single key. The test expects death by that
  // signal, yet the terminal must be back in line mode.
  kill(child_, SIGTERM);
  const int status = Wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(SIGTERM, WTERMSIG(status));
  EXPECT_TRUE(LineMode());
}

}  // namespace
}  // namespace kt
