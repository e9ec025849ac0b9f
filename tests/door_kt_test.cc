// The kt program end to end, run as a BBS runs a door: on a pseudo-terminal
// and on a socket.

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "tests/patience.h"
#include "tests/pty_child.h"
#include "tests/temp_dir.h"

namespace kt::testing {
namespace {

std::string DropFile(const std::string& port, const std::string& graphics, const std::string& end = "\n") {
  const std::string lines[] = {"Test BBS", "Sy", "Op", port, "38400 BAUD,N,8,1", "0", "JOHN", "smith",
                               "Town", graphics, "10", "60"};
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

void WriteSettings() {
  ConfigRecord c;
  c.StartYear = 91;
  c.TurnsPerDay = 500;
  c.LastPlayerRec = 3;
  c.LastSectorRec = 13;
  c.LocalEcho = 0;
  c.XannorHQ = 5;
  Record r;
  EncodeConfig(c, r);
  DataFile f;
  f.Open(kDataFileName);
  f.WriteRecord(1, r);
}

class KtTest : public ::testing::TestWithParam<LineKindForTest> {
 protected:
  KtTest() { WriteSettings(); }
  std::unique_ptr<ChildProcess> Start(std::vector<std::string> args) {
    args.insert(args.begin(), KT_BINARY);
    return std::make_unique<ChildProcess>(GetParam(), args, dir_.path().string());
  }
  // Runs kt to its end; the output it sent.
  std::string RunToEnd(std::vector<std::string> args) {
    auto kt = Start(std::move(args));
    kt->ReadToEnd(testing::kPatienceMs);
    auto status = kt->WaitExit(testing::kPatienceMs);
    EXPECT_TRUE(status.has_value()) << "kt still running";
    if (status) {
      EXPECT_TRUE(WIFEXITED(*status)) << *status;
    }
    return kt->output();
  }
  // Runs kt until the login greets the caller, then hangs up; the output it sent.
  std::string RunToLogin(std::vector<std::string> args) {
    auto kt = Start(std::move(args));
    EXPECT_TRUE(kt->ReadUntil("Welcome John!", testing::kPatienceMs)) << kt->output();
    kt->CloseLine();
    EXPECT_TRUE(kt->WaitExit(testing::kPatienceMs).has_value()) << "kt still running";
    return kt->output();
  }
  // kt is in the lockout's ten-second pause: ending before the pause is over
  // shows it did not wait for it. The deadline cannot be longer than the
  // pause, but is still many times what ending takes on a busy machine.
  void ExpectEndsBeforeThePauseIsOver(ChildProcess& kt) {
    constexpr int kBeforeThePauseEndsMs = 8000;
    auto start = std::chrono::steady_clock::now();
    auto status = kt.WaitExit(kBeforeThePauseEndsMs);
    ASSERT_TRUE(status.has_value()) << "kt waited for the pause";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kBeforeThePauseEndsMs));
    EXPECT_TRUE(ProcessGone(kt.pid()));
  }

