// The door server end to end: the real KTSERVER --listen on a loopback port,
// rlogin clients written here (the handshake's bytes on a TCP socket), the
// real kt for every call, in a game folder from the real KT-INIT.

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gamedata/alias_file.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/records.h"
#include "server/password.h"
#include "tests/door_server.h"
#include "tests/game_folder.h"
#include "tests/pty_process.h"
#include "tests/rlogin_client.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::DoorServer;
using testing::RloginClient;

constexpr const char* kMainPrompt = "Main Command (?=Help)? ";
constexpr const char* kRustyPassword = "rusty-nail-secret";
constexpr const char* kOtherPassword = "other-place-secret";

class ServerCallTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::MakeGameFolder(); }

  // ktserver.cfg with two BBSes, RUSTY and OTHER, and `more` lines.
  void WriteConfig(const std::string& nodes, int rusty_nodes, int other_nodes, const std::string& more = "") {
    const std::string text = "nodes = " + nodes + "\nbbs = RUSTY " + std::to_string(rusty_nodes) +
                             " 60 Rusty Nail\npassword = RUSTY " + HashPassword(kRustyPassword) +
                             "\nbbs = OTHER " + std::to_string(other_nodes) + " 30 Other Place\npassword = OTHER " +
                             HashPassword(kOtherPassword) + "\n" + more;
    dir_.Write("ktserver.cfg", text);
    ::chmod("ktserver.cfg", 0600);
  }
  void Start() { server_ = std::make_unique<DoorServer>(KTSERVER_BINARY); }

  // A guest through the handshake, taken in.
  std::unique_ptr<RloginClient> Call(const std::string& password, const std::string& user,
                                     const std::string& terminal = "dumb/38400") {
    auto client = std::make_unique<RloginClient>(server_->port());
    client->Handshake(password, user, terminal);
    EXPECT_TRUE(client->ExpectAccepted()) << user << ": " << client->Output();
    return client;
  }
  // A new guest keeps his own name as his alias (Enter) and reaches the main prompt.
  void TakeOwnName(RloginClient& c, const std::string& shown) {
    ASSERT_TRUE(c.Expect("-+> ")) << c.Output();
    c.Send("\r");
    ASSERT_TRUE(c.Expect(" a.k.a. " + shown)) << c.Output();
    ASSERT_TRUE(c.Expect("Is this OK (Y/[N])? ")) << c.Output();
    c.Send("Y\r");
    ASSERT_TRUE(c.Expect("Do you want instructions (Y/N) [N]? ")) << c.Output();
    c.Send("N\r");
    ASSERT_TRUE(c.Expect(kMainPrompt)) << c.Output();
  }
  void Quit(RloginClient& c, const std::string& bbs) {
    c.Send("Q\rY\r");
    EXPECT_TRUE(c.Expect("Returning to " + bbs + "...")) << c.Output();
    EXPECT_TRUE(c.ExpectClosed()) << c.Output();
  }
  // A refusal: the line, then the connection closed.
  void ExpectRefused(RloginClient& c, const std::string& line) {
    EXPECT_TRUE(c.ExpectClosed()) << c.Output();
    EXPECT_EQ(c.Output(), line + "\r\n");
  }

  testing::ScopedTempDir dir_;
  std::unique_ptr<DoorServer> server_;
};

