// The output operations over a real line and console: exact bytes sent.

#include <string>

#include "door/end_call.h"
#include "door/input.h"
#include "door/output.h"
#include "door/session.h"
#include "door/status.h"
#include "tests/door_fixture.h"

namespace kt::testing {
namespace {

// Each test works on the fixture's session s_; Sent() gives the bytes put on the line and Screen()
// what the console showed, each counting only what came since its last call, as the loop below
// relies on.
class OutputTest : public DoorTest {};

TEST_F(OutputTest, LineEndsDifferBetweenSendLineAndEmit) {
  SendLine(s_, "one");
  PrintLine(s_, "two");
  PrintText(s_, "three");
  Prompt(s_, "Command? ");
  // SendLine ends a line with CR LF and PrintLine with LF CR; PrintText and Prompt add no line
  // end.
  EXPECT_EQ(Sent(), "one\r\ntwo\n\rthreeCommand? ");
  // The console gets CR LF after both lines, and a colour code before the PrintText text.
  EXPECT_EQ(Screen(), "one\r\ntwo\r\n\x1b[0;37;40mthreeCommand? ");
}

TEST_F(OutputTest, FieldsAreCutPaddedAndRightAligned) {
  PrintField(s_, 5, "abcdefg");
  PrintField(s_, 5, "ab");
  PrintRight(s_, 5, "ab");
  PrintRight(s_, 3, "abcdef");
  // PrintField cuts "abcdefg" to "abcde" and pads "ab" to "ab   "; PrintRight pads on the left ("
  // ab") and keeps the last characters of longer text ("abcdef" at 3 gives "def").
  EXPECT_EQ(Sent(), "abcdeab      abdef");
}

TEST_F(OutputTest, PrintCentredRoundsHalvesToEven) {
  struct Case {
    std::string text;
    size_t blanks;
  } cases[] = {
      {std::string(13, 'x'), 32},  // 32.5 -> 32
      {std::string(14, 'x'), 32},
      {std::string(11, 'x'), 34},  // 33.5 -> 34
      {std::string(78, 'x'), 0},
  };
  // The blanks are (78 - length) / 2, with halves rounded to even: 13 characters give 65 / 2 =
  // 32.5, so 32 blanks; 11 characters give 33.5, so 34.
  for (const Case& c : cases) {
    PrintCentred(s_, c.text);
    EXPECT_EQ(Sent(), std::string(c.blanks, ' ') + c.text + "\r\n") << c.text.size();
  }
  // Text wider than 78 gets no blanks rather than a negative count.
  PrintCentred(s_, std::string(79, 'y'));
  EXPECT_EQ(Sent(), std::string(79, 'y') + "\r\n");
  // Empty text gives the line end alone, not 39 blanks.
  PrintCentred(s_, "");
  EXPECT_EQ(Sent(), "\r\n");
}

TEST_F(OutputTest, ColourIsSentOnlyWhenItChangesButBrightAndBlinkForceIt) {
  s_.AnsiUser = 1;
  s_.Fore = 3;
  SendLine(s_, "a");
  SendLine(s_, "b");
  s_.Fore = 2;
  SendLine(s_, "c");
  s_.Bright = 1;
  SendLine(s_, "d");
  SendLine(s_, "e");  // the code after a bright one is sent again
  s_.Blink = 1;
  s_.Fore = 5;
  SendLine(s_, "f");
  // Fore 3 sends 33 and Back 0 sends 40; "b" gets no code because the colour did not change; "e"
  // gets a code again, without the ;1 that "d" had; "f" gets ;5 for blink and no ;1.
  EXPECT_EQ(Sent(),
            "\x1b[0;33;40ma\r\nb\r\n\x1b[0;32;40mc\r\n\x1b[0;32;40;1md\r\n\x1b[0;32;40me\r\n"
            "\x1b[0;35;40;5mf\r\n");
  // Same foreground and background fall back to yellow on black.
  s_.Fore = 4;
  // Fore 4 on Back 4 would be unreadable, so 33;40 goes out instead.
  s_.Back = 4;
  SendLine(s_, "g");
  EXPECT_EQ(Sent(), "\x1b[0;33;40mg\r\n");
}

TEST_F(OutputTest, LocalScreenGetsPcColoursTurnedBackIntoAnsi) {
  s_.AnsiUser = 1;
  s_.Fore = 1;  // red: PC colour 4
  s_.Bright = 1;
  // The console puts the bright ;1 before the colour numbers, where the line puts it last.
  SendLine(s_, "x");
  // Bright red on black, as the local screen maps and then turns it back.
  EXPECT_EQ(Screen(), "\x1b[0;1;31;40mx\r\n");
}

TEST_F(OutputTest, CallerWithoutAnsiGetsNoColourCodes) {
  // AnsiUser keeps the fixture's value here, so Fore and Bright produce no escape codes.
  s_.Fore = 1;
  s_.Bright = 1;
  SendLine(s_, "plain");
  EXPECT_EQ(Sent(), "plain\r\n");
}

TEST_F(OutputTest, AlertHighlightsAndCancelsStackedCommands) {
  s_.AnsiUser = 1;
  s_.CommandStack = "12\rP\r";
  // Alert empties CommandStack, so commands typed ahead do not run after the warning; its text
  // goes out in blink and bright.
  Alert(s_, "Warning!");
  EXPECT_EQ(s_.CommandStack, "");
  EXPECT_EQ(Sent(), "\x1b[0;33;40m\r\n\x1b[0;33;40;5;1mWarning!\n\r");
}

TEST_F(OutputTest, LocalEchoOffKeepsSendLineOffTheScreenButNotEmit) {
  s_.LocalEcho = 0;
  SendLine(s_, "quiet");
  PrintLine(s_, "loud");
  // PrintLine still reaches the console with LocalEcho 0, followed by a colour code.
  EXPECT_EQ(Screen(), "loud\r\n\x1b[0;37;40m");
  EXPECT_EQ(Sent(), "quiet\r\nloud\n\r");
}

TEST_F(OutputTest, TypeAheadDuringOutputIsKeptForTheNextQuestion) {
  // Keys typed while output runs move into CommandStack, and ReadLine then takes them from there,
  // echoing "N" with CR LF.
  Type("N\r");
  PrintLine(s_, "first");
  PrintLine(s_, "second");
  EXPECT_EQ(s_.CommandStack, "N\r");
  EXPECT_EQ(ReadLine(s_), "N");
  EXPECT_EQ(Sent(), "first\n\rsecond\n\rN\r\n");
}

TEST_F(OutputTest, MorePromptAfter23LinesAndNonStopUntilTheNextQuestion) {
  s_.NonStop = 0;
  Type("NS\r");
  for (int i = 1; i <= 60; ++i) PrintLine(s_, "line " + std::to_string(i));
  std::string sent = Sent();
  const std::string more = "[ENTER] for more, [E] to end, or [NS] for Non-stop ";
  size_t first = sent.find(more);
  ASSERT_NE(first, std::string::npos);
  // After the "NS" answer the remaining lines of the 60 go out with no second prompt.
  EXPECT_EQ(sent.find(more, first + 1), std::string::npos);
  EXPECT_GT(first, sent.find("line 23\n\r"));
  EXPECT_LT(first, sent.find("line 24\n\r"));
  EXPECT_NE(sent.find("Ctrl-X to Stop\n\r"), std::string::npos);
  EXPECT_EQ(s_.NonStop, 1);
  // The next question switches paging back on.
  Type("\r");
  ReadLine(s_);
  EXPECT_EQ(s_.NonStop, 0);
}

// The lines shown before the more-prompt in `screen`, counted from the line "line <first>".
int LinesBeforeMorePrompt(const std::string& screen, int first) {
  const size_t from = screen.find("line " + std::to_string(first) + "\r\n");
  const size_t more = screen.find("[ENTER] for more", from);
  if (from == std::string::npos || more == std::string::npos) return -1;
  int lines = 0;
  for (size_t at = screen.find("\r\n", from); at != std::string::npos && at < more; at = screen.find("\r\n", at + 1))
    ++lines;
  return lines;
}

// In a local call a "more" page fills the rows above the status row, but
// the prompt's own, whatever the console's size, and follows it when it
// changes; the caller of a remote call keeps pages of 23 lines.
TEST_F(OutputTest, LocalPagesFillTheRowsAboveTheStatusRow) {
  const struct {
    int rows, resized_rows;
    bool local;
    int page, resized_page;
  } cases[] = {
      {24, 20, false, 23, 23}, {24, 20, true, 22, 18}, {25, 50, true, 23, 48}, {20, 24, true, 18, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + (c.local ? " local" : " remote"));
    const int screen = UsePtyScreen(c.rows);
    if (c.local) MakeLocalCall();
    DrawStatusLine(s_);
    s_.NonStop = 0;
    s_.LineCount = 0;
    // Enters go to both the console and the line, enough to answer both more prompts in a local
    // call or a remote one.
    Key("\r\r");
    Type("\r\r");
    int n = 1;
    // Printing page + 1 lines puts the first prompt after line `page`, so the second count starts
    // at line page + 1.
    for (; n <= c.page + 1; ++n) PrintLine(s_, "line " + std::to_string(n));
    ResizePtyScreen(c.resized_rows);
    FollowScreenSize(s_);  // as on the window-change signal
    // This loop prints resized_page + 1 lines, so that the second prompt appears.
    for (int end = n + c.resized_page; n <= end; ++n) PrintLine(s_, "line " + std::to_string(n));
    const std::string shown = Drain(screen, 50);
    EXPECT_EQ(LinesBeforeMorePrompt(shown, 1), c.page) << shown;
    EXPECT_EQ(LinesBeforeMorePrompt(shown, c.page + 1), c.resized_page) << shown;
    if (c.local) {  // the status line moved to the new last row
      EXPECT_NE(shown.find("\x1b[" + std::to_string(c.resized_rows) + ";1H"), std::string::npos);
    }
  }
}

TEST_F(OutputTest, MorePromptAnswerEStopsTheListing) {
  Type("e\r");
  for (int i = 1; i <= 23; ++i) PrintLine(s_, "x");
  EXPECT_EQ(s_.StopFlag, "Q");
}

TEST_F(OutputTest, CtrlXDuringOutputStopsAndDropsStackedKeys) {
  s_.CommandStack = "12\rP\r";
  // 0x18 is Ctrl-X.
  Type("\x18");
  PrintLine(s_, "listing");
  EXPECT_EQ(s_.StopFlag, "Q");
  EXPECT_EQ(s_.CommandStack, "");
}

TEST_F(OutputTest, CtrlRDuringOutputQueuesTheSavedCommand) {
  s_.SavedCommand = "M;12;P";
  s_.CommandStack = "5\r";
  // 0x12 is Ctrl-R; it appends SavedCommand after the keys already stacked, with each ';' turned
  // into CR: "M;12;P" becomes "M\r12\rP\r".
  Type("\x12");
  PrintLine(s_, "text");
  EXPECT_EQ(s_.CommandStack, "5\rM\r12\rP\r");
}

TEST_F(OutputTest, CarrierLossDuringOutputEndsTheCall) {
  HangUp();
  try {
    // PrintLine throws EndCall once the dropped line is noticed; the 100 lines give it room to
    // notice.
    for (int i = 0; i < 100; ++i) PrintLine(s_, "into the void");
    FAIL() << "the call went on";
  } catch (const EndCall& e) {
    EXPECT_EQ(e.reason(), EndReason::kCarrierLost);
  }
  EXPECT_NE(Screen().find("(**CARRIER DROPPED**) Returning to bbs!\r\n"), std::string::npos);
}

TEST_F(OutputTest, StopNoticeGoesToTheCallerWhenThereIsNoLocalScreen) {
  // A default Console has no local screen, so StopNotice sends its text to the caller with CR LF.
  s_.console = Console();
  StopNotice(s_, "Please Create KTOPEN.ANS for ANSI graphics users!");
  EXPECT_EQ(Sent(), "Please Create KTOPEN.ANS for ANSI graphics users!\r\n");
}

}  // namespace
}  // namespace kt::testing
