/*
 * Tests the login step, Login, run through a GameHarness with the caller's keys typed in
 * beforehand. A caller with no alias line goes through the alias dialogue and gets the first free
 * player record. A returning caller's record is refreshed for the day. A destroyed ship is
 * reported and renewed, and an oversized ship is cut down to the maximum holds. Each test checks
 * the captured output, the alias file, the news file and the stored player record. LogonTest adds
 * John Smith's alias line and a stored record in slot 4, so those logins find a returning player.
 */
#include <gtest/gtest.h>

#include <array>

#include "game/play/login.h"
#include "gamedata/alias_file.h"
#include "gamedata/fields.h"
#include "gamedata/text_file.h"
#include "tests/game_harness.h"

namespace kt {
namespace {

using testing::GameHarness;

class LoginTest : public ::testing::Test {
 protected:
  // Every test's alias file starts with the Dummy line; the expected file contents in the newcomer
  // test begin with it.
  void SetUp() override { AppendAlias({"Dummy", "Dummy", "Dummy", "Dummy"}); }
  // Runs the login; returns how the call ended if it did.
  std::optional<EndReason> LogIn() {
    // Run gives no value when Login returns normally, and an EndReason such as kLoginRefused when
    // the call is ended.
    return h_.Run([&] { Login(h_.game()); });
  }
  GameHarness h_;
};

TEST_F(LoginTest, NewcomerChoosesAnAliasAndGetsTheFirstFreeRecord) {
  // Record 2 is taken, so the newcomer lands in record 3, the first free one, as the checks below
  // expect.
  h_.universe().AddPlayer(2, "Some One");
  // The typed alias has three blanks, a comma and a quote, and it is stored as "Star Lord Vader":
  // blanks collapse, the alias file's separators are gone and each word is capitalised. Y confirms
  // it and N declines the instructions.
  h_.Type("star   lord,\"vader\r" "Y\r" "N\r");
  EXPECT_FALSE(LogIn().has_value());
  std::string out = h_.Output();
  EXPECT_NE(out.find("Welcome John!"), std::string::npos);
  EXPECT_NE(out.find("John Smith a.k.a. Star Lord Vader"), std::string::npos);
  EXPECT_NE(out.find("Your Alias has been recorded. Have fun!"), std::string::npos);
  EXPECT_NE(out.find("Notice: If your ship is dead and you have not played for 14"), std::string::npos);
  EXPECT_NE(out.find("Do you want instructions (Y/N) [N]? "), std::string::npos);
  // The line holds the real first and last names, then the alias's first word and the rest of it,
  // separated by commas.
  EXPECT_EQ("Dummy,Dummy,Dummy,Dummy\r\nJohn,Smith,Star,Lord Vader\r\n", h_.dir().Slurp(kAliasFileName));

  PlayerRecord p = h_.universe().Player(3);
  EXPECT_EQ("Star Lord Vader", p.Alias);
  EXPECT_EQ(3, h_.game().PlayerRec);
  // A new ship starts with 500 turns, 1005 credits and a cloak of -3.
  EXPECT_EQ(500, p.TurnsLeft);
  EXPECT_EQ(1005, p.Credits);
  EXPECT_EQ(-3, p.Cloak);
  // Stamping today means a second call on the same day does not refill turns, as LogonTest checks.
  EXPECT_EQ(h_.game().call.Today, p.LastCallDay);
  std::string news = h_.dir().Slurp("ktmesg.dat");
  EXPECT_NE(news.find("-=*=- 12-12-2026 Star Lord Vader New Player Entered -=*=-"), std::string::npos);
}

TEST_F(LoginTest, AliasRefusalsAskAgain) {
  AppendAlias({"Ann", "Lee", "Red", "Baron"});
  const std::string too_long(41, 'x');
  // In order: two refused aliases, a 41-character one, one matching the Red Baron line, then
  // "mercenary", which is accepted and declined with N. An empty answer then takes the real name,
  // Y confirms it and N declines the instructions.
  h_.Type("sysop jones\r" "Xannorian\r" + too_long + "\r" "red baron\r" "mercenary\rN\r" "\rY\rN\r");
  LogIn();
  std::string out = h_.Output();
  size_t refusals = 0;
  for (size_t at = out.find("That ALIAS is NOT allowed."); at != std::string::npos;
       at = out.find("That ALIAS is NOT allowed.", at + 1))
    ++refusals;
  // Only the first two answers draw this text; the long and the duplicate alias get their own
  // messages.
  EXPECT_EQ(2u, refusals);
  EXPECT_NE(out.find("Too Long!"), std::string::npos);
  // "red baron" matches the "Red,Baron" line appended above, despite the case difference.
  EXPECT_NE(out.find("I'm sorry John, but that Alias is already in use."), std::string::npos);
  EXPECT_NE(out.find("John Smith a.k.a. Mercenary "), std::string::npos);  // accepted, then declined
  // Enter takes the real name.
  EXPECT_EQ("John Smith", h_.universe().Player(2).Alias);
}

TEST_F(LoginTest, FortyCharacterAliasIsAccepted) {
  // The typed answer is 39 characters and the 41-character one in the test above is refused; the
  // alias stored here is 40 long.
  h_.Type(std::string("A") + std::string(38, 'b') + "\rY\rN\r");  // "Abbb... " is 39 + 1 blank = 40
  LogIn();
  EXPECT_EQ(40u, h_.universe().Player(2).Alias.size());
}

// The alias line for John Smith exists but no record holds his ship, so the alias is read from the
// file and the dialogue is skipped.
TEST_F(LoginTest, KnownPlayerWhoseRecordWasFreedBecomesNewWithoutTheDialogue) {
  AppendAlias({"John", "Smith", "Old", "Timer"});
  // Only the instructions question is asked, so one answer is enough.
  h_.Type("N\r");
  LogIn();
  std::string out = h_.Output();
  EXPECT_EQ(std::string::npos, out.find("You are a new player."));
  EXPECT_NE(out.find("Entering a new player..."), std::string::npos);
  EXPECT_EQ("Old Timer", h_.universe().Player(2).Alias);
}

class LogonTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    AppendAlias({"John", "Smith", "Star", "Lord"});
    // The stored ship sits in sector 9. Each test edits player_ and calls Store before LogIn, so
    // Login sees the edited record.
    player_ = h_.universe().AddPlayer(4, "Star Lord", 9);
  }
  void Store() { h_.universe().PutPlayer(4, player_); }
  int Today() { return h_.game().call.Today; }
  PlayerRecord player_;
};

