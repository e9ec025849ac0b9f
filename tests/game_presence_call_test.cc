// Callers who are on together, with real kt processes on pseudo-terminals:
// the one idling at the main prompt is told within moments who entered and
// left, W lists them, radio reaches him while he idles (from another BBS of
// the league too, as KTLEAGUE receives it), the web front page
// the calls write lists who is playing, and a node killed without cleaning
// up is gone from the list at once.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/game_lock.h"
#include "gamedata/records.h"
#include "league/league_config.h"
#include "league/packet.h"
#include "tests/game_folder.h"
#include "tests/new_player.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::PtyProcess;
using testing::ScopedTempDir;

constexpr int kDeadlineMs = testing::kPatienceMs;
constexpr const char* kMainPrompt = "Main Command (?=Help)? ";

class PresenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::MakeGameFolder();
    testing::WriteLocalDropFile("Ann", "Lee", "DORINFO1.DEF");
    testing::WriteLocalDropFile("Bob", "Ray", "DORINFO2.DEF");
  }
  // A call on the node of `drop_file`, writing the web pages.
  std::unique_ptr<PtyProcess> Start(const std::string& drop_file) {
    return std::make_unique<PtyProcess>(
        std::vector<std::string>{KT_BINARY, "--web", "site", "--web-telnet", "bbs.example.org:2323", drop_file},
        dir_.path().string());
  }
  // A new player on the node of `drop_file` takes `alias` and reaches the main prompt.
  std::unique_ptr<PtyProcess> Enter(const std::string& drop_file, const std::string& alias) {
    auto kt = Start(drop_file);
    EXPECT_TRUE(kt->Expect("-+> ", kDeadlineMs)) << kt->Output();
    testing::AnswerNewPlayerQuestions(*kt, alias);
    return kt;
  }
  // Moves the ship of `alias` as another node would, under the action lock.
  void PutInSector(const std::string& alias, int sector) {
    std::optional<GameLock> node = GameLock::Enter(".", nullptr);
    ASSERT_TRUE(node);
    node->TakeAction();
    DataFile f = OpenDataFile();
    f.SetChangeMark(node->Changes());
    const ConfigRecord c = LoadConfig(f, Program::kGame);
    for (int r = 2; r <= c.LastPlayerRecord(); ++r)
      if (DecodePlayer(f.ReadRecord(r)).Alias == alias) f.SetNumber(r, player_field::kSector, sector);
  }
  // The front page once it holds `text` (the pages are written outside the
  // call's lock, a moment after the prompt shows).
  std::string FrontPageWith(const std::string& text, bool present = true) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    std::string page;
    do {
      page = dir_.Exists("site/index.html") ? dir_.Slurp("site/index.html") : "";
      if ((page.find(text) != std::string::npos) == present) return page;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    ADD_FAILURE() << "the front page " << (present ? "never named " : "still names ") << text << ":\n" << page;
    return page;
  }
  ScopedTempDir dir_;
};

TEST_F(PresenceTest, TheIdleCallerHearsWhoEntersAndLeavesAndTheRadioAndWListsThem) {
  auto ann = Enter("DORINFO1.DEF", "Nova Star");
  PutInSector("Nova Star", 5);  // away from where newcomers start
  // A one-word alias, stored with a blank after it, is shown without it.
  auto bob = Enter("DORINFO2.DEF", "Tess");

  // Ann idles at her prompt: she is told at once, in one line.
  EXPECT_TRUE(ann->Expect("Tess has entered the game (node 2).", kDeadlineMs)) << ann->Output();
  EXPECT_TRUE(ann->Expect(kMainPrompt, kDeadlineMs));
  // Both calls are on the front page, which says how to call the BBS.
  const std::string both = FrontPageWith("Tess");
  EXPECT_NE(both.find("Nova Star</span> <span class=\"on\">node 1, "), std::string::npos) << both;
  EXPECT_NE(both.find("Tess</span> <span class=\"on\">node 2, "), std::string::npos) << both;
  EXPECT_NE(both.find("href=\"telnet://bbs.example.org:2323\">telnet bbs.example.org 2323</a>"), std::string::npos);

  bob->Send("W\r");
  EXPECT_TRUE(bob->Expect("<Who is in the game>", kDeadlineMs)) << bob->Output();
  EXPECT_TRUE(bob->Expect("   1        0  Nova Star", kDeadlineMs)) << bob->Output();
  EXPECT_TRUE(bob->Expect("   2        0  Tess (you)", kDeadlineMs)) << bob->Output();
  EXPECT_TRUE(bob->Expect(kMainPrompt, kDeadlineMs));

  // A personal message, then one to everybody: each reaches her while she idles.
  bob->Send("C\r5\rNova\r");
  ASSERT_TRUE(bob->Expect("Nova Star [Y]? ", kDeadlineMs)) << bob->Output();
  bob->Send("Y\r");
  ASSERT_TRUE(bob->Expect("-=> ", kDeadlineMs)) << bob->Output();
  bob->Send("Meet me at Earth.\r\r");
  ASSERT_TRUE(bob->Expect("OK to send? ([Y]/n) ?", kDeadlineMs)) << bob->Output();
  bob->Send("Y\r");
  ASSERT_TRUE(bob->Expect("Message Transmitted!", kDeadlineMs)) << bob->Output();
  EXPECT_TRUE(ann->Expect("Incoming radio from Tess:", kDeadlineMs)) << ann->Output();
  EXPECT_TRUE(ann->Expect("  Meet me at Earth.", kDeadlineMs)) << ann->Output();
  EXPECT_TRUE(ann->Expect(kMainPrompt, kDeadlineMs));
  bob->Send("5\rALL\r");
  ASSERT_TRUE(bob->Expect("-=> ", kDeadlineMs)) << bob->Output();
  bob->Send("The Xannor are coming!\r\rY\r");
  ASSERT_TRUE(bob->Expect("Message Transmitted!", kDeadlineMs)) << bob->Output();
  EXPECT_TRUE(ann->Expect("Incoming broadcast from Tess:", kDeadlineMs)) << ann->Output();
  EXPECT_TRUE(ann->Expect("  The Xannor are coming!", kDeadlineMs)) << ann->Output();
  // His own messages are not read back to him.
  EXPECT_EQ(bob->Output().find("Incoming"), std::string::npos);

  bob->Send("Q\rY\r");
  EXPECT_TRUE(bob->Expect("Returning to Test BBS...", kDeadlineMs)) << bob->Output();
  EXPECT_EQ(0, bob->Wait(kDeadlineMs));
  EXPECT_TRUE(ann->Expect("Tess has left the game.", kDeadlineMs)) << ann->Output();
  EXPECT_NE(dir_.Slurp("ktmesg.dat").find(" Tess New Player Entered -=*=-"), std::string::npos);
  const std::string one = FrontPageWith("Tess", false);
  EXPECT_NE(one.find("Nova Star</span>"), std::string::npos) << one;

  ann->Send("Q\rY\r");
  EXPECT_TRUE(ann->Expect("Returning to Test BBS...", kDeadlineMs)) << ann->Output();
  EXPECT_EQ(0, ann->Wait(kDeadlineMs));
  EXPECT_NE(FrontPageWith("Nobody is playing right now.").find("Test BBS"), std::string::npos);
  // The maintenance run, which has no drop file, names the BBS as the call left it.
  EXPECT_EQ(dir_.Slurp("site/.bbs-name"), "Test BBS\n");
  EXPECT_TRUE(dir_.Exists("site/scores.html"));
  EXPECT_FALSE(dir_.Exists("site/map.html"));
}