TEST_F(ServerCallTest, GuestsOfTwoBbsesWithOneNamePlayTheirOwnShipsAndComeBackToThem) {
  WriteConfig("101-110", 4, 4);
  Start();
  {
    // A UTF-8 terminal: the opening screen's PC characters come in UTF-8; no
    // telnet negotiation comes before or with them.
    auto bob = Call(kRustyPassword, "[rusty]Bob", "xterm/38400");
    ASSERT_TRUE(bob->Expect("\u2554\u2550\u2550")) << bob->Output();  // the box's top left corner
    TakeOwnName(*bob, "Bob (Rusty Nail)");
    bob->Send("MOVE;3\r");
    ASSERT_TRUE(bob->Expect("Sector: 3")) << bob->Output();
    ASSERT_TRUE(bob->Expect(kMainPrompt)) << bob->Output();
    Quit(*bob, "Rusty Nail");
    EXPECT_EQ(bob->Output().find('\xff'), std::string::npos);
  }
  {
    // The other BBS's Bob: a player of his own, on a PC terminal. His line
    // speaks no telnet: IAC SB would swallow what follows it on a telnet
    // line; here its two bytes are keys (not printable ones).
    auto bob = Call(kOtherPassword, "[OTHER]Bob", "ansi-bbs/115200");
    ASSERT_TRUE(bob->Expect("\xc9\xcd\xcd")) << bob->Output();
    ASSERT_TRUE(bob->Expect("-+> ")) << bob->Output();
    bob->Send("\xff\xfa" "Bob\r");
    ASSERT_TRUE(bob->Expect(" a.k.a. Bob ")) << bob->Output();
    bob->Send("Y\rN\r");
    ASSERT_TRUE(bob->Expect(kMainPrompt)) << bob->Output();
    bob->Send("W\r");
    ASSERT_TRUE(bob->Expect("Bob (Other Place) (you)")) << bob->Output();
    EXPECT_EQ(bob->Output().find('\xff'), std::string::npos);
    Quit(*bob, "Other Place");
  }
  {
    // RUSTY's Bob again: no new alias, his ship where he left it.
    auto bob = Call(kRustyPassword, "[RUSTY]Bob");
    ASSERT_TRUE(bob->Expect("You have been on today.")) << bob->Output();
    ASSERT_TRUE(bob->Expect("Sector: 3")) << bob->Output();
    ASSERT_TRUE(bob->Expect(kMainPrompt)) << bob->Output();
    EXPECT_EQ(bob->Output().find("-+> "), std::string::npos);
    Quit(*bob, "Rusty Nail");
  }
  std::vector<AliasEntry> aliases = ReadAliases();
  std::erase_if(aliases, [](const AliasEntry& e) { return !e.RealFirst.starts_with("["); });  // KT-INIT's own
  ASSERT_EQ(aliases.size(), 2u);
  EXPECT_EQ(aliases[0].RealFirst, "[Rusty]Bob");
  EXPECT_EQ(aliases[0].Alias(), "Bob (Rusty Nail)");
  EXPECT_EQ(aliases[1].RealFirst, "[Other]Bob");
  EXPECT_TRUE(server_->LogHas("127.0.0.1 call [RUSTY]Bob of Rusty Nail on node 101"));
  EXPECT_TRUE(server_->LogHas("127.0.0.1 end [OTHER]Bob on node 101 after 0 min (status 0)"));
}

TEST_F(ServerCallTest, WrongPasswordsAndTagsAreDeniedAndLoggedUntilTheAddressIsShutOut) {
  WriteConfig("101-110", 4, 4, "bbs = NOPASS 4 60 No Password Yet\n");
  Start();
  struct Attempt {
    std::string password, user, why;
  };
  const std::vector<Attempt> attempts = {
      {"wrong-password", "[RUSTY]Bob", "refused [RUSTY]Bob: wrong password"},
      {kRustyPassword, "[NOSUCH]Bob", "refused [NOSUCH]Bob: no BBS has the tag NOSUCH"},
      {kRustyPassword, "Bob", "refused \"Bob\": server-user is not [TAG]Name"},
      {kRustyPassword, "[NOPASS]Bob", "refused [NOPASS]Bob: BBS NOPASS has no password yet"},
      {kOtherPassword, "[RUSTY]Bob", "refused [RUSTY]Bob: wrong password"},
  };
  for (const Attempt& a : attempts) {
    RloginClient c(server_->port());
    const auto sent = std::chrono::steady_clock::now();
    c.Handshake(a.password, a.user);
    ExpectRefused(c, "Access denied.");
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(900)) << a.user;
    EXPECT_TRUE(server_->LogHas("127.0.0.1 " + a.why)) << a.why;
  }
  // Five failures within the minute: the right password is refused too.
  RloginClient shut_out(server_->port());
  shut_out.Handshake(kRustyPassword, "[RUSTY]Bob");
  ExpectRefused(shut_out, "Too many failed logins from your address; please try again later.");
  EXPECT_TRUE(server_->LogHas("127.0.0.1 refused: 5 failed logins, shut out until "));
}

TEST_F(ServerCallTest, NamesTheGameCannotKeepAreRefusedBeforeTheGameStarts) {
  WriteConfig("101-110", 4, 4);
  Start();
  for (const std::string& name : std::vector<std::string>{"", "Bob, Jr", "Bob\x01", std::string(41, 'x')}) {
    RloginClient c(server_->port());
    c.Handshake(kRustyPassword, "[RUSTY]" + name);
    ExpectRefused(c, "That name cannot be used in the game; please ask your sysop.");
  }
  EXPECT_TRUE(server_->LogHas("127.0.0.1 refused [RUSTY]Bob, Jr: the name cannot be used"));
  EXPECT_EQ(dir_.Slurp("ktname.dat").find("Bob"), std::string::npos);
}