// The last call was yesterday: turns refill from 20 to 500, the lottery count resets to 0, the day
// is stamped and the sector stays 9.
TEST_F(LogonTest, FirstCallOfTheDayRefillsTurnsAndLotteryOnlyOnce) {
  player_.LastCallDay = Today() - 1;
  player_.TurnsLeft = 20;
  player_.LotteryPlays = 3;
  Store();
  LogIn();
  EXPECT_NE(h_.Output().find("You have 500 turns left."), std::string::npos);
  PlayerRecord p = h_.universe().Player(4);
  EXPECT_EQ(500, p.TurnsLeft);
  EXPECT_EQ(0, p.LotteryPlays);
  EXPECT_EQ(Today(), p.LastCallDay);
  EXPECT_EQ(9, p.Sector);
}

// The same day: nothing is refilled and the 20 turns are reported as they are.
TEST_F(LogonTest, SecondCallOfTheDayKeepsTurnsAndLottery) {
  player_.LastCallDay = Today();
  player_.TurnsLeft = 20;
  player_.LotteryPlays = 2;
  Store();
  LogIn();
  std::string out = h_.Output();
  EXPECT_NE(out.find("You have been on today."), std::string::npos);
  EXPECT_NE(out.find("You have 20 turns left."), std::string::npos);
  EXPECT_EQ(2, h_.universe().Player(4).LotteryPlays);
}

// A refill never lowers turns: 700 stays 700 even though the last call was three days ago.
TEST_F(LogonTest, TurnsAboveTheDailyAmountRemain) {
  player_.LastCallDay = Today() - 3;
  player_.TurnsLeft = 700;
  Store();
  LogIn();
  EXPECT_EQ(700, h_.universe().Player(4).TurnsLeft);
}

TEST_F(LogonTest, DestroyedShipIsReportedAndRenewed) {
  struct Case {
    int killer;
    const char* text;
  };
  const Case cases[] = {{-1, "You have been killed by The Xannor!"},
                        {-2, "You have been killed by mercenaries!"},
                        {-98, "You have been killed by a deleted player."}};
  // Each case builds its own harness, so one case's renewed ship does not carry into the next.
  for (const Case& c : cases) {
    GameHarness h;
    AppendAlias({"John", "Smith", "Star", "Lord"});
    PlayerRecord p = h.universe().AddPlayer(4, "Star Lord", 9);
    p.KilledBy = c.killer;
    p.LastCallDay = h.game().call.Today;  // the same day: only suicide keeps him out
    p.Credits = 5;
    p.TurnsLeft = 20;
    h.universe().PutPlayer(4, p);
    // value_or maps a normal return to kQuit, so this passes unless the call ends as
    // kLoginRefused.
    EXPECT_FALSE(h.Run([&] { Login(h.game()); }).value_or(EndReason::kQuit) == EndReason::kLoginRefused);
    std::string out = h.Output();
    EXPECT_NE(out.find(c.text), std::string::npos) << c.killer;
    EXPECT_NE(out.find("Your ship is being initialized."), std::string::npos);
    // The turns line tells the count of the new ship, not the old one's.
    EXPECT_NE(out.find("You have 500 turns left."), std::string::npos);
    EXPECT_EQ(std::string::npos, out.find("You have 20 turns left."));
    PlayerRecord after = h.universe().Player(4);
    EXPECT_EQ(0, after.KilledBy);
    EXPECT_EQ(1005, after.Credits);
    // The renewed ship restarts in sector 1 with 1005 credits, whatever it had before.
    EXPECT_EQ(1, after.Sector);
    EXPECT_EQ(500, after.TurnsLeft);
  }
}