// A league packet that KTLEAGUE receive applies while the caller idles: its
// radio to him reaches him at once, named with the sending BBS.
TEST_F(PresenceTest, RadioFromAnotherBbsReachesTheIdleCallerAsItIsReceived) {
  auto ann = Enter("DORINFO1.DEF", "Nova Star");
  const SigningKey bbs_one = SigningKey::FromSeed(std::string(32, '1'));
  dir_.Write(kLeagueConfigName,
             "league = Rim League\nbbs = 2\nname = Test BBS\naddress = 1:1/200\n"
             "outbound = out\ninbound = in\nmember = 1 1:1/100 " + bbs_one.Public().Hex() + " BBS One\n");
  std::filesystem::create_directories("in");
  Packet p;
  p.League = "Rim League", p.From = 1, p.Address = {1, 1, 100, 0}, p.To = 2;
  p.Sequence = 7, p.Day = 3;
  p.Radio = {{"Nova Star", "Rex Ray", "Greetings from BBS One."}};
  dir_.Write("in/ktleague-1-2-7.ktl", EncodePacket(p, bbs_one));
  ASSERT_EQ(0, std::system((std::string(KTLEAGUE_BINARY) + " receive >league.out 2>&1").c_str()))
      << dir_.Slurp("league.out");
  EXPECT_TRUE(ann->Expect("Incoming radio from BBS One:", kDeadlineMs)) << ann->Output();
  EXPECT_TRUE(ann->Expect("  From Rex Ray@1:", kDeadlineMs)) << ann->Output();
  EXPECT_TRUE(ann->Expect("  Greetings from BBS One.", kDeadlineMs)) << ann->Output();
  EXPECT_TRUE(ann->Expect(kMainPrompt, kDeadlineMs));
  ann->Send("Q\rY\r");
  EXPECT_EQ(0, ann->Wait(kDeadlineMs));
}

TEST_F(PresenceTest, ANodeKilledWithoutCleaningUpLeavesTheListAtOnce) {
  auto ann = Enter("DORINFO1.DEF", "Nova Star");
  PutInSector("Nova Star", 5);
  auto bob = Enter("DORINFO2.DEF", "Dark Moon");
  ASSERT_TRUE(ann->Expect("Dark Moon has entered the game (node 2).", kDeadlineMs)) << ann->Output();
  ::kill(bob->pid(), SIGKILL);
  bob->Wait(kDeadlineMs);
  EXPECT_TRUE(ann->Expect("Dark Moon has left the game.", kDeadlineMs)) << ann->Output();
  ann->Send("W\r");
  EXPECT_TRUE(ann->Expect("Nova Star (you)", kDeadlineMs)) << ann->Output();
  EXPECT_TRUE(ann->Expect(kMainPrompt, kDeadlineMs));
  const std::string list = ann->Output().substr(ann->Output().rfind("<Who is in the game>"));
  EXPECT_EQ(list.find("Dark Moon"), std::string::npos) << list;
  // The killed node's line is still in the file; the next caller in its slot writes over it.
  auto again = Start("DORINFO2.DEF");
  ASSERT_TRUE(again->Expect(kMainPrompt, kDeadlineMs)) << again->Output();
  EXPECT_TRUE(ann->Expect("Dark Moon has entered the game (node 2).", kDeadlineMs)) << ann->Output();
  again->Send("Q\rY\r");
  EXPECT_EQ(0, again->Wait(kDeadlineMs));
  ann->Send("Q\rY\r");
  EXPECT_EQ(0, ann->Wait(kDeadlineMs));
}

}  // namespace
}  // namespace kt