TEST_F(ServerCallTest, AHandshakeThatStopsHalfWayIsClosedAfterTenSeconds) {
  WriteConfig("101-110", 4, 4);
  Start();
  RloginClient stalled(server_->port());
  const auto start = std::chrono::steady_clock::now();
  stalled.Send(std::string("\0", 1) + kRustyPassword + std::string("\0", 1) + "[RUSTY]Bo");
  EXPECT_TRUE(stalled.ExpectClosed()) << stalled.Output();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(9500));
  EXPECT_EQ(stalled.Output(), "");
  EXPECT_TRUE(server_->LogHas("127.0.0.1 closed: handshake not completed within 10 seconds"));
}

TEST_F(ServerCallTest, AFloodOfHalfOpenConnectionsDoesNotKeepARealCallerOut) {
  WriteConfig("101-110", 4, 4);
  Start();
  std::vector<std::unique_ptr<RloginClient>> flood;
  for (int i = 0; i < 100; ++i) flood.push_back(std::make_unique<RloginClient>(server_->port()));
  const auto start = std::chrono::steady_clock::now();
  auto bob = Call(kRustyPassword, "[RUSTY]Bob");
  const auto taken = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(bob->Expect("-+> ")) << bob->Output();
  // Taken while the flood still stands (its connections last up to ten seconds).
  EXPECT_LT(taken, std::chrono::seconds(8));
  std::cout << "A real caller was taken "
            << std::chrono::duration_cast<std::chrono::milliseconds>(taken).count()
            << " ms after a flood of 100 half-open connections.\n";
  flood.clear();
  bob->Close();
}

TEST_F(ServerCallTest, ABbsOverItsNodesOrTheServerOverItsRangeIsToldTheGameIsFull) {
  WriteConfig("101-102", 1, 4);
  Start();
  auto first = Call(kRustyPassword, "[RUSTY]Ann");
  ASSERT_TRUE(first->Expect("-+> ")) << first->Output();
  RloginClient second(server_->port());
  second.Handshake(kRustyPassword, "[RUSTY]Bob");
  ExpectRefused(second, "The game is full for callers of your BBS right now; please try again later.");
  EXPECT_TRUE(server_->LogHas("refused [RUSTY]Bob: BBS RUSTY has all its 1 nodes in use"));

  auto third = Call(kOtherPassword, "[OTHER]Cy");
  ASSERT_TRUE(third->Expect("-+> ")) << third->Output();
  RloginClient fourth(server_->port());
  fourth.Handshake(kOtherPassword, "[OTHER]Di");
  ExpectRefused(fourth, "The game is full right now; please try again later.");
  EXPECT_TRUE(server_->LogHas("refused [OTHER]Di: every node of the server is in use"));

  // A node comes free with the end of its call.
  first->Close();
  EXPECT_TRUE(server_->LogHas("end [RUSTY]Ann on node 101"));
  auto again = Call(kRustyPassword, "[RUSTY]Bob");
  EXPECT_TRUE(again->Expect("-+> ")) << again->Output();
}

TEST_F(ServerCallTest, TwentyGuestsPlayAtOnceAndTheWebPagesListThemWithTheirBbses) {
  WriteConfig("101-130", 10, 10, "door-options = --web site\n");
  Start();
  std::vector<std::unique_ptr<RloginClient>> guests(20);
  std::vector<std::thread> calls;
  for (int i = 0; i < 20; ++i)
    calls.emplace_back([&, i] {
      const bool rusty = i % 2 == 0;
      guests[i] = Call(rusty ? kRustyPassword : kOtherPassword,
                       std::string(rusty ? "[RUSTY]" : "[OTHER]") + "Pilot" + std::to_string(i));
      TakeOwnName(*guests[i], "Pilot" + std::to_string(i) + (rusty ? " (Rusty Nail)" : " (Other Place)"));
      guests[i]->Send("MOVE;" + std::to_string(2 + i % 6) + "\r");
      EXPECT_TRUE(guests[i]->Expect(kMainPrompt)) << guests[i]->Output();
    });
  for (std::thread& t : calls) t.join();
  ASSERT_FALSE(HasFailure());

  // Every one of them is on the front page, with his BBS.
  std::string page;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testing::kPatienceMs);
  auto all_listed = [&] {
    for (int i = 0; i < 20; ++i)
      if (page.find("Pilot" + std::to_string(i) + (i % 2 == 0 ? " (Rusty Nail)" : " (Other Place)") + "</span>") ==
          std::string::npos)
        return false;
    return true;
  };
  do {
    page = dir_.Exists("site/index.html") ? dir_.Slurp("site/index.html") : "";
    if (all_listed()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < deadline);
  EXPECT_TRUE(all_listed()) << page;

  guests[0]->Send("W\r");
  EXPECT_TRUE(guests[0]->Expect("Pilot19 (Other Place)")) << guests[0]->Output();
  for (int i = 0; i < 20; ++i) {
    calls[i] = std::thread([&, i] { Quit(*guests[i], i % 2 == 0 ? "Rusty Nail" : "Other Place"); });
  }
  for (std::thread& t : calls) t.join();
}