  ScopedTempDir dir_;
};

TEST_P(KtTest, StartUpRefusalsPrintTheirTextAndEnd) {
  struct Case {
    std::string port;  // "" for no drop file
    std::string graphics;
    std::vector<std::string> args;
    std::vector<std::string> texts;
  } cases[] = {
      {"COM1", "0", {}, {"Command line missing! Aborting!", "BBS usage: KT.EXE C:\\BBS\\DORINFO1.DEF"}},
      {"COM3", "0", {"DORINFO1.DEF"}, {"\aERROR! ONLY COM PORTS 1 AND 2 SUPPORTED!"}},
      {"", "0", {"DORINFO1.DEF"}, {"Error with DORINFO file!", "DORINFO not found!"}},
      {"COM1", "1", {"DORINFO1.DEF"}, {"Please Create KTOPEN.ANS for ANSI graphics users!"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_.path() / "DORINFO1.DEF");
    if (!c.port.empty()) dir_.Write("DORINFO1.DEF", DropFile(c.port, c.graphics));
    std::string out = RunToEnd(c.args);
    for (const std::string& text : c.texts) EXPECT_NE(out.find(text), std::string::npos) << text << " in: " << out;
    EXPECT_EQ(out.find("Initializing..."), std::string::npos);
  }
}

TEST_P(KtTest, MissingOpeningTextIsReportedAndTheCallGoesOn) {
  dir_.Write("DORINFO1.DEF", DropFile("COM1", "0", "\r\n"));
  std::string out = RunToLogin({"DORINFO1.DEF", "second", "word"});
  EXPECT_NE(out.find("*** GAME FILE [KTOPEN.Asc] NOT FOUND! ***"), std::string::npos) << out;
  EXPECT_NE(out.find("Initializing..."), std::string::npos) << out;
  EXPECT_EQ(dir_.Slurp("ktmesg.dat"), "*** GAME FILE [KTOPEN.Asc] NOT FOUND! ***\r\n");
}

TEST_P(KtTest, AnsiCallerSeesTheOpeningScreens) {
  dir_.Write("DORINFO1.DEF", DropFile("COM2", "1"));
  dir_.Write("KTOPEN.ANS", "\x1b[2JKorvex art\r\n");
  dir_.Write("KTOPEN.ASC", "Plain welcome\r\n");
  auto kt = Start({dir_.path().string() + "/DORINFO1.DEF"});
  ASSERT_TRUE(kt->ReadUntil("Korvex art", testing::kPatienceMs)) << kt->output();
  kt->Write("x");  // a key ends the opening screen's pause
  ASSERT_TRUE(kt->ReadUntil("Welcome John!", testing::kPatienceMs)) << kt->output();
  kt->CloseLine();
  ASSERT_TRUE(kt->WaitExit(testing::kPatienceMs).has_value());
  EXPECT_NE(kt->output().find("Plain welcome"), std::string::npos) << kt->output();
  EXPECT_NE(kt->output().find("Initializing..."), std::string::npos);
}

TEST_P(KtTest, LockedOutCallerIsRefusedAndHangingUpEndsKtAtOnce) {
  dir_.Write("DORINFO1.DEF", DropFile("COM1", "0"));
  dir_.Write("lockout.dat", "JOHN SMITH\r\n");
  auto kt = Start({"DORINFO1.DEF"});
  ASSERT_TRUE(kt->ReadUntil("Please contact your sysop Sy Op.", testing::kPatienceMs)) << kt->output();
  EXPECT_NE(kt->output().find("\aYOUR ACCESS TO THIS GAME HAS BEEN REVOKED!\a"), std::string::npos);
  kt->CloseLine();  // kt is in its ten-second pause
  ExpectEndsBeforeThePauseIsOver(*kt);
}

TEST_P(KtTest, HangUpSignalEndsKtAtOnce) {
  dir_.Write("DORINFO1.DEF", DropFile("COM1", "0"));
  dir_.Write("lockout.dat", "John Smith\n");
  auto kt = Start({"DORINFO1.DEF"});
  ASSERT_TRUE(kt->ReadUntil("Please contact your sysop", testing::kPatienceMs)) << kt->output();
  ::kill(kt->pid(), SIGHUP);
  ExpectEndsBeforeThePauseIsOver(*kt);
}

TEST_P(KtTest, TerminateSignalEndsTheCallInOrder) {
  dir_.Write("DORINFO1.DEF", DropFile("COM1", "0"));
  dir_.Write("lockout.dat", "John Smith\n");
  auto kt = Start({"DORINFO1.DEF"});
  ASSERT_TRUE(kt->ReadUntil("Please contact your sysop", testing::kPatienceMs)) << kt->output();
  if (GetParam() == LineKindForTest::kPty) {
    termios raw;
    ASSERT_EQ(::tcgetattr(kt->fd(), &raw), 0);
    EXPECT_FALSE(raw.c_lflag & ICANON);  // the line is in raw mode during the call
  }
  ::kill(kt->pid(), SIGTERM);
  ExpectEndsBeforeThePauseIsOver(*kt);
  if (GetParam() == LineKindForTest::kPty) {
    termios after;
    ASSERT_EQ(::tcgetattr(kt->fd(), &after), 0);
    EXPECT_TRUE(after.c_lflag & ICANON);  // and put back as it was found
    EXPECT_TRUE(after.c_lflag & ECHO);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, KtTest, ::testing::Values(LineKindForTest::kPty, LineKindForTest::kSocket),
                         [](const auto& info) { return info.param == LineKindForTest::kPty ? "Pty" : "Socket"; });

TEST(KtLocalCallTest, LocalCallUsesTheConsoleWithItsStatusLine) {
  ScopedTempDir dir;
  WriteSettings();
  dir.Write("DORINFO1.DEF", DropFile("COM0", "0"));
  ChildProcess kt(LineKindForTest::kPty, {KT_BINARY, "DORINFO1.DEF"}, dir.path().string());
  ASSERT_TRUE(kt.ReadUntil("Welcome John!", testing::kPatienceMs)) << kt.output();
  kt.CloseLine();  // the console goes away
  ASSERT_TRUE(kt.WaitExit(testing::kPatienceMs).has_value());
  EXPECT_NE(kt.output().find("\x1b[25;1H\x1b[0;1;36;44mJohn Smith"), std::string::npos) << kt.output();
  EXPECT_NE(kt.output().find("Initializing..."), std::string::npos);
}

}  // namespace
}  // namespace kt::testing