// A positive KilledBy is a player record, so the killer is named by his alias instead of one of
// the fixed texts for negative values.
TEST_F(LogonTest, KillerPlayerIsNamed) {
  h_.universe().AddPlayer(2, "Dark Star");
  player_.KilledBy = 2;
  Store();
  LogIn();
  std::string out = h_.Output();
  EXPECT_NE(out.find("Dark Star destroyed your ship!"), std::string::npos);
  EXPECT_EQ(std::string::npos, out.find("You have been killed by"));
}

// KilledBy equals his own record, 4, and the last call was today, so the login is refused.
TEST_F(LogonTest, KilledHimselfTodayMayNotPlay) {
  player_.KilledBy = 4;
  player_.LastCallDay = Today();
  player_.Sector = 0;  // a destroyed ship is in no sector
  Store();
  EXPECT_EQ(EndReason::kLoginRefused, LogIn());
  std::string out = h_.Output();
  EXPECT_NE(out.find("You managed to kill yourself on your last time on."), std::string::npos);
  EXPECT_EQ(std::string::npos, out.find("You have been killed by"));
  EXPECT_NE(out.find("You will be allowed to play again tomorrow!"), std::string::npos);
  EXPECT_EQ(4, h_.universe().Player(4).KilledBy);  // no new ship
  EXPECT_EQ(0, h_.universe().Player(4).Sector) << "and no sector either";
}

TEST_F(LoginTest, FullGameRefusesTheNewcomer) {
  // Filling records 2 through 6 leaves no free record in this harness.
  for (int r = 2; r <= 6; ++r) h_.universe().AddPlayer(r, "Player " + std::to_string(r));
  // Enter takes the real name and Y confirms it; the refusal comes after that.
  h_.Type("\rY\r");
  EXPECT_EQ(EndReason::kLoginRefused, LogIn());
  EXPECT_NE(h_.Output().find("I'm sorry but the game is full. Try again tomorrow."), std::string::npos);
  // The news file logs the refusal under the real name, since no alias was stored.
  EXPECT_NE(h_.dir().Slurp("ktmesg.dat").find("***12-12-2026 John Smith: New player not allowed - game full."),
            std::string::npos);
}

// Holds above the maximum come down to it; only cargo beyond the new holds is
// thrown away, equipment first, then organics, then ore; nothing is created.
TEST_F(LoginTest, OversizedShipIsCutToTheMaximumHolds) {
  // Trace of the {800, 300, 200} case with 1000 holds: the cargo of 1300 is 300 too much.
  // Equipment drops from 200 to 0 and the remaining 100 comes off organics, 300 to 200. In the
  // {1200, 200, 100} case, the 500 over empties equipment and organics and takes ore down to 1000.
  const struct {
    double holds;
    std::array<double, 3> cargo, after;
  } kCases[] = {
      {1500, {10, 20, 30}, {10, 20, 30}},
      {1500, {600, 300, 400}, {600, 300, 100}},
      {1500, {800, 300, 200}, {800, 200, 0}},
      {1500, {1200, 200, 100}, {1000, 0, 0}},
      {1000, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : kCases) {
    // Names the failing case by its cargo.
    SCOPED_TRACE(::testing::Message() << c.cargo[0] << " " << c.cargo[1] << " " << c.cargo[2]);
    GameHarness h;
    AppendAlias({"John", "Smith", "Star", "Lord"});
    // The ship starts in sector 0, nowhere, which the sector checks below depend on.
    PlayerRecord p = h.universe().AddPlayer(2, "Star Lord", 0);
    p.Holds = c.holds;
    p.Cargo = c.cargo;
    h.universe().PutPlayer(2, p);
    h.Run([&] { Login(h.game()); });
    PlayerRecord after = h.universe().Player(2);
    EXPECT_EQ(1000, after.Holds);
    EXPECT_EQ(c.after, after.Cargo);
    EXPECT_EQ(1, after.Sector);  // a ship nowhere starts at sector 1
    EXPECT_EQ(1, after.PreviousSector);
  }
}

}  // namespace
}  // namespace kt