TEST_F(ServerCallTest, AGuestAndACallerOfThisBbsSeeEachOther) {
  WriteConfig("101-110", 4, 4);
  testing::WriteLocalDropFile("Ann", "Lee", "DORINFO1.DEF");
  Start();
  testing::PtyProcess ann({KT_BINARY, "DORINFO1.DEF"}, dir_.path().string());
  ASSERT_TRUE(ann.Expect("-+> ")) << ann.Output();
  ann.Send("Nova Star\rY\rN\r");
  ASSERT_TRUE(ann.Expect(kMainPrompt)) << ann.Output();
  ann.Send("MOVE;5\r");  // away from where newcomers start
  ASSERT_TRUE(ann.Expect(kMainPrompt)) << ann.Output();

  auto bob = Call(kRustyPassword, "[RUSTY]Bob");
  TakeOwnName(*bob, "Bob (Rusty Nail)");
  EXPECT_TRUE(ann.Expect("Bob (Rusty Nail) has entered the game (node 101).")) << ann.Output();

  bob->Send("W\r");
  EXPECT_TRUE(bob->Expect("   1        0  Nova Star")) << bob->Output();
  EXPECT_TRUE(bob->Expect(" 101        0  Bob (Rusty Nail) (you)")) << bob->Output();
  ASSERT_TRUE(bob->Expect(kMainPrompt)) << bob->Output();

  // Radio from this BBS's caller reaches the guest while he idles.
  ann.Send("C\r5\rBob\r");
  ASSERT_TRUE(ann.Expect("Bob (Rusty Nail) [Y]? ")) << ann.Output();
  ann.Send("Y\r");
  ASSERT_TRUE(ann.Expect("-=> ")) << ann.Output();
  ann.Send("Welcome to our BBS.\r\rY\r");
  ASSERT_TRUE(ann.Expect("Message Transmitted!")) << ann.Output();
  ann.Send("1\r");  // back at the main prompt, where the news of the others comes
  ASSERT_TRUE(ann.Expect(kMainPrompt)) << ann.Output();
  EXPECT_TRUE(bob->Expect("Incoming radio from Nova Star:")) << bob->Output();
  EXPECT_TRUE(bob->Expect("  Welcome to our BBS.")) << bob->Output();

  Quit(*bob, "Rusty Nail");
  EXPECT_TRUE(ann.Expect("Bob (Rusty Nail) has left the game.")) << ann.Output();
  ann.Send("Q\rY\r");
  EXPECT_TRUE(ann.Expect("Returning to Test BBS...")) << ann.Output();
  EXPECT_EQ(0, ann.Wait());
}

TEST_F(ServerCallTest, AGuestWhoFulfilsTheProphecyWatchesTheNewUniverseBeingBuilt) {
  WriteConfig("101-110", 4, 4);
  OpenDataFile().SetNumber(1, config_field::kGenesisPorts, 300);
  Start();
  auto bob = Call(kRustyPassword, "[RUSTY]Bob");
  TakeOwnName(*bob, "Bob (Rusty Nail)");
  {
    DataFile f = OpenDataFile();
    for (int r = 2; r <= 51; ++r)
      if (DecodePlayer(f.ReadRecord(r)).Alias == "Bob (Rusty Nail)") f.SetNumber(r, player_field::kPortsOwned, 300);
  }
  bob->Send("G\r");
  ASSERT_TRUE(bob->Expect("Are you that Trader Bob (Rusty Nail) [y/N]")) << bob->Output();
  bob->Send("Y\r");
  EXPECT_TRUE(bob->Expect("Initialization completed sucessfully!")) << bob->Output();
  EXPECT_TRUE(bob->Expect("Congratulations Bob (Rusty Nail)! You have fulfilled the prophesy!!")) << bob->Output();
  EXPECT_TRUE(bob->Expect("Returning you to the BBS...")) << bob->Output();
  EXPECT_TRUE(bob->ExpectClosed()) << bob->Output();
  EXPECT_TRUE(server_->LogHas("end [RUSTY]Bob on node 101 after 0 min (status 0)"));
}

