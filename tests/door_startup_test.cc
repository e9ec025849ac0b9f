// The drop file, start-up in its order with the game's hooks, and the error traps.

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <optional>
#include <vector>

#include "door/action_scope.h"
#include "door/drop_file.h"
#include "door/end_call.h"
#include "door/error_trap.h"
#include "door/output.h"
#include "door/startup.h"
#include "door/status.h"
#include "gamedata/command_line.h"
#include "gamedata/config.h"
#include "gamedata/device_retry.h"
#include "gamedata/mbf.h"
#include "tests/door_fixture.h"
#include "tests/fixture_universe.h"

namespace kt::testing {
namespace {

// The door's telnet request on a line that may lead to a telnet client,
// wiped at once for a terminal that shows it.
const std::string kTelnetRequest = "\xff\xfb\x01\xff\xfb\x03\r      \r";

const char* const kDropLines[] = {"Test BBS", "SY", "OP", "COM1", "2400 BAUD,N,8,1", "0", "jOHN", "smith",
                                  "Town", "0", "10", "60"};

std::string DropFileText(const std::string& port = "COM1", const std::string& graphics = "0",
                         const std::string& line_end = "\r\n") {
  std::string text;
  for (int i = 0; i < 12; ++i) {
    std::string line = kDropLines[i];
    if (i == 3) line = port;
    if (i == 9) line = graphics;
    text += line + line_end;
  }
  return text;
}

void WriteSettings(int local_echo = 0) {
  ConfigRecord c;
  c.StartYear = 91;
  c.TurnsPerDay = 500;
  c.LastPlayerRec = 3;
  c.LocalEcho = local_echo;
  c.XannorHQ = 5;
  testing::WriteGameFile(c);
}

TEST(DropFileTest, LinesEndInCrLfOrLf) {
  ScopedTempDir dir;
  // CR CR LF from some BBSes is one line end: no CR ever ends up in a name.
  for (const char* end : {"\r\n", "\n", "\r\r\n", "\r"}) {
    dir.Write("DORINFO1.DEF", DropFileText("COM1", "1", end));
    DropFile d = ReadDropFile("DORINFO1.DEF");
    EXPECT_EQ(d.BbsName, "Test BBS");
    EXPECT_EQ(d.Port, "COM1");
    EXPECT_EQ(d.FirstName, "jOHN");
    EXPECT_EQ(d.LastName.find('\r'), std::string::npos);
    EXPECT_EQ(d.Graphics, "1");
    EXPECT_EQ(d.MinutesLeft, "60");
  }
}

TEST(DropFileTest, Door32SysIsKnownByItsNameInAnyCase) {
  ScopedTempDir dir;
  dir.Write("door32.sys", "2\r\n7\r\n38400\r\nMystic BBS 1.12\r\n12\r\njOHN smith\r\nNova\r\n20\r\n45\r\n1\r\n3\r\n");
  DropFile d = ReadDropFile("DOOR32.SYS");
  EXPECT_EQ(d.Kind, DropFileKind::kDoor32);
  EXPECT_EQ(d.CommType, comm_type::kTelnet);
  EXPECT_EQ(LineHandleNumber(d.LineHandle), 7);
  EXPECT_EQ(PortNumber(d.Port), 2);
  EXPECT_EQ(d.BbsName, "Mystic BBS 1.12");
  EXPECT_EQ(d.FirstName, "jOHN");
  EXPECT_EQ(d.LastName, "smith");
  EXPECT_EQ(d.MinutesLeft, "45");
  EXPECT_EQ(GraphicsValue(d.Graphics), 1);
  EXPECT_EQ(d.Node, 3);
  EXPECT_EQ(PortSettingsText(d.Port, 38400, d.LineSettings), "COM2:38400,N,8,1,CS65535,DS,CD");
  // No real name: the alias; no emulation and node lines: plain text on node 1.
  dir.Write("door32.sys", "0\n0\n0\nBBS\n1\n \nNova\n20\n-5\n");
  d = ReadDropFile("door32.sys");
  EXPECT_EQ(PortNumber(d.Port), 0);
  EXPECT_EQ(d.FirstName, "Nova");
  EXPECT_EQ(d.LastName, "");
  EXPECT_EQ(GraphicsValue(d.Graphics), 0);
  EXPECT_EQ(d.Node, 1);
  // An unknown connection type is refused like a port above 2.
  dir.Write("door32.sys", "5\n0\n0\nBBS\n1\nA B\nNova\n20\n60\n");
  EXPECT_GT(PortNumber(ReadDropFile("door32.sys").Port), 2);
  dir.Write("DORINFO3.DEF", DropFileText());
  EXPECT_EQ(ReadDropFile("dorinfo3.def").Node, 3);
  EXPECT_EQ(ReadDropFile("dorinfo3.def").Kind, DropFileKind::kDorinfo);
}

// DOOR.SYS in its 31- and 52-line forms: what a door needs, and never the
// caller's password (line 14), which no field holds.
TEST(DropFileTest, DoorSysIsReadByItsContentWhateverItsName) {
  ScopedTempDir dir;
  for (size_t count : {31, 52}) {
    std::vector<std::string> lines(count, "0");
    lines[0] = "COM2:", lines[1] = "19200", lines[3] = "4", lines[9] = "ann de la lee";
    lines[13] = "Sesame42", lines[18] = "45", lines[19] = "GR", lines[20] = "24";
    if (count == 52) lines[34] = "Sam Sysop";
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    dir.Write("node.txt", text);
    const DropFile d = ReadDropFile("node.txt");
    EXPECT_EQ(d.Kind, DropFileKind::kDoorSys);
    EXPECT_EQ(PortNumber(d.Port), 2);
    EXPECT_EQ(d.Node, 4);
    EXPECT_EQ(d.FirstName, "ann");
    EXPECT_EQ(d.LastName, "de la lee");
    EXPECT_EQ(d.MinutesLeft, "45");
    EXPECT_EQ(GraphicsValue(d.Graphics), 1);
    EXPECT_EQ(d.PageLength, 24);
    EXPECT_EQ(d.SysopFirst, count == 52 ? "Sam" : "Sysop");
    EXPECT_EQ(PortSettingsText(d.Port, 19200, d.LineSettings), "COM2:19200,N,8,1,CS65535,DS,CD");
    for (const std::string& field : {d.BbsName, d.SysopFirst, d.SysopLast, d.LineSettings, d.LineHandle})
      EXPECT_EQ(field.find("Sesame42"), std::string::npos);
  }
  // A local call; NG and 7E are plain text.
  const struct {
    std::vector<std::string> lines;
    std::optional<DropFileKind> kind;
  } kinds[] = {
      {{"COM0:", "0", "8", "1", "", "", "", "", "", "A B", "", "", "", "", "", "", "", "", "60", "NG", "25"}, DropFileKind::kDoorSys},
      {{"2", "7", "38400", "BBS", "1", "A B", "A", "20", "60"}, DropFileKind::kDoor32},
      {{"My BBS", "Sy", "Op", "COM1", "38400 BAUD,N,8,1", "0", "A", "B", "Town", "1", "100", "60"}, DropFileKind::kDorinfo},
      {{"Dear sysop,", "this is a letter"}, std::nullopt},
      {{"2", "seven", "38400", "BBS", "1", "A B", "A", "20", "60"}, std::nullopt},
      {{"COM1", "0", "8", "1"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& k : kinds) EXPECT_EQ(DropFileKindOf(k.lines), k.kind) << (k.lines.empty() ? "" : k.lines[0]);
}

TEST(DropFileTest, HandleGraphicsAndOptionsFromOutsideAreChecked) {
  struct {
    const char* text;
    int handle;
  } handles[] = {{"7", 7}, {" 12 ", 12}, {"-1", -1}, {"x", -1}, {"", -1}, {"99999999999", -1}, {"3.5", -1}};
  for (const auto& h : handles) EXPECT_EQ(LineHandleNumber(h.text), h.handle) << h.text;
  EXPECT_EQ(GraphicsValue("0"), 0);
  EXPECT_EQ(GraphicsValue("1E30"), 1);
  EXPECT_EQ(GraphicsValue("99999999999"), 1);
  EXPECT_EQ(GraphicsValue("-1"), 1);
  std::string unknown;
  DoorOptions o = ParseDoorOptions({"--utf8", "/bbs/DOOR32.SYS", "--music"}, unknown);
  EXPECT_TRUE(o.Utf8 && o.AnsiMusic && o.Telnet);
  EXPECT_EQ(unknown, "");
  EXPECT_EQ(DropFilePath({"--utf8", "/bbs/DOOR32.SYS", "--music"}), "/bbs/DOOR32.SYS");
  o = ParseDoorOptions({"DORINFO1.DEF", "--no-telnet", "--loud", "--stdio"}, unknown);
  EXPECT_FALSE(o.Telnet);
  EXPECT_TRUE(o.Stdio);
  EXPECT_EQ(unknown, "Unknown door option --loud");
}

// What is wrong and where, in one line: the drop file's path, its kind and
// the lines the door reads.
TEST(DropFileTest, AnUnusableFileIsRefusedWithOnePlainLine) {
  ScopedTempDir dir;
  const struct {
    const char* text;  // nullptr: no file
    std::string refusal;
  } cases[] = {
      {nullptr, "Drop file not found: node 1/DOOR.SYS"},
      {"COM1:\r\n38400\r\n", "The drop file node 1/DOOR.SYS (DOOR.SYS) has 2 lines; the door reads its lines 1 to 21."},
      {"My BBS\nSy\nOp\nCOM1\n38400 BAUD,N,8,1\n0\n",
       "The drop file node 1/DOOR.SYS (DORINFO1.DEF) has 6 lines; the door reads its lines 1 to 12."},
      {"Dear sysop\n", "The drop file node 1/DOOR.SYS is none of the three kinds the door reads"},
  };
  std::filesystem::create_directory(dir.path() / "node 1");
  for (const auto& c : cases) {
    std::filesystem::remove(dir.path() / "node 1" / "DOOR.SYS");
    if (c.text) dir.Write("node 1/DOOR.SYS", c.text);
    try {
      ReadDropFile("node 1/DOOR.SYS");
      ADD_FAILURE() << c.refusal;
    } catch (const UnusableDropFile& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.refusal, 0), 0u) << e.what();
    }
  }
}

// The host splits its command line: the first argument that is no option
// is the path, blanks and all; later ones are not looked at.
TEST(DropFileTest, TheDropFileArgumentIsOnePath) {
  EXPECT_EQ(DropFilePath({"/bbs/node 1/DORINFO1.DEF", "extra"}), "/bbs/node 1/DORINFO1.DEF");
  EXPECT_EQ(DropFilePath({"--web", "/srv/my site", " DOOR32.SYS "}), " DOOR32.SYS ");
  EXPECT_EQ(DropFilePath({}), "");
  EXPECT_EQ(DropFilePath({"-h"}), "");
  std::string error;
  EXPECT_TRUE(ParseDoorOptions({"-h"}, error).Help);
  // The hand-over to KTREINIT keeps each argument whole, odd bytes and all.
  const std::vector<std::string> args = {"--web", "my site", "", "a\"b\\c", "C:\\BBS\\DOOR.SYS", "x\r\ny", "--utf8"};
  const std::string line = JoinedArguments(args);
  EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  EXPECT_EQ(SplitArguments(line), args) << line;
  EXPECT_EQ(SplitArguments(" DORINFO1.DEF  --stdio"), (std::vector<std::string>{"DORINFO1.DEF", "--stdio"}));
}

TEST(DropFileTest, PortNumberIsTheLastCharacter) {
  EXPECT_EQ(PortNumber("COM0"), 0);
  EXPECT_EQ(PortNumber("COM1"), 1);
  EXPECT_EQ(PortNumber("COM3"), 3);
  EXPECT_EQ(PortNumber("LOCAL"), 0);
  EXPECT_EQ(PortNumber(""), 0);
}

TEST(DropFileTest, EndTimeIsCappedAtThreeHours) {
  EXPECT_EQ(ComputeEndTime(1000, "60"), 1000 + 3600 - 3);
  EXPECT_EQ(ComputeEndTime(1000, "300"), 1000 + 10800);
  EXPECT_EQ(ComputeEndTime(1000, "0"), 997);
  // Minutes too large for any use, or overflowing to infinity, are three hours.
  EXPECT_EQ(ComputeEndTime(1000, "99999999999"), 1000 + 10800);
  EXPECT_EQ(ComputeEndTime(1000, std::string(400, '9')), 1000 + 10800);
  EXPECT_EQ(ComputeEndTime(1000, "-" + std::string(400, '9')), 997);
}

TEST(DropFileTest, PortSettingsText) {
  struct Case {
    const char* line5;
    const char* expected;
  } cases[] = {
      {"2400 BAUD,N,8,1", "COM1:2400,N,8,1,CS65535,DS,CD"},
      {"9600,E,7,1", "COM1:2400,E,7,1,CS65535,DS,CD"},
      {"9600 baud,o,7,1", "COM1:2400,O,7,1,CS65535,DS,CD"},
      {"", "COM1:2400,O,7,1,CS65535,DS,CD"},
  };
  for (const Case& c : cases) EXPECT_EQ(PortSettingsText("COM1", 2400, c.line5), c.expected) << c.line5;
}

class StartUpTest : public DoorTest {
 protected:
  // Runs start-up on the fixture's line, with hooks that log their calls.
  EndReason Run(const std::string& command_line) {
    std::vector<std::string> args;  // as a shell splits the line
    for (size_t at = 0; at < command_line.size();) {
      const size_t end = std::min(command_line.find(' ', at), command_line.size());
      if (end > at) args.push_back(command_line.substr(at, end - at));
      at = end + 1;
    }
    StartUpDevices devices{line_fd(), line_fd(), false};
    GameHooks hooks;
    hooks.DrawBasePrices = [this](Session&) { calls_.push_back("prices"); };
    hooks.LoadPlayerSectors = [this](Session&, DataFile& f, const ConfigRecord& c) {
      EXPECT_TRUE(f.IsOpen());
      calls_.push_back("sectors " + std::to_string(c.LastPlayerRecord()));
    };
    hooks.ShowCredits = [this](Session& s) {
      calls_.push_back("credits");
      PrintLine(s, "CREDITS");
    };
    hooks.LoadStarMap = [this](Session&) { calls_.push_back("map"); };
    clock_.SetStep(0.5);  // the pauses of start-up pass
    // The first action's output goes out when it ends, as at the next wait
    // (or at the end of the call).
    try {
      StartUp(s_, args, devices, hooks, call_);
    } catch (const EndCall& e) {
      EndAction(s_);
      return e.reason();
    }
    EndAction(s_);
    return EndReason::kQuit;  // start-up went through
  }
  int line_fd() const { return s_.line.in_fd(); }

