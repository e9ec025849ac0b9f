// The kt program end to end, run as a BBS runs a door: on a pseudo-terminal,
// a socket pair and a TCP connection (with a scripted telnet client), and on
// the handle a DOOR32.SYS names.

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/game_lock.h"
#include "tests/patience.h"
#include "tests/pty_child.h"
#include "tests/fixture_universe.h"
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
  c.LocalEcho = 0;
  c.XannorHQ = 5;
  testing::WriteGameFile(c);
}

class KtTest : public ::testing::TestWithParam<LineKindForTest> {
 protected:
  KtTest() { WriteSettings(); }
  std::unique_ptr<ChildProcess> Start(std::vector<std::string> args) {
    args.insert(args.begin(), KT_BINARY);
    return std::make_unique<ChildProcess>(GetParam(), args, dir_.path().string());
  }
  // Runs kt to its end; the output it sent. `exit_status` gets its exit status.
  std::string RunToEnd(std::vector<std::string> args, int* exit_status = nullptr) {
    auto kt = Start(std::move(args));
    kt->ReadToEnd(testing::kPatienceMs);
    auto status = kt->WaitExit(testing::kPatienceMs);
    EXPECT_TRUE(status.has_value()) << "kt still running";
    if (status) {
      EXPECT_TRUE(WIFEXITED(*status)) << *status;
      if (exit_status) *exit_status = WEXITSTATUS(*status);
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
  // True once kt has put its line in raw mode. A Ctrl-C written to a
  // pseudo-terminal while it still has ISIG on is a SIGINT to whatever is in
  // the foreground at that moment (kt before its main has run), which no
  // program can prevent; the other lines never make signals.
  bool LineIsRaw(ChildProcess& kt) {
    if (GetParam() != LineKindForTest::kPty) return true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing::kPatienceMs);
    termios settings{};
    while (std::chrono::steady_clock::now() < deadline) {
      if (::tcgetattr(kt.fd(), &settings) != 0) return false;  // the master reports the caller's side
      if (!(settings.c_lflag & ISIG)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // kt is waiting (in the lockout's ten-second pause, or for an answer):
  // ending before the pause would be over shows it did not wait. The deadline
  // cannot be longer than the pause, but is many times what ending takes on a
  // busy machine.
  void ExpectEndsBeforeThePauseIsOver(ChildProcess& kt) {
    constexpr int kBeforeThePauseEndsMs = 8000;
    auto start = std::chrono::steady_clock::now();
    auto status = kt.WaitExit(kBeforeThePauseEndsMs);
    ASSERT_TRUE(status.has_value()) << "kt waited for the pause";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);  // a call that ended as calls do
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
      {"COM1", "0", {}, {"Command line missing! Aborting!", "(kt --help lists the options and the drop files)"}},
      {"COM3", "0", {"DORINFO1.DEF"}, {"\aERROR! ONLY COM PORTS 1 AND 2 SUPPORTED!"}},
      {"", "0", {"DORINFO1.DEF"}, {"Drop file not found: DORINFO1.DEF\r\n"}},
      {"COM1", "1", {"DORINFO1.DEF"}, {"Please Create KTOPEN.ANS for ANSI graphics users!"}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_.path() / "DORINFO1.DEF");
    if (!c.port.empty()) dir_.Write("DORINFO1.DEF", DropFile(c.port, c.graphics));
    int status = 0;
    std::string out = RunToEnd(c.args, &status);
    for (const std::string& text : c.texts) EXPECT_NE(out.find(text), std::string::npos) << text << " in: " << out;
    EXPECT_EQ(out.find("Initializing..."), std::string::npos);
    // Nothing of the screen set-up to undo: no scrolling region, no saved cursor.
    EXPECT_EQ(out.find("\x1b[r"), std::string::npos) << out;
    EXPECT_EQ(out.find("\x1b" "7"), std::string::npos) << out;
    EXPECT_EQ(out.find("DEBUG"), std::string::npos) << out;
    EXPECT_NE(status, 0) << out;  // a host can log the refused start
  }
}

TEST_P(KtTest, HelpPrintsTheUsageAndTheDoorOptions) {
  int status = -1;
  const std::string out = RunToEnd({"--help"}, &status);
  EXPECT_EQ(status, 0);
  for (const char* text : {"Usage: kt [door options] DROPFILE", "DOOR32.SYS", "--music", "--utf8", "--no-telnet",
                           "--stdio", "Exit status:"})
    EXPECT_NE(out.find(text), std::string::npos) << text << " in: " << out;
  EXPECT_EQ(out.find("\x1b"), std::string::npos) << out;
  EXPECT_EQ(out.find("Command line missing!"), std::string::npos) << out;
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
    const std::optional<termios> after = kt->LineSettings();
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->c_lflag & ICANON);  // and put back as it was found
    EXPECT_TRUE(after->c_lflag & ECHO);
  }
}

TEST_P(KtTest, SignalCharactersFromTheCallerNeverEndTheCall) {
  dir_.Write("DORINFO1.DEF", DropFile("COM1", "0"));
  auto kt = Start({"DORINFO1.DEF"});
  ASSERT_TRUE(LineIsRaw(*kt)) << "the line never went into raw mode";
  kt->Write("\x03\x1c\x1a\x13");  // Ctrl-C, Ctrl-\\, Ctrl-Z, Ctrl-S as the call starts
  ASSERT_TRUE(kt->ReadUntil("Welcome John!", testing::kPatienceMs)) << kt->output();
  kt->Write("\x03\x1c\x1a\x13");
  ASSERT_TRUE(kt->ReadUntil("-+> ", testing::kPatienceMs)) << kt->output();
  EXPECT_FALSE(kt->WaitExit(200).has_value());
  kt->CloseLine();
  ExpectEndsBeforeThePauseIsOver(*kt);
}

INSTANTIATE_TEST_SUITE_P(Lines, KtTest,
                         ::testing::Values(LineKindForTest::kPty, LineKindForTest::kSocket, LineKindForTest::kTcp),
                         [](const auto& info) {
                           switch (info.param) {
                             case LineKindForTest::kPty: return "Pty";
                             case LineKindForTest::kSocket: return "Socket";
                             default: return "Tcp";
                           }
                         });

// The caller's character set without the sysop: a telnet client on a TCP
// line tells its terminal type (a Unicode terminal gets UTF-8, a BBS
// terminal or a client that never answers the PC characters, without
// holding the call up); on a pseudo-terminal TERM and the locale tell; the
// options force it. The opening text's box corner shows which.
TEST(KtCharsetTest, TheCallersTerminalChoosesTheCharacterSet) {
  ScopedTempDir dir;
  WriteSettings();
  dir.Write("DORINFO1.DEF", DropFile("COM1", "0"));
  dir.Write("KTOPEN.ASC", "Box \xc9\xcd\xbb here\r\n");
  const std::string utf8 = "Box \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 here", pc = "Box \xc9\xcd\xbb here";
  const std::string send = "\xff\xfa\x18\x01\xff\xf0";
  auto is = [](const std::string& name) { return std::string("\xff\xfb\x18\xff\xfa\x18\x00", 7) + name + "\xff\xf0"; };
  const struct {
    LineKindForTest line;
    std::vector<std::string> options;
    std::string answer;  // the client's answer to DO TERMINAL-TYPE ("" none)
    const char* term;    // TERM and LANG for a pseudo-terminal
    const char* lang;
    bool wants_utf8;
  } cases[] = {
      {LineKindForTest::kTcp, {}, is("XTERM-256COLOR"), nullptr, nullptr, true},
      {LineKindForTest::kTcp, {}, is("ANSI-BBS"), nullptr, nullptr, false},
      {LineKindForTest::kTcp, {}, "\xff\xfc\x18", nullptr, nullptr, false},  // WONT: it will not tell
      {LineKindForTest::kTcp, {}, "", nullptr, nullptr, false},                // never answers
      {LineKindForTest::kTcp, {"--utf8"}, is("ansi"), nullptr, nullptr, true},
      {LineKindForTest::kTcp, {"--cp437"}, is("xterm"), nullptr, nullptr, false},
      {LineKindForTest::kPty, {"--no-telnet"}, "", "xterm-256color", "C.UTF-8", true},
      {LineKindForTest::kPty, {"--no-telnet"}, "", "linux", "", true},
      {LineKindForTest::kPty, {"--no-telnet"}, "", "ansi", "en_US.UTF-8", false},
      {LineKindForTest::kPty, {"--no-telnet"}, "", "dumb", "C", false},
  };
  // The test's own environment comes back afterwards.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* name : {"TERM", "LANG", "LC_ALL", "LC_CTYPE"})
    saved.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
  struct Restore {
    decltype(saved)& vars;
    ~Restore() {
      for (const auto& [name, value] : vars) value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
  } restore{saved};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer + " " + (c.term ? c.term : "") + (c.options.empty() ? "" : " " + c.options[0]));
    if (c.term) {
      ::setenv("TERM", c.term, 1), ::setenv("LANG", c.lang, 1);
      ::unsetenv("LC_ALL"), ::unsetenv("LC_CTYPE");
    }
    std::vector<std::string> argv{KT_BINARY};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back("DORINFO1.DEF");
    const auto start = std::chrono::steady_clock::now();
    ChildProcess kt(c.line, argv, dir.path().string());
    if (c.line == LineKindForTest::kTcp && c.options.empty()) {
      ASSERT_TRUE(kt.ReadUntil("\xff\xfd\x18", kPatienceMs)) << kt.output();  // DO TERMINAL-TYPE
      if (!c.answer.empty()) {
        kt.Write(c.answer.substr(0, 3));
        if (c.answer.size() > 3) {
          ASSERT_TRUE(kt.ReadUntil(send, kPatienceMs)) << kt.output();
        }
        kt.Write(c.answer.substr(3));
      }
    }
    ASSERT_TRUE(kt.ReadUntil(" here", kPatienceMs)) << kt.output();
    EXPECT_NE(kt.output().find(c.wants_utf8 ? utf8 : pc), std::string::npos) << kt.output();
    if (c.answer.empty() && c.line == LineKindForTest::kTcp) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(kPatienceMs / 1000));
    }
    kt.CloseLine();
    EXPECT_TRUE(kt.WaitExit(kPatienceMs).has_value());
  }
}