TEST_F(ServerCallTest, TheSysopsCommandsKeepNoPasswordInTheClearAndTheCheckNamesWhatIsMissing) {
  auto run = [](const std::string& command) {
    return WEXITSTATUS(std::system((command + " >out.txt 2>&1").c_str()));
  };
  const std::string server = std::string("'") + KTSERVER_BINARY + "'";
  const std::string sysop = std::string("'") + KTSYSOP_BINARY + "'";
  EXPECT_EQ(run(server + " add RUSTY Rusty Nail"), 0);
  EXPECT_EQ(dir_.Slurp("out.txt"), "BBS RUSTY (Rusty Nail) added: 4 nodes, 60 minutes a call.\n"
                                   "Set its password with KTSERVER passwd RUSTY.\n");
  EXPECT_EQ(run(server + " add other Other Place --nodes 2 --minutes 30"), 0);
  EXPECT_EQ(run(server + " add RUSTY Again"), 1);
  EXPECT_EQ(run("echo " + std::string(kRustyPassword) + " | " + server + " passwd rusty"), 0);
  EXPECT_EQ(run("echo short | " + server + " passwd OTHER"), 1);

  EXPECT_EQ(run(sysop + " check"), 1);
  EXPECT_NE(dir_.Slurp("out.txt").find("ktserver.cfg BBS OTHER has no password, so its callers are refused: "
                                       "KTSERVER passwd OTHER\n1 fault found.\n"),
            std::string::npos)
      << dir_.Slurp("out.txt");
  EXPECT_EQ(run("echo " + std::string(kOtherPassword) + " | " + server + " passwd OTHER"), 0);
  EXPECT_EQ(run(sysop + " check"), 0) << dir_.Slurp("out.txt");

  const std::string config = dir_.Slurp("ktserver.cfg");
  EXPECT_EQ(config.find(kRustyPassword), std::string::npos);
  EXPECT_EQ(config.find(kOtherPassword), std::string::npos);
  EXPECT_NE(config.find("bbs = OTHER 2 30 Other Place\r\npassword = OTHER $argon2id$"), std::string::npos) << config;
  struct stat st;
  ASSERT_EQ(::stat("ktserver.cfg", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The hashes written let the BBSes in; a BBS removed is refused.
  Start();
  auto bob = Call(kOtherPassword, "[OTHER]Bob");
  EXPECT_TRUE(bob->Expect("-+> ")) << bob->Output();
  EXPECT_EQ(run(server + " remove other"), 0);
  RloginClient removed(server_->port());
  removed.Handshake(kOtherPassword, "[OTHER]Cy");
  ExpectRefused(removed, "Access denied.");
}

TEST_F(ServerCallTest, NoCallerOfThisBbsPassesForAGuestAndAGuestCanBeLockedOut) {
  testing::WriteLocalDropFile("[rusty]Bob", "", "DORINFO1.DEF");
  testing::PtyProcess local({KT_BINARY, "DORINFO1.DEF"}, dir_.path().string());
  EXPECT_TRUE(local.Expect("A name that begins with a [TAG] is kept for callers of other BBSes; please ask the sysop."))
      << local.Output();
  EXPECT_EQ(local.Wait(), 0);

  WriteConfig("101-110", 4, 4);
  dir_.Write("lockout.dat", "[RUSTY]Bob\r\n");
  Start();
  auto bob = Call(kRustyPassword, "[RUSTY]Bob");
  EXPECT_TRUE(bob->Expect("YOUR ACCESS TO THIS GAME HAS BEEN REVOKED!")) << bob->Output();
  bob->Send("x");  // ends the pause
  EXPECT_TRUE(bob->ExpectClosed()) << bob->Output();
  auto ann = Call(kOtherPassword, "[OTHER]Bob");  // another BBS's Bob is not locked out
  EXPECT_TRUE(ann->Expect("-+> ")) << ann->Output();
}

}  // namespace
}  // namespace kt