  std::vector<std::string> calls_;
  CallData call_;
};

TEST_F(StartUpTest, RemoteCallRunsEveryStepInOrder) {
  dir_.Write("DORINFO1.DEF", DropFileText());
  dir_.Write("KTOPEN.ASC", "Welcome aboard\r\n");
  WriteSettings();
  EXPECT_EQ(Run("DORINFO1.DEF"), EndReason::kQuit);
  EXPECT_EQ(calls_, (std::vector<std::string>{"prices", "sectors 3", "credits", "map"}));
  EXPECT_EQ(s_.FirstName, "John");
  EXPECT_EQ(s_.LastName, "Smith");
  EXPECT_EQ(s_.SysopFirst, "SY");
  EXPECT_EQ(s_.LocalMode, 0);
  EXPECT_EQ(s_.LocalEcho, 0);  // from the settings
  EXPECT_EQ(s_.PortSettings, "COM1:38400,N,8,1,CS65535,DS,CD");
  EXPECT_EQ(call_.Today, DayNumber(91, Date{1991, 8, 9}));
  EXPECT_EQ(Sent(),
            kTelnetRequest + "\r\nCREDITS\n\r\r\nCntl-X to Stop\n\r\r\nWelcome aboard\n\r\r\n\r\nInitializing...\n\r");
}

TEST_F(StartUpTest, Door32LineIsTheInheritedHandle) {
  clock_.SetStep(0.5);
  const std::string handle = std::to_string(line_fd());
  dir_.Write("DOOR32.SYS", "2\n" + handle + "\n38400\nTest BBS\n1\nJohn Smith\nJS\n10\n99999\n1\n4\n");
  OpenCall(s_, ReadDropFile("DOOR32.SYS"), StartUpDevices{-1, -1, false});
  EXPECT_EQ(s_.line.in_fd(), line_fd());
  EXPECT_TRUE(s_.Remote());
  EXPECT_TRUE(s_.line.SpeaksTelnet());  // the host says it is a telnet line
  EXPECT_EQ(Sent(), "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x18");
  EXPECT_NEAR(s_.EndTime - s_.Now(), 10800, 5);  // absurd minutes: three hours, as for DORINFO1.DEF
  EXPECT_EQ(s_.Node, 4);
  EXPECT_EQ(s_.AnsiUser, 1);
  EXPECT_EQ(s_.RemoteSound, 0);  // ANSI music off until the caller's N

  dir_.Write("DOOR32.SYS", "1\n" + handle + "\n38400\nTest BBS\n1\nJohn Smith\nJS\n10\n60\n1\n4\n");
  DoorOptions music;
  music.AnsiMusic = true;
  OpenCall(s_, ReadDropFile("DOOR32.SYS"), StartUpDevices{-1, -1, false}, music);
  EXPECT_EQ(s_.RemoteSound, -1);
  EXPECT_EQ(Sent(), "");  // a serial line is never asked for telnet

  // A handle kt was not given: one line that names it, not the error trap.
  dir_.Write("DOOR32.SYS", "2\n999\n38400\nTest BBS\n1\nJohn Smith\nJS\n10\n60\n1\n4\n");
  const int line = line_fd();
  // As at start-up: no line yet; the program's output is the only screen.
  s_.line = Line();
  s_.console = Console(-1, line);
  try {
    OpenCall(s_, ReadDropFile("DOOR32.SYS"), StartUpDevices{-1, -1, false});
    FAIL();
  } catch (const EndCall& e) {
    EXPECT_EQ(e.reason(), EndReason::kRefused);
  }
  const std::string refusal =
      "The drop file DOOR32.SYS (DOOR32.SYS) names handle 999 on line 2, which kt was not handed open: the BBS must "
      "pass the caller's line to the door (or run kt with --stdio on its standard input and output).";
  EXPECT_EQ(Sent(), refusal + "\r\n");
  EXPECT_TRUE(dir_.Slurp("ERRORS.DOR").ends_with(" " + refusal + "\r\n"));
  s_.line = Line(line, line);
  // A host that runs the door on its own pipes: the devices are the line.
  DoorOptions stdio;
  stdio.Stdio = true;
  OpenCall(s_, ReadDropFile("DOOR32.SYS"), StartUpDevices{line_fd(), line_fd(), false}, stdio);
  EXPECT_EQ(s_.line.in_fd(), line_fd());
  EXPECT_FALSE(s_.line.SpeaksTelnet());  // asked, not assumed
  EXPECT_EQ(Sent(), "\xff\xfb\x01\xff\xfb\x03\r      \r");
}

TEST_F(StartUpTest, Com0IsALocalCallEvenWithACallersName) {
  dir_.Write("DORINFO1.DEF", DropFileText("COM0"));
  WriteSettings();
  EXPECT_EQ(Run("DORINFO1.DEF"), EndReason::kQuit);
  EXPECT_EQ(s_.LocalMode, 1);
  EXPECT_EQ(s_.LocalEcho, -1);
  EXPECT_EQ(s_.LocalSound, -1);
  EXPECT_FALSE(s_.line.IsOpen());
}

// Numbers of the drop file beyond an int, or infinite: any non-zero graphics
// value means colour, the time is capped at three hours, and a call whose
// end passed long ago shows its time left without undefined conversions.
TEST_F(StartUpTest, AbsurdNumbersOfTheDropFile) {
  DropFile drop;
  drop.Port = "COM0";
  drop.Graphics = "99999999999";
  drop.MinutesLeft = "99999999999";
  OpenCall(s_, drop, {-1, -1, false});
  EXPECT_NE(s_.AnsiUser, 0);
  EXPECT_EQ(s_.EndTime, s_.Now() + 10800);
  WarnTimeLeft(s_);
  EXPECT_EQ(s_.LastMinuteShown, std::numeric_limits<int>::max());  // held inside int's range

  drop.MinutesLeft = "-" + std::string(400, '9');
  OpenCall(s_, drop, {-1, -1, false});
  ShowTimeLeft(s_);
  EXPECT_EQ(s_.TimeLeftText.rfind('-', 0), 0u) << s_.TimeLeftText;  // time is up, shown as a number
  EXPECT_EQ(s_.TimeLeftText.find("inf"), std::string::npos) << s_.TimeLeftText;
}

TEST_F(StartUpTest, RefusalsPrintTheirTexts) {
  EXPECT_EQ(Run(""), EndReason::kRefused);
  EXPECT_EQ(Sent(),
            "\r\nCommand line missing! Aborting!\r\n\r\nUsage: kt [door options] DROPFILE   (kt --help lists the "
            "options and the drop files)\r\n");
}

TEST_F(StartUpTest, MissingDropFileIsOneClearLine) {
  EXPECT_EQ(Run("--utf8 /bbs/node1/DOOR32.SYS"), EndReason::kRefused);
  EXPECT_EQ(Sent(), "Drop file not found: /bbs/node1/DOOR32.SYS\r\n");
  // The web pages' folder is the option's, never taken for the drop file.
  EXPECT_EQ(Run("--web /srv/www/kt --web-map /bbs/node1/DOOR32.SYS"), EndReason::kRefused);
  EXPECT_EQ(Sent(), "Drop file not found: /bbs/node1/DOOR32.SYS\r\n");
  EXPECT_EQ(s_.WebDir, "/srv/www/kt");
  EXPECT_TRUE(s_.WebMap);
  EXPECT_EQ(Run("--colour DORINFO1.DEF"), EndReason::kRefused);
  // An unknown, incomplete or contradictory option: its line, then the usage.
  for (const auto& [line, refusal] : std::vector<std::pair<std::string, std::string>>{
           {"--colour DORINFO1.DEF", "Unknown door option --colour\r\n"},
           {"DORINFO1.DEF --web", "--web needs the folder of the web pages: --web DIR\r\n"},
           {"--web --web-map DORINFO1.DEF", "--web needs the folder of the web pages: --web DIR\r\n"},
           {"--web-map DORINFO1.DEF", "--web-map needs --web DIR (the folder of the web pages)\r\n"},
           {"--utf8 --cp437 DORINFO1.DEF", "--utf8 and --cp437 contradict each other: give one of them, or neither\r\n"}}) {
    EXPECT_EQ(Run(line), EndReason::kRefused) << line;
    const std::string sent = Sent();
    EXPECT_TRUE(sent.starts_with(refusal + "Korvex Trader, the game door.\r\nUsage: kt [door options] DROPFILE\r\n"))
        << sent;
  }
}

TEST_F(StartUpTest, PortAboveTwoIsRefused) {
  dir_.Write("DORINFO1.DEF", DropFileText("COM3"));
  EXPECT_EQ(Run("DORINFO1.DEF"), EndReason::kRefused);
  EXPECT_EQ(Sent(), "\aERROR! ONLY COM PORTS 1 AND 2 SUPPORTED!\r\n\a");
  EXPECT_TRUE(dir_.Slurp("ERRORS.DOR")
                  .ends_with(" ERROR! ONLY COM PORTS 1 AND 2 SUPPORTED! (the drop file DORINFO1.DEF names COM3)\r\n"));
}

TEST_F(StartUpTest, AnsiCallerGetsTheOpeningScreenOrARefusal) {
  dir_.Write("DORINFO1.DEF", DropFileText("COM1", "1"));
  WriteSettings();
  EXPECT_EQ(Run("DORINFO1.DEF"), EndReason::kRefused);
  EXPECT_NE(Sent().find("Please Create KTOPEN.ANS for ANSI graphics users!\r\n"), std::string::npos);
  EXPECT_TRUE(dir_.Slurp("ERRORS.DOR").ends_with(" Please Create KTOPEN.ANS for ANSI graphics users!\r\n"));

  dir_.Write("KTOPEN.ANS", "\x1b[2Jart 1\r\nart 2\r\n");
  s_.LocalMode = 0;
  calls_.clear();
  EXPECT_EQ(Run("DORINFO1.DEF"), EndReason::kQuit);
  std::string sent = Sent();
  // Each line of the screen ends with CR LF: a telnet client's terminal returns no carriage on LF alone.
  EXPECT_NE(sent.find("\x1b[2Jart 1\r\nart 2\r\n\x1b[0m"), std::string::npos) << sent;
}

class ExitTest : public DoorTest {};

TEST_F(ExitTest, ExitToBbsShowsShipScoreboardAndReturns) {
  GameHooks hooks;
  hooks.ShowShipInfo = [](Session& s) { PrintLine(s, "SHIP"); };
  hooks.WriteScoreboard = [this](Session&) { dir_.Write("ktscore.asc", "1. John\r\n"); };
  try {
    ExitToBbs(s_, hooks, "KTSCORE.ASC");
  } catch (const EndCall& e) {
    EXPECT_EQ(e.reason(), EndReason::kQuit);
  }
  EXPECT_EQ(Sent(),
            "SHIP\n\r\r\n\r\nGenerating ScoreBoard\r\n\r\nCntl-X to Stop\n\r\r\n1. John\n\r\r\n"
            "Returning to Test BBS...\n\r");
}

TEST_F(ExitTest, ScoreboardFailureEndsWithItsMessage) {
  GameHooks hooks;
  hooks.WriteScoreboard = [](Session&) { throw std::system_error(EACCES, std::generic_category()); };
  try {
    ExitToBbs(s_, hooks, "ktscore.asc");
  } catch (const EndCall& e) {
    EXPECT_EQ(e.reason(), EndReason::kError);
  }
  std::string screen = Screen();
  EXPECT_NE(screen.find("KT-SUB DEBUG Error Trap Entry ERL="), std::string::npos);
  EXPECT_NE(screen.find("Error with Player Rankings filespec\r\n"), std::string::npos);
}

TEST(ErrorTrapTest, CppFailuresGetTheClassicNumbers) {
  auto number = [](auto error) { return ToGameError(std::make_exception_ptr(error), 7).number(); };
  EXPECT_EQ(number(std::system_error(ENOENT, std::generic_category())), 53);
  EXPECT_EQ(number(std::system_error(EIO, std::generic_category())), 57);
  EXPECT_EQ(number(std::system_error(EACCES, std::generic_category())), 75);
  EXPECT_EQ(number(std::system_error(ENAMETOOLONG, std::generic_category())), 64);
  EXPECT_EQ(number(MbfRangeError("too big")), 6);
  EXPECT_EQ(number(std::out_of_range("x")), 5);
  EXPECT_EQ(number(std::length_error("x")), 15);
  EXPECT_EQ(number(std::runtime_error("x")), 51);
  EXPECT_EQ(ToGameError(std::make_exception_ptr(GameError(13, 99)), 7).location(), 99);
}

class ErrorTrapSessionTest : public DoorTest {};

TEST_F(ErrorTrapSessionTest, MainTrapRetriesReturnsToTheSectorOrStops) {
  EXPECT_EQ(TrapMainError(s_, GameError(57, 10), 0), TrapAction::kRetry);
  EXPECT_EQ(TrapMainError(s_, GameError(24, 10), 1), TrapAction::kRetry);
  for (int n : {5, 6, 13, 15}) EXPECT_EQ(TrapMainError(s_, GameError(n, 10), 0), TrapAction::kArrive);
  EXPECT_NE(Screen().find("KT DEBUG Error Trap Entry ERL=  10  ERR=  15\r\n"), std::string::npos);
  try {
    TrapMainError(s_, GameError(75, 10), 0);
    FAIL();
  } catch (const EndCall&) {
  }
  EXPECT_EQ(Sent(), "FILE ACCESS ERROR - STOPPING\n\r");
}

TEST_F(ErrorTrapSessionTest, UntrappedErrorIsLoggedInErrorsDor) {
  try {
    TrapMainError(s_, GameError(53, 1234), 0);
    FAIL();
  } catch (const EndCall& e) {
    EXPECT_EQ(e.reason(), EndReason::kError);
  }
  const std::string line = "KTMerg2 1.15 Untrapped Error ERL= 1234 ERR= 53 Date >08-09-1991 10:00:00";
  EXPECT_EQ(dir_.Slurp("ERRORS.DOR"), line + "\r\n");
  EXPECT_EQ(Sent(), line + "\n\r");
}

TEST_F(ErrorTrapSessionTest, StringTooLongInACommandGoesBackToTheSector) {
  int runs = 0;
  EXPECT_EQ(RunUnderMainTrap(s_, [&] {
              ++runs;
              throw std::length_error("too long");
            }),
            StepResult::kArrive);
  EXPECT_EQ(runs, 1);
}

// A device error is retried at the read or write that failed: the rest of
// the step (a turn charged, a record written) happens once.
TEST_F(ErrorTrapSessionTest, MainTrapRetriesTheFailingOperationNotTheStep) {
  const struct {
    int error;
    int failures;
    bool goes_through;
  } kCases[] = {{EIO, 1, true}, {ETIMEDOUT, 2, true}, {EIO, kMaxRetries, true}, {EIO, kMaxRetries + 1, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "errno " << c.error << ", failures " << c.failures);
    int steps = 0, tries = 0, after = 0;
    auto step = [&] {
      ++steps;
      RetryDeviceOperation([&] {
        if (++tries <= c.failures) throw std::system_error(c.error, std::generic_category());
      });
      ++after;
    };
    if (c.goes_through) {
      EXPECT_EQ(RunUnderMainTrap(s_, step), StepResult::kDone);
      EXPECT_EQ(after, 1);
    } else {
      EXPECT_THROW(RunUnderMainTrap(s_, step), EndCall);  // a device that keeps failing ends the call
      EXPECT_EQ(after, 0);
    }
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(tries, std::min(c.failures, kMaxRetries) + 1);
  }
  // Outside a trap (the batch programs) nothing is retried.
  int tries = 0;
  EXPECT_THROW(RetryDeviceOperation([&] {
                 ++tries;
                 throw std::system_error(EIO, std::generic_category());
               }),
               std::system_error);
  EXPECT_EQ(tries, 1);
}

TEST_F(ErrorTrapSessionTest, ProcedureTrapRetriesOnlyATimeoutAtTheFailingOperation) {
  int steps = 0, tries = 0;
  RunUnderProcedureTrap(s_, TrappedOperation::kOther, [&] {
    ++steps;
    RetryDeviceOperation([&] {
      if (++tries < 3) throw std::system_error(ETIMEDOUT, std::generic_category());
    });
  });
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(tries, 3);
  tries = 0;
  EXPECT_THROW(RunUnderProcedureTrap(s_, TrappedOperation::kAliasFile,
                                     [&] {
                                       RetryDeviceOperation([&] {
                                         ++tries;
                                         throw std::system_error(EIO, std::generic_category());
                                       });
                                     }),
               EndCall);
  EXPECT_EQ(tries, 1);
}

TEST_F(ErrorTrapSessionTest, ProcedureTrapMessagesByOperation) {
  EXPECT_EQ(TrapProcedureError(s_, GameError(24, 1), TrappedOperation::kOther), TrapAction::kRetry);
  EXPECT_THROW(TrapProcedureError(s_, GameError(53, 5), TrappedOperation::kAliasFile), EndCall);
  EXPECT_EQ(Screen(), "KT-SUB DEBUG Error Trap Entry ERL=  5 ERR= 53\r\nError with KTNAME.DAT file!\r\n");
  EXPECT_THROW(TrapProcedureError(s_, GameError(5, 8), TrappedOperation::kOther), EndCall);
  EXPECT_EQ(dir_.Slurp("ktmesg.dat"),
            "Untrapped KT-SUB Error>  5 Line>  8\r\n"
            "Please record error and circumstances. Also, if the error\r\n"
            "is Severe, Please inform Brelmont!\r\n");
}

}  // namespace
}  // namespace kt::testing
