// Radio messages sent from the ship's computer and read by the next
// callers, the message log and the galactic newspaper.

#include <gtest/gtest.h>

#include "game/computer/computer.h"
#include "game/teams/radio.h"
#include "game/teams/radio_check.h"
#include "gamedata/radio_file.h"
#include "tests/game_harness.h"

namespace kt {
namespace {

using testing::GameHarness;
using testing::Has;

// Stored radio text is fixed width, so expected texts are right-filled with blanks up to
// kRadioTextSize to compare equal with what the file holds.
std::string Padded(const std::string& text) { return text + std::string(kRadioTextSize - text.size(), ' '); }

// Reads records 1 through Count() in file order, so index 0 is the first message written.
std::vector<RadioMessage> RadioMessages() {
  RadioFile file;
  file.Open();
  std::vector<RadioMessage> all;
  for (int n = 1; n <= file.Count(); ++n) all.push_back(file.Read(n));
  return all;
}

class RadioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* names[] = {"Star Lord", "Nova", "Orion", "Vega", "Starbuck"};
    // Record r gets names[r - 2]: Star Lord is 2, Nova 3, Orion 4, Vega 5 and Starbuck 6, which
    // the expected recipients and senders below rely on.
    for (int r = 2; r <= 6; ++r) h_.universe().AddPlayer(r, names[r - 2], 3);
  }
  // The computer for `player` with the typed answers; its items end with 1.
  std::string Computer(int player, const std::string& answers) {
    h_.PlayAs(player);
    // The appended "1" answers the computer's next prompt after the scripted item, which is why
    // Next::kArrive is expected on return.
    h_.TypeAnswers(answers + "1\r");
    Next next = Next::kMainPrompt;
    EXPECT_FALSE(h_.Run([&] { next = kt::Computer(h_.game()); }).has_value());
    EXPECT_EQ(Next::kArrive, next);
    return h_.Output();
  }
  // The radio check at login of `player`.
  std::string LogIn(int player) {
    h_.PlayAs(player);
    h_.Run([&] { CheckRadio(h_.game(), player, false); });
    return h_.Output();
  }
  GameHarness h_;
};

TEST_F(RadioTest, BroadcastGoesToTheNewspaperAndIsShownFifteenTimes) {
  // Item 5 is the radio; "all" makes it a broadcast, two lines are typed, then empty answers end
  // the text and accept the default send.
  std::string out = Computer(2, "5\rall\rHello galaxy\rTrade at 12\r\r\r");
  EXPECT_TRUE(Has(out, "Warming up sub-space radio."));
  EXPECT_TRUE(Has(out, "This will be a broadcast message to ALL players"));
  EXPECT_FALSE(Has(out, "Tuning in to"));
  EXPECT_TRUE(Has(out, "    Due to the distances involved, lines are limited to 74 chars."));
  EXPECT_TRUE(Has(out, "    [" + std::string(72, '-') + "]"));
  EXPECT_EQ(2u, testing::Occurrences(out, "Line Saved. Press [ENTER] to SEND."));
  EXPECT_TRUE(Has(out, "Listing..\r\n\r\nHello galaxy\r\nTrade at 12\r\n"));
  EXPECT_TRUE(Has(out, "OK to send? ([Y]/n) ?"));
  EXPECT_TRUE(Has(out, "Activating Transmitter..."));
  EXPECT_TRUE(Has(out, "Message Transmitted!"));
  // A broadcast is stored once per line with counter 30, recipient -2 and sender 2, and is also
  // appended to the newspaper file.
  EXPECT_EQ((std::vector<RadioMessage>{{30, -2, 2, Padded("Hello galaxy")}, {30, -2, 2, Padded("Trade at 12")}}),
            RadioMessages());
  EXPECT_EQ("*** Message from: Star Lord\r\n*** Hello galaxy\r\n*** Trade at 12\r\n", h_.dir().Slurp("ktmesg.dat"));

  for (int showing = 1; showing <= 15; ++showing) {
    // 3 + showing % 3 cycles through players 4, 5, 3, never the sender, and each login lowers the
    // counter by 2: after showing 15 it is 30 - 2 * 15 = 0.
    out = LogIn(3 + showing % 3);
    EXPECT_TRUE(Has(out, "Message to: All * From: Star Lord\r\nHello galaxy")) << showing;
    EXPECT_EQ(30 - 2 * showing, RadioMessages()[0].Counter) << showing;
  }
  // With the counter at 0 the broadcast is no longer shown at login.
  out = LogIn(3);
  EXPECT_FALSE(Has(out, "Hello galaxy"));
  EXPECT_TRUE(Has(out, "None Found."));

  out = Computer(2, "8\r");
  EXPECT_TRUE(Has(out, "Cntl-X to Stop"));
  // Item 8 prints the newspaper with "\n\r" line ends, while the file itself holds "\r\n".
  EXPECT_TRUE(Has(out, "*** Message from: Star Lord\n\r*** Hello galaxy\n\r*** Trade at 12\n\r"));
}