// A telnet client as a script: its opening negotiation, window-size reports
// and 255 bytes in what it types.
TEST(KtTelnetTest, ScriptedTelnetClientGetsExactlyWhatItTypedEchoedOnce) {
  ScopedTempDir dir;
  WriteSettings();
  dir.Write("DORINFO1.DEF", DropFile("COM1", "0"));
  dir.Write("KTOPEN.ASC", "Open\xff" "door\r\n");
  ChildProcess kt(LineKindForTest::kTcp, {KT_BINARY, "DORINFO1.DEF"}, dir.path().string());
  // The door asks for character mode with its own echo, at once.
  ASSERT_TRUE(kt.ReadUntil("\xff\xfb\x03", testing::kPatienceMs)) << kt.output();
  EXPECT_EQ(kt.output().substr(0, 6), "\xff\xfb\x01\xff\xfb\x03");
  const std::string window_size("\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 9);
  kt.Write("\xff\xfd\x01\xff\xfd\x03\xff\xfb\x1f\xff\xfb\x18" + window_size + "\xff\xf1");
  ASSERT_TRUE(kt.ReadUntil("-+> ", testing::kPatienceMs)) << kt.output();
  const std::string before_alias = kt.output();
  // The window-size offer is refused once, the terminal type asked for;
  // the acknowledgements get no answer.
  EXPECT_NE(before_alias.find("\xff\xfe\x1f"), std::string::npos);
  EXPECT_NE(before_alias.find("\xff\xfd\x18"), std::string::npos);
  EXPECT_NE(before_alias.find("\xff\xfa\x18\x01\xff\xf0"), std::string::npos);
  EXPECT_EQ(before_alias.find("\xff\xfb\x01", 6), std::string::npos);
  EXPECT_NE(before_alias.find("Open\xff\xff" "door"), std::string::npos);  // 255 doubled
  kt.Write("N" + window_size + "ov\x7fva\xff\xff St\xff\xf1" "ar\r");
  kt.Write(std::string("\0", 1));  // CR NUL is one Enter
  ASSERT_TRUE(kt.ReadUntil("Is this OK (Y/[N])? ", testing::kPatienceMs)) << kt.output();
  const std::string answer = kt.output().substr(before_alias.size());
  EXPECT_TRUE(answer.starts_with("Nov\b \bva Star\r\n")) << answer;
  EXPECT_NE(answer.find("John Smith a.k.a. Nova Star"), std::string::npos) << answer;
  kt.Write(std::string("\xff\xfa\x1f\x00\x84\x00\x32\xff\xf0", 9));  // the client's window grew
  EXPECT_FALSE(kt.ReadUntil("Is this OK (Y/[N])? Is this OK", 300));
  kt.CloseLine();
  auto status = kt.WaitExit(testing::kPatienceMs);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// DOOR32.SYS hands over the caller's TCP socket as an inherited handle; the
// whole call runs over it.
TEST(KtDoor32Test, TheCallRunsOverTheInheritedSocket) {
  ScopedTempDir dir;
  WriteSettings();
  dir.Write("door32.sys", "2\r\n" + std::to_string(kInheritedHandle) +
                              "\r\n38400\r\nTest BBS 1.0\r\n5\r\nJohn Smith\r\nJS\r\n10\r\n60\r\n0\r\n2\r\n");
  dir.Write("KTOPEN.ASC", "Door thirty-two\r\n");
  ChildProcess kt(LineKindForTest::kInheritedHandle, {KT_BINARY, "DOOR32.SYS"}, dir.path().string());
  ASSERT_TRUE(kt.ReadUntil("-+> ", testing::kPatienceMs)) << kt.output();
  EXPECT_EQ(kt.output().substr(0, 6), "\xff\xfb\x01\xff\xfb\x03");
  EXPECT_NE(kt.output().find("Running on Test BBS 1.0"), std::string::npos) << kt.output();
  EXPECT_NE(kt.output().find("Door thirty-two"), std::string::npos);
  EXPECT_NE(kt.output().find("Welcome John!"), std::string::npos);
  kt.Write("Nova Star\r");
  ASSERT_TRUE(kt.ReadUntil("John Smith a.k.a. Nova Star", testing::kPatienceMs)) << kt.output();
  kt.CloseLine();
  auto status = kt.WaitExit(testing::kPatienceMs);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// A second node refused because the game is in use: the sysop's console,
// shared with the call that plays, is left exactly as it was (the refusal
// goes to the caller's line only).
TEST(KtSharedConsoleTest, CallerRefusedForTheGameInUseLeavesTheConsoleAlone) {
  ScopedTempDir dir;
  WriteSettings();
  dir.Write("DORINFO2.DEF", DropFile("COM1", "1"));
  std::optional<GameLock> playing = GameLock::TryTake(dir.path().string());
  ASSERT_TRUE(playing.has_value());
  // The pseudo-terminal is kt's controlling terminal, the sysop's console;
  // the caller's line is standard input and output.
  const std::string kt_command = std::string("exec '") + KT_BINARY + "' DORINFO2.DEF </dev/zero >caller.out";
  ChildProcess kt(LineKindForTest::kPty, {"/bin/sh", "-c", kt_command}, dir.path().string());
  auto status = kt.WaitExit(testing::kPatienceMs);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
  kt.ReadToEnd(200);
  EXPECT_EQ(kt.output(), "");
  EXPECT_NE(dir.Slurp("caller.out").find("Someone else is in the game right now."), std::string::npos)
      << dir.Slurp("caller.out");
}

// The BBS user that runs the door cannot write the game folder (or its data
// file): one line that says so, and a refused start.
TEST(KtGameFolderTest, FolderTheDoorCannotWriteIsRefusedInOneLine) {
  for (const bool whole_folder : {true, false}) {
    ScopedTempDir dir;
    WriteSettings();
    dir.Write("DORINFO1.DEF", DropFile("COM0", "0"));
    std::vector<std::string> argv = {KT_BINARY, "DORINFO1.DEF"};
    // As root, the door runs as nobody, to whom the folder is readable only.
    if (::geteuid() == 0) {
      argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
      std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
      if (!whole_folder) std::filesystem::permissions(dir.path(), std::filesystem::perms(0777));
    } else {
      std::filesystem::permissions(whole_folder ? dir.path() : dir.path() / "ktdata.dat",
                                   std::filesystem::perms(whole_folder ? 0555 : 0444));
    }
    for (const char* file : {"DORINFO1.DEF", "ktdata.dat"})
      std::filesystem::permissions(dir.path() / file, std::filesystem::perms(0444));
    ChildProcess kt(LineKindForTest::kPty, argv, dir.path().string());
    kt.ReadToEnd(testing::kPatienceMs);
    auto status = kt.WaitExit(testing::kPatienceMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status << kt.output();
    const std::string expected = whole_folder ? "The game folder " : "The game file ";
    EXPECT_NE(kt.output().find(expected), std::string::npos) << kt.output();
    EXPECT_NE(kt.output().find(" is not writable by user "), std::string::npos) << kt.output();
    EXPECT_EQ(kt.output().find("DEBUG"), std::string::npos) << kt.output();
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0700));
  }
}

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
