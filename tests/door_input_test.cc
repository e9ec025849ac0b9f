// The line editor: stacked and saved commands, control keys, the limits.

#include <chrono>
#include <string>
#include <thread>

#include "door/end_call.h"
#include "door/input.h"
#include "door/output.h"
#include "door/session.h"
#include "tests/door_fixture.h"

namespace kt::testing {
namespace {

class InputTest : public DoorTest {};

TEST_F(InputTest, SemicolonsStackAnswersForTheNextQuestions) {
  Type("M;12;P\r");
  EXPECT_EQ(ReadLine(s_), "M");
  EXPECT_EQ(s_.CommandStack, "12\rP\r");
  EXPECT_EQ(ReadLine(s_), "12");
  EXPECT_EQ(ReadLine(s_), "P");
  EXPECT_EQ(s_.CommandStack, "");
  // Stacked keys are echoed like typed ones.
  EXPECT_EQ(Sent(), "M;12;P\r\n12\r\nP\r\n");
}

TEST_F(InputTest, TwoSemicolonsGiveAnEmptyAnswer) {
  Type("A;;B\r");
  EXPECT_EQ(ReadLine(s_), "A");
  EXPECT_EQ(ReadLine(s_), "");
  EXPECT_EQ(ReadLine(s_), "B");
}

TEST_F(InputTest, TrailingSlashSavesTheLineAndStillRunsIt) {
  Type("M;12;P/\r");
  EXPECT_EQ(ReadLine(s_), "M");
  EXPECT_EQ(s_.SavedCommand, "M;12;P");
  EXPECT_EQ(s_.CommandStack, "12\rP\r");
  EXPECT_NE(Sent().find("\r\nCommand Saved -+- Ctrl-R to Re-use.\n\r"), std::string::npos);
}

TEST_F(InputTest, CtrlRReplaysTheSavedCommand) {
  s_.SavedCommand = "M;12;P";
  Type("x\x12");  // what was typed before is replaced
  EXPECT_EQ(ReadLine(s_), "M");
  EXPECT_EQ(s_.CommandStack, "12\rP\r");
  EXPECT_EQ(ReadLine(s_), "12");
  EXPECT_EQ(ReadLine(s_), "P");
  EXPECT_EQ(Sent(), "xM;12;P\r\n12\r\nP\r\n");
}

TEST_F(InputTest, BackspaceOnAnEmptyLineDoesNothing) {
  Type("\b\bab\b\r");
  EXPECT_EQ(ReadLine(s_), "a");
  EXPECT_EQ(Sent(), "ab\b \b\r\n");
}

TEST_F(InputTest, CodesAbove127AreIgnored) {
  Type(std::string("a\x80\xff\x01", 4) + "\r");
  EXPECT_EQ(ReadLine(s_), "a");
}

// DEL is the Backspace key of today's terminals: it erases exactly as Ctrl-H
// does, so the answer is what the caller's screen shows.
TEST_F(InputTest, DeleteErasesLikeBackspace) {
  struct Case {
    std::string typed, answer, echoed;
  } cases[] = {
      {"Nova\x7f\r", "Nov", "Nova\b \b\r\n"},
      {"13\x7f" "2\r", "12", "13\b \b2\r\n"},
      {"13\b2\r", "12", "13\b \b2\r\n"},
      {"\x7f\x7fx\x7f\x7f\r", "", "x\b \b\r\n"},
  };
  for (const Case& c : cases) {
    Type(c.typed);
    EXPECT_EQ(ReadLine(s_), c.answer) << c.typed;
    EXPECT_EQ(Sent(), c.echoed) << c.typed;
  }
  MakeLocalCall();
  Key("Nova\x7f\r");
  EXPECT_EQ(ReadLine(s_), "Nov");
  EXPECT_NE(Screen().find("Nova\b \b"), std::string::npos);
}

// A caller's terminal sends its arrow, function and editing keys as escape
// sequences: none of them reaches the answer or the screen.
TEST_F(InputTest, KeysThatSendEscapeSequencesAreDropped) {
  struct Case {
    const char* key;
    std::string typed;
  } cases[] = {
      {"arrows", "\x1b[A\x1b[B\x1b[D\x1b[C"},
      {"arrows in application mode", "\x1bOA\x1bOB"},
      {"Home, End, Insert, Delete", "\x1b[1~\x1b[4~\x1b[2~\x1b[3~"},
      {"F1 and F5 (not the sysop's keys)", "\x1bOP\x1b[15~\x1b[[E"},
      {"Ctrl-arrow", "\x1b[1;5C"},
      {"a terminal's report", "\x1b[?1;2c"},
  };
  for (const Case& c : cases) {
    Type("a" + c.typed + "b\r");
    EXPECT_EQ(ReadLine(s_), "ab") << c.key;
    EXPECT_EQ(Sent(), "ab\r\n") << c.key;
  }
}

// ESC with nothing after it is the ESC key; what follows later is typed.
// A lone ESC is a key once the rest of a sequence has not come in time;
// nothing waits for it meanwhile (the input wait comes back for it).
int TakeEscape(Line& line) {
  EXPECT_EQ(line.TakeChar(), -1);
  EXPECT_GE(line.EscapeWaitMs(), 0);
  for (int tries = 0; tries < 1000; ++tries) {
    const int c = line.TakeChar();
    if (c >= 0) return c;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

TEST_F(InputTest, LoneEscIsStillAnEsc) {
  Type("\x1b");
  EXPECT_EQ(TakeEscape(s_.line), 27);
  EXPECT_EQ(s_.line.EscapeWaitMs(), -1);
  Type("[A\r");
  EXPECT_EQ(ReadLine(s_), "[A");
  Type("\x1b\x1b[Bq\r");  // ESC and then a whole sequence: at once
  EXPECT_EQ(s_.line.TakeChar(), 27);
  EXPECT_EQ(ReadLine(s_), "q");
}

TEST_F(InputTest, UpperCaseAndNumberAnswers) {
  Type("abc\r1e9\r250\r");
  EXPECT_EQ(ReadLineUpper(s_), "ABC");
  EXPECT_EQ(ReadNumberText(s_), "");
  EXPECT_EQ(ReadNumberText(s_), "250");
}

TEST_F(InputTest, AskYesNoRepeatsUntilYNOrEmpty) {
  Type("maybe;y\r\r");
  EXPECT_EQ(AskYesNo(s_, "Sure (Y/N) [N]? "), "");  // the stack is dropped after a refusal
  Type("x\rno\r");
  EXPECT_EQ(AskYesNo(s_, "Sure? "), "N");
  EXPECT_EQ(Sent(), "Sure (Y/N) [N]? maybe;y\r\nSure (Y/N) [N]? \r\nSure? x\r\nSure? no\r\n");
}

TEST_F(InputTest, LocalKeysAnswerToo) {
  Key("yes\r");
  EXPECT_EQ(ReadLine(s_), "yes");
  EXPECT_NE(Screen().find("yes\r\n"), std::string::npos);
}

TEST_F(InputTest, CallerWhoNeverPressesEnterIsDroppedAfter180Seconds) {
  clock_.SetStep(0.25);  // time passes while the keys come in
  Type(std::string(2000, 'a'));
  try {
    ReadLine(s_);
    FAIL() << "no inactivity limit";
  } catch (const EndCall& e) {
    EXPECT_EQ(e.reason(), EndReason::kInactivity);
  }
  EXPECT_GT(s_.LineBuffer.size(), 100u);
  EXPECT_LT(s_.LineBuffer.size(), 2000u);
  std::string sent = Sent();
  EXPECT_EQ(sent.substr(sent.size() - 23), "a\r\nUSER FELL ASLEEP!\a\n\r");
}

TEST_F(InputTest, InactivityDeadlineIsSetPerQuestionAndSurvivesMidnight) {
  clock_.Set(86390);
  s_.EndTime = 86390 + 3600;
  clock_.SetStep(1);
  try {
    ReadLine(s_);
    FAIL();
  } catch (const EndCall& e) {
    EXPECT_EQ(e.reason(), EndReason::kInactivity);
  }
  // Dropped 180 seconds after the question, past midnight.
  EXPECT_GT(clock_.Peek(), 86400 + 170);
  EXPECT_LT(clock_.Peek(), 86400 + 190);
}

TEST_F(InputTest, LocalCallHasNoInactivityLimitButATimeLimit) {
  MakeLocalCall();
  s_.EndTime = clock_.Peek() + 600;
  clock_.SetStep(5);
  try {
    ReadLine(s_);
    FAIL();
  } catch (const EndCall& e) {
    EXPECT_EQ(e.reason(), EndReason::kTimeLimit);
  }
  EXPECT_NE(Screen().find("\a\a\aTIME LIMIT EXCEEDED!\a\a\a\r\n"), std::string::npos);
}

TEST_F(InputTest, ZeroMinutesEndsTheCallAtTheFirstCheck) {
  s_.EndTime = clock_.Peek() - 3;
  try {
    ReadLine(s_);
    FAIL();
  } catch (const EndCall& e) {
    EXPECT_EQ(e.reason(), EndReason::kTimeLimit);
  }
}

TEST_F(InputTest, HangUpAtAQuestionEndsTheCall) {
  Type("ab");
  HangUp();
  try {
    ReadLine(s_);
    FAIL();
  } catch (const EndCall& e) {
    EXPECT_EQ(e.reason(), EndReason::kCarrierLost);
  }
  EXPECT_EQ(s_.LineBuffer, "a");  // taken before the hang-up; its echo found the line gone
}

TEST_F(InputTest, PauseEndsOnAKeyWithoutTakingIt) {
  Type("k");
  Pause(s_, 30);
  EXPECT_EQ(TakeAnyKey(s_), 'k');
  clock_.SetStep(1);
  Pause(s_, 3);  // ends by the clock
}

}  // namespace
}  // namespace kt::testing