TEST_F(RadioTest, PersonalMessageIsShownOnceAndStaysInTheLogs) {
  // "star" matches Star Lord first (declined), then Starbuck (the default answer).
  std::string out = Computer(3, "5\rstar\rN\r\rMeet me at 7\r\rY\r");
  EXPECT_TRUE(Has(out, "Star Lord [Y]? "));
  EXPECT_TRUE(Has(out, "Starbuck [Y]? "));
  EXPECT_TRUE(Has(out, "Tuning in to Starbuck's frequency."));
  // A personal message starts with counter 1, recipient 6 (Starbuck) and sender 3 (Nova), and
  // never reaches the newspaper.
  EXPECT_EQ((std::vector<RadioMessage>{{1, 6, 3, Padded("Meet me at 7")}}), RadioMessages());
  EXPECT_EQ("", h_.dir().Slurp("ktmesg.dat"));

  EXPECT_FALSE(Has(LogIn(2), "Meet me at 7"));
  out = LogIn(6);
  EXPECT_TRUE(Has(out, "Message to: Starbuck * From: Nova\r\nMeet me at 7"));
  // One reading at login spends the single showing, dropping the counter from 1 to 0.
  EXPECT_EQ(0, RadioMessages()[0].Counter);
  EXPECT_TRUE(Has(LogIn(6), "None Found."));

  // Sender -1 is printed as "The Xannor"; recipient 3 makes this message appear only in Nova's
  // log.
  SendRadio(3, -1, "We are coming");
  for (int player : {3, 6}) {
    out = Computer(player, "6\r");
    EXPECT_TRUE(Has(out, "Log of messages sent/recieved.")) << player;
    EXPECT_TRUE(Has(out, "Message to: Starbuck * From: Nova\r\nMeet me at 7")) << player;
    EXPECT_EQ(player == 3, Has(out, "Message to: Nova * From: The Xannor\r\nWe are coming")) << player;
  }
  // Star Lord neither sent nor received a personal message, so item 6 finds nothing for him.
  EXPECT_TRUE(Has(Computer(2, "6\r"), "None Found."));
}

TEST_F(RadioTest, TeamMessageIsStoredForEveryMemberTheSenderIncluded) {
  TeamRecord team;
  team.Name = "Aces";
  team.NameLength = 4;
  team.Captain = 2;
  team.Members = {2, 4, 0, 5};
  h_.universe().PutTeam(1, team);
  for (int r : {2, 4, 5}) {
    PlayerRecord p = h_.universe().Player(r);
    p.Team = 1;
    h_.universe().PutPlayer(r, p);
  }
  // Sent by Orion (4) to "TEAM": the sender is among the recipients, and "Tuning in" is printed
  // for Star Lord, Orion and Vega in member order.
  std::string out = Computer(4, "5\rTEAM\rRegroup\rin sector 9\r\r\r");
  EXPECT_TRUE(Has(out, "Tuning in to Star Lord's frequency.\n\rTuning in to Orion's frequency.\n\r"
                       "Tuning in to Vega's frequency."));
  std::vector<RadioMessage> all = RadioMessages();
  ASSERT_EQ(6u, all.size());
  // Records are grouped by recipient, each recipient getting both lines in order, so lines
  // alternate at even and odd indexes.
  const int order[] = {2, 2, 4, 4, 5, 5};
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(1, all[i].Counter);
    EXPECT_EQ(order[i], all[i].Recipient);
    EXPECT_EQ(4, all[i].Sender);
    EXPECT_EQ(Padded(i % 2 == 0 ? "Regroup" : "in sector 9"), all[i].Text);
  }
  EXPECT_EQ("", h_.dir().Slurp("ktmesg.dat"));

  // Nova has no team, so "team" is refused and no record is added.
  out = Computer(3, "5\rteam\r");
  EXPECT_TRUE(Has(out, "You Don't belong to a team!"));
  EXPECT_EQ(6u, RadioMessages().size());
}

TEST_F(RadioTest, LineLimitsAndRefusals) {
  // A line over 74 characters comes back as typed input cut to 73.
  std::string out = Computer(2, "5\rall\r" + std::string(80, 'x') + "\r!\r\r\r");
  EXPECT_TRUE(Has(out, "Too Long!"));
  // The cut 73-character line is completed by the "!" typed next, giving 74 characters.
  EXPECT_EQ(Padded(std::string(73, 'x') + "!"), RadioMessages().at(0).Text);
  EXPECT_EQ(1u, RadioMessages().size());

  // Ten lines fill the message; it can still be held back.
  std::string lines;
  for (int i = 1; i <= 10; ++i) lines += "line " + std::to_string(i) + "\r";
  // The empty answer accepts the default for "Nova [Y]?"; ten lines are typed, the last one fills
  // the message, and "N" declines sending, so the count stays at 1.
  out = Computer(2, "5\rnova\r\r" + lines + "N\r");
  EXPECT_TRUE(Has(out, "line 9\r\nLAST LINE!\r\n"));
  EXPECT_TRUE(Has(out, "Message Full!"));
  EXPECT_EQ(9u, testing::Occurrences(out, "Line Saved."));
  EXPECT_TRUE(Has(out, "line 1\r\nline 2\r\n"));
  EXPECT_TRUE(Has(out, "line 10\r\n"));
  EXPECT_EQ(1u, RadioMessages().size());

  out = Computer(2, "5\rnobody\r");
  EXPECT_TRUE(Has(out, "Not found."));
  // Ending the text at once, with no lines, skips the listing and stores nothing.
  out = Computer(2, "5\rnova\r\r\r");  // no lines: nothing to send
  EXPECT_FALSE(Has(out, "Listing.."));
  EXPECT_EQ(1u, RadioMessages().size());
}

TEST_F(RadioTest, NewspaperMissing) {
  // No broadcast has been sent, so the newspaper file was never created.
  std::string out = Computer(2, "8\r");
  EXPECT_TRUE(Has(out, "*** GAME FILE [ktmesg.dat] NOT FOUND! ***"));
}

}  // namespace
}  // namespace kt
