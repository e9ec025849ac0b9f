// The sysop's function keys, the lockout list, the time-left displays,
// tunes and display files.

#include <chrono>
#include <limits>
#include <string>
#include <thread>

#include "door/end_call.h"
#include "door/input.h"
#include "door/key_decoder.h"
#include "door/lockout.h"
#include "door/output.h"
#include "door/session.h"
#include "door/sound.h"
#include "door/status.h"
#include "door/sysop_keys.h"
#include "door/text_display.h"
#include "tests/door_fixture.h"

namespace kt::testing {
namespace {

class SysopTest : public DoorTest {};

// Each case feeds one terminal's byte form into a fresh decoder and expects exactly one key back
// with nothing left over. Several forms give the same F4, F5 or F10, including forms with a
// parameter after a semicolon.
TEST(KeyDecoderTest, FunctionKeysInEveryTerminalsForm) {
  struct Case {
    std::string bytes;
    int key;
  } cases[] = {
      {"\x1bOS", kKeyF4},     {"\x1b[14~", kKeyF4},   {"\x1b[[D", kKeyF4},  {"\x1b[1;2S", kKeyF4},
      {"\x1b[15~", kKeyF5},   {"\x1b[[E", kKeyF5},    {"\x1b[19~", kKeyF8}, {"\x1b[20~", kKeyF9},
      {"\x1b[21~", kKeyF10},  {"\x1b[21;5~", kKeyF10}, {"a", 'a'},          {"\x1b", kEsc},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    d.Feed(c.bytes);
    // Passing true lets a lone ESC come out at once, which the last case relies on. The message
    // prints the bytes after the ESC so a failing case can be told apart.
    EXPECT_EQ(d.Next(true), c.key) << c.bytes.substr(1);
    EXPECT_TRUE(d.Empty());
  }
}

TEST(KeyDecoderTest, LoneEscIsToldApartFromASequenceStillComing) {
  KeyDecoder d;
  d.Feed("\x1b[2");
  // Under false an incomplete prefix is kept buffered, so the next Feed appends to it and
  // completes the sequence.
  EXPECT_EQ(d.Next(false), kNoKey);  // may still become F9
  d.Feed("0~x");
  EXPECT_EQ(d.Next(false), kKeyF9);
  EXPECT_EQ(d.Next(false), 'x');
  d.Feed("\x1b");
  EXPECT_EQ(d.Next(false), kNoKey);
  // A lone ESC stays pending under false and comes out as kEsc only once the caller passes true,
  // meaning no more bytes are coming.
  EXPECT_EQ(d.Next(true), kEsc);
  d.Feed("\x1bq");  // ESC and a letter: the ESC, then the letter
  EXPECT_EQ(d.Next(false), kEsc);
  EXPECT_EQ(d.Next(false), 'q');
  d.Feed("\x1b[A");  // other keys' sequences are dropped whole
  EXPECT_EQ(d.Next(false), kNoKey);
  // Empty after the dropped sequence shows none of its bytes linger to be read later as letters.
  EXPECT_TRUE(d.Empty());
}

// The F8 bytes interrupt ReadLine. 200 answers the sysop's question and the second CR ends the
// caller's line. EndTime becomes now plus 5400 seconds because 200 is above the 90-minute cap.
TEST_F(SysopTest, F8SetsTheTimeAtMost90Minutes) {
  s_.EmitText = "Command? ";
  Key("\x1b[19~200\r\r");
  ReadLine(s_);
  EXPECT_EQ(s_.EndTime, clock_.Peek() + 90 * 60);
  std::string screen = Screen();
  // The question and its default of 60 appear on the local screen, while the repeated prompt is
  // checked in what was sent to the caller.
  EXPECT_NE(screen.find("\r\nSysOp, how many minutes till user is forced off [ 60 ] 200\r\n"), std::string::npos);
  EXPECT_NE(Sent().find("Command? "), std::string::npos);  // the interrupted prompt again
}

// The sysop's minutes are read as a typed number: blanks inside ignored,
// an exponent counted.
TEST_F(SysopTest, F8ReadsTheWholeTypedNumber) {
  // "1E9" shows the cap applies after the exponent is counted. "2.5" gives 150 seconds, so
  // fractions are kept.
  const std::pair<std::string, double> kCases[] = {{"1E1", 10}, {"1 5", 15}, {"2.5", 2.5}, {"1E9", 90}};
  for (const auto& [answer, minutes] : kCases) {
    Key("\x1b[19~" + answer + "\r\r");
    ReadLine(s_);
    EXPECT_EQ(s_.EndTime, clock_.Peek() + minutes * 60) << answer;
  }
}

// A bare Enter leaves EndTime exactly as it was rather than being read as zero minutes.
TEST_F(SysopTest, F8WithAnEmptyAnswerChangesNothing) {
  double before = s_.EndTime;
  Key("\x1b[19~\r\r");
  ReadLine(s_);
  EXPECT_EQ(s_.EndTime, before);
}

// F10 opens chat inside ReadLine. The second thread moves the clock ten minutes and then sends
// ESC. Time left is expected unchanged, so the 600 chat seconds must be added to EndTime. The
// inactivity deadline restarts 240 seconds from the advanced clock.
TEST_F(SysopTest, ChatTimeIsNotCharged) {
  double left_before = s_.EndTime - clock_.Peek();
  Key("\x1b[21~hi");
  std::thread sysop([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    clock_.Advance(600);  // a ten-minute chat
    Key("\x1b");
  });
  Type("yo");
  ReadLine(s_);  // chat runs inside the question, and its end answers it
  // Joining before the checks makes the clock advance visible and keeps the thread from outliving
  // the fixture.
  sysop.join();
  EXPECT_EQ(s_.EndTime - clock_.Peek(), left_before);
  EXPECT_EQ(s_.InactivityDeadline, clock_.Peek() + 240);
  std::string sent = Sent();
  EXPECT_NE(sent.find("Hi John!  This is Sy,\n\r"), std::string::npos);
  EXPECT_NE(sent.find("\r\nChat mode terminated\n\r"), std::string::npos);
  EXPECT_NE(Screen().find("Sy - Hit ESC to exit chat mode"), std::string::npos);
}

// In a remote call, F9 flips LocalEcho between 0 and -1. Turning it off clears the local screen
// and turning it on shows SNOOP ON. After MakeLocalCall the key changes nothing and writes
// nothing.
TEST_F(SysopTest, F9SnoopsOnlyInARemoteCall) {
  HandleSysopKey(s_, kKeyF9);
  EXPECT_EQ(s_.LocalEcho, 0);
  EXPECT_NE(Screen().find("\x1b[2J"), std::string::npos);
  HandleSysopKey(s_, kKeyF9);
  EXPECT_EQ(s_.LocalEcho, -1);
  EXPECT_NE(Screen().find("SNOOP ON"), std::string::npos);

  MakeLocalCall();
  HandleSysopKey(s_, kKeyF9);
  EXPECT_EQ(s_.LocalEcho, -1);
  EXPECT_EQ(Screen(), "");
}

// F4 sets both sound flags to -1 and reports only on the local screen. F5 must throw EndCall with
// kSysopExit, so FAIL marks a return without the throw.
TEST_F(SysopTest, F4TogglesLocalSoundAndF5EndsTheCall) {
  HandleSysopKey(s_, kKeyF4);
  EXPECT_EQ(s_.LocalSound, -1);
  EXPECT_EQ(s_.RemoteSound, -1);
  EXPECT_EQ(Screen(), "\r\nSound ON\r\n");
  EXPECT_EQ(Sent(), "");
  try {
    HandleSysopKey(s_, kKeyF5);
    FAIL();
  } catch (const EndCall& e) {
    EXPECT_EQ(e.reason(), EndReason::kSysopExit);
  }
}

// The F4 bytes and 'x' are queued before PrintLine. The sysop key is acted on only at the next
// WaitForInput, whose deadline is one second past the clock's seconds since midnight.
TEST_F(SysopTest, FunctionKeyDuringOutputWaitsForTheNextWaitAndOutputGoesOn) {
  Key("\x1bOS");
  Key("x");
  PrintLine(s_, "text");
  EXPECT_EQ(s_.LocalSound, 0);  // an action's output never acts on a sysop key
  EXPECT_EQ(Sent(), "text\n\r");
  WaitForInput(s_, s_.clock.SecondsSinceMidnight() + 1);
  EXPECT_EQ(s_.LocalSound, -1);
  EXPECT_EQ(TakeAnyKey(s_), 'x');  // the key behind it is kept
}

// Matching ignores case and extra blanks, so "JOHN   SMITH " on a CRLF line locks out John Smith.
// The typed key answers the pause before EndCall is thrown.
TEST_F(SysopTest, LockoutEntryInCapitalsMatches) {
  dir_.Write("lockout.dat", "Somebody Else\r\nJOHN   SMITH \r\n");
  Type("x");  // ends the pause at once
  try {
    CheckLockout(s_);
    FAIL();
  } catch (const EndCall& e) {
    EXPECT_EQ(e.reason(), EndReason::kLockedOut);
  }
  EXPECT_EQ(Sent(), "\r\n\aYOUR ACCESS TO THIS GAME HAS BEEN REVOKED!\a\r\nPlease contact your sysop Sy Op.\r\n");
}

// With no last name, a line is compared with the first name alone. A guest matches only a line
// starting with his tag in brackets, case ignored on either side. A tagged line never matches a
// caller without a tag.
TEST_F(SysopTest, LockoutKnowsAOneWordNameAndAGuestByHisBbsTag) {
  struct Case {
    std::string first, guest, line;
    bool locked;
  } cases[] = {
      {"Bob", "", "Bob", true},
      {"Bob", "RUSTY", "[RUSTY]Bob", true},
      {"Bob", "RUSTY", "[rusty]BOB", true},
      {"Bob", "RUSTY", "Bob", false},  // this BBS's Bob is another caller
      {"Bob", "", "[RUSTY]Bob", false},
  };
  for (const Case& c : cases) {
    s_.FirstName = c.first;
    s_.LastName = "";
    s_.GuestTag = c.guest;
    dir_.Write("lockout.dat", c.line + "\r\n");
    // Each case queues its own key, since a locked-out case uses one for its pause.
    Type("x");  // ends the pause at once
    bool locked = false;
    try {
      CheckLockout(s_);
    } catch (const EndCall& e) {
      locked = e.reason() == EndReason::kLockedOut;
    }
    EXPECT_EQ(locked, c.locked) << c.line << " for guest of " << c.guest;
  }
}

// A missing file, an empty file and a file without the caller's name all return without throwing
// and send nothing.
TEST_F(SysopTest, MissingOrEmptyLockoutListLocksNobodyOut) {
  CheckLockout(s_);
  dir_.Write("lockout.dat", "");
  CheckLockout(s_);
  dir_.Write("lockout.dat", "Jane Smith\n");
  CheckLockout(s_);
  EXPECT_EQ(Sent(), "");
}

// The minute in TimeLeftText is compared with LastMinuteShown. 12 equals 12, so nothing is sent. 5
// differs and falls in the last five minutes, so with ANSI it comes with a bell and a highlight.
TEST_F(SysopTest, WarnTimeLeftShowsAChangeOfMinutesAndHighlightsTheLastFive) {
  s_.AnsiUser = 1;
  s_.TimeLeftText = " 12:30  ";
  s_.LastMinuteShown = 12;
  WarnTimeLeft(s_);
  EXPECT_EQ(Sent(), "");
  s_.TimeLeftText = " 5:59  ";
  WarnTimeLeft(s_);
  EXPECT_EQ(Sent(), "\x1b[0;33;40m\r\n\a\x1b[0;35;40;5;1mTime Left: 5:59  \r\n\x1b[0;35;40m\r\n");
  EXPECT_EQ(s_.LastMinuteShown, 5);
}

// An eleven-digit drop-file value is printed as given. An infinite EndTime goes through
// ShowTimeLeft. Zeroing NextClockUpdate forces the next redraw, where 125 seconds shows as " 2:05
// ".
TEST_F(SysopTest, TimeLeftFromAHugeDropFileValueIsHeldToItsRange) {
  s_.TimeLeftText = "99999999999";  // minutes left as the drop file gave them
  s_.LastMinuteShown = 0;
  WarnTimeLeft(s_);
  EXPECT_NE(Sent().find("Time Left:99999999999"), std::string::npos);
  s_.EndTime = std::numeric_limits<double>::infinity();
  ShowTimeLeft(s_);
  s_.EndTime = clock_.Peek() + 125;
  s_.NextClockUpdate = 0;
  ShowTimeLeft(s_);
  EXPECT_EQ(s_.TimeLeftText, " 2:05  ");
}

// The name "John Smith" plus 69 blanks fills 79 columns of row 25, with the title placed over it
// at column 34. The clock is written at column 71 between cursor save and restore. At 31 seconds
// past the end, minutes round down: -1 minute plus 29 seconds gives "-1:29" in red.
TEST_F(SysopTest, StatusLineAndClockOnRow25) {
  s_.EndTime = clock_.Peek() + 125;
  DrawStatusLine(s_);
  ShowTimeLeft(s_);
  EXPECT_EQ(s_.TimeLeftText, " 2:05  ");
  std::string screen = Screen();
  EXPECT_NE(screen.find("\x1b[25;1H\x1b[0;1;36;44mJohn Smith" + std::string(69, ' ') + "\x1b[25;34H\x1b[0;1;33;46m Korvex Trader "),
            std::string::npos);
  EXPECT_NE(screen.find("\x1b" "7\x1b[25;71H\x1b[0;1;36;44m 2:05  \x1b" "8"), std::string::npos);
  s_.EndTime = clock_.Peek() - 30;
  clock_.Advance(1);
  ShowTimeLeft(s_);
  EXPECT_EQ(s_.TimeLeftText, "-1:29  ");
  EXPECT_NE(Screen().find("\x1b[0;1;31;44m-1:29  "), std::string::npos);
}

// Without ANSI, tunes 2 and 1 together send one bell. With ANSI, tunes 4 and 9 each send the same
// music string. After ToggleSound, PlayTune sends nothing, so only "Sound OFF" appears.
TEST_F(SysopTest, TunesAreBellsOrAnsiMusic) {
  PlayTune(s_, 2);
  PlayTune(s_, 1);
  EXPECT_EQ(Sent(), "\a");
  s_.AnsiUser = 1;
  PlayTune(s_, 4);
  PlayTune(s_, 9);  // the last one chosen
  EXPECT_EQ(Sent(), "\x1b[MBO5L48P64CP64C\x0e\x1b[MBO5L48P64CP64C\x0e");
  s_.AnsiUser = 0;
  ToggleSound(s_);
  PlayTune(s_, 1);
  EXPECT_EQ(Sent(), "Sound OFF\r\n");
}

// The name is found whatever its case. CRLF and LF both become "\n\r", and the text stops at the
// Ctrl-Z byte. A missing file shows error 53 on the local screen ahead of the message, and the
// message is also written to ktmesg.dat.
TEST_F(SysopTest, ShowTextFileTypesTheFileAndReportsAMissingOne) {
  dir_.Write("KTOPEN.ASC", "first\r\nsecond\nthird\x1ajunk");
  ShowTextFile(s_, "KTOPEN.Asc");
  EXPECT_EQ(Sent(), "\r\nCntl-X to Stop\n\r\r\nfirst\n\rsecond\n\rthird\n\r\r\n");
  EXPECT_EQ(Screen().find("DEBUG"), std::string::npos);
  ShowTextFile(s_, "ktinstr.doc");
  EXPECT_EQ(Sent(), "\r\nCntl-X to Stop\n\r\r\n\r\n*** GAME FILE [ktinstr.doc] NOT FOUND! ***\n\r");
  // The failed open is noted on the local screen by the main trap first.
  std::string screen = Screen();
  size_t entry = screen.find("KT DEBUG Error Trap Entry ERL= ");
  ASSERT_NE(entry, std::string::npos) << screen;
  EXPECT_NE(screen.find("  ERR=  53\r\n", entry), std::string::npos) << screen;
  EXPECT_LT(entry, screen.find("*** GAME FILE [ktinstr.doc] NOT FOUND! ***"));
  EXPECT_EQ(dir_.Slurp("ktmesg.dat"), "*** GAME FILE [ktinstr.doc] NOT FOUND! ***\r\n");
}

// Ctrl-X typed ahead stops the listing after "2", and the letters before it are not left in
// CommandStack.
TEST_F(SysopTest, CtrlXStopsAListingAfterTheCurrentLine) {
  dir_.Write("list.txt", "1\n2\n3\n4\n5\n6\n");
  s_.CommandStack = "";
  Type("ab\x18");  // typed while the listing runs
  ShowTextFile(s_, "list.txt");
  EXPECT_EQ(Sent(), "\r\nCntl-X to Stop\n\r\r\n1\n\r2\n\r\r\n");
  EXPECT_EQ(s_.CommandStack, "");
}

}  // namespace
}  // namespace kt::testing
