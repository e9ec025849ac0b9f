// The league's packets, settings and outbound layout, and KTLEAGUE's send and
// receive on a small universe: signed packets applied once and in order,
// everything else set aside, and a kill at any write leaving the game and
// the league state whole.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <system_error>

#include "gamedata/clock.h"
#include "gamedata/data_file.h"
#include "gamedata/file_set.h"
#include "gamedata/radio_file.h"
#include "gamedata/text_file.h"
#include "league/league_config.h"
#include "league/league_files.h"
#include "league/league_news.h"
#include "league/league_run.h"
#include "league/league_state.h"
#include "league/league_table.h"
#include "league/outbound.h"
#include "league/packet.h"
#include "tests/fixture_universe.h"
#include "tests/temp_dir.h"
#include "tests/write_faults.h"

namespace kt::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSecret = "open-sesame-42";

Packet SamplePacket(long long sequence = 5) {
  Packet p;
  p.League = "Rim League", p.From = 1, p.Address = {1, 1, 100, 0}, p.Name = "BBS One", p.To = 2;
  p.Sequence = sequence, p.Day = 12;
  p.Traders = {{"Nova Star", 371005, 2, 1, 1}, {"Zed", 1000, 0, 0, 0}};
  p.Teams = {{1, 371005, "Star Riders"}};
  p.News = {"Nova Star Created Team 1 -=- Star Riders"};
  p.Radio = {{"Rex Ray", "Nova Star", "Hello from afar."}, {"Rex Ray", "Nova Star", "Second line."},
             {"Nobody Here", "Nova Star", "Lost in space."}};
  return p;
}

TEST(LeaguePacketTest, RoundTripsAndEveryChangedByteIsRefused) {
  const Packet p = SamplePacket();
  const std::string bytes = EncodePacket(p, kSecret);
  std::string why;
  std::optional<Packet> back = ParsePacket(bytes, kSecret, why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(p, *back);
  EXPECT_FALSE(ParsePacket(bytes, "another-secret", why));
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string changed = bytes;
    changed[i] = static_cast<char>(changed[i] ^ 0x20);
    EXPECT_FALSE(ParsePacket(changed, kSecret, why)) << "byte " << i;
  }
  EXPECT_FALSE(ParsePacket(bytes + "x", kSecret, why));
  EXPECT_FALSE(ParsePacket(bytes.substr(1), kSecret, why));
}

TEST(LeaguePacketTest, OutsideTextIsFilteredWhenSent) {
  Packet p = SamplePacket();
  p.Traders[0].Alias = "Evil\x1b[2J\tName";
  p.News = {std::string(200, 'x')};
  std::string why;
  std::optional<Packet> back = ParsePacket(EncodePacket(p, kSecret), kSecret, why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ("Evil[2JName", back->Traders[0].Alias);
  EXPECT_EQ(std::string(kMaxNewsSize, 'x'), back->News[0]);
}

TEST(LeaguePacketTest, BodiesOutsideTheLayoutAreRefused) {
  const std::string head = "KTLEAGUE 1\r\nleague L\r\nfrom 1 1:1/100\r\nname N\r\nto 2\r\nseq 5\r\nday 3\r\n";
  std::string why;
  ASSERT_TRUE(ParsePacketBody(head + "trader 1 2 3 0 Ann\r\nteam 1 5 T\r\nnews x\r\nradio a\tb\tc\r\n", why)) << why;
  const std::string bad[] = {
      "",
      "KTLEAGUE 2\r\n",
      head.substr(0, head.size() - 2),                       // no CR LF
      "KTLEAGUE 1\nleague L\n",                             // LF alone
      head + "team 1 5 T\r\ntrader 1 2 3 0 Ann\r\n",          // out of order
      head + "trader 01 2 3 0 Ann\r\n",                       // a leading zero
      head + "trader -1 2 3 0 Ann\r\n",
      head + "trader 1 2 3 0\r\n",                            // no alias
      head + "trader 1 2 3 0 " + std::string(42, 'a') + "\r\n",
      head + "news a\tb\r\n",                                 // a control byte
      head + "news \x1b[2J\r\n",
      head + "radio a\tb\r\n",
      head + "radio a\t\tc\r\n",
      head + "hello\r\n",
      "KTLEAGUE 1\r\nleague L\r\nfrom 0 1:1/100\r\nname N\r\nto 2\r\nseq 5\r\nday 3\r\n",
      "KTLEAGUE 1\r\nleague L\r\nfrom 256 1:1/100\r\nname N\r\nto 2\r\nseq 5\r\nday 3\r\n",
      "KTLEAGUE 1\r\nleague L\r\nfrom 1 1:1/100.0\r\nname N\r\nto 2\r\nseq 5\r\nday 3\r\n",
      "KTLEAGUE 1\r\nleague L\r\nfrom 1 1:1/100\r\nname N\r\nto 2\r\nseq 0\r\nday 3\r\n",
      "KTLEAGUE 1\r\nleague L\r\nfrom 1 1:1/100\r\nto 2\r\nname N\r\nseq 5\r\nday 3\r\n",
  };
  for (const std::string& body : bad) EXPECT_FALSE(ParsePacketBody(body, why)) << body;
}

TEST(LeagueConfigTest, ReadsTheSettingsAndNamesEveryFault) {
  std::vector<std::string> faults;
  const std::string good =
      "# the Rim\r\nleague = Rim League\nbbs = 2\nname = BBS Two\naddress = 1:1/200\nsecret = open-sesame-42\n"
      "outbound = out\ninbound = in\nmember = 1 1:1/100 BBS One\nmember = 3 2:5/7.1 Far Away BBS\nhub = 1\n";
  std::optional<LeagueConfig> c = ParseLeagueConfig(good, faults);
  ASSERT_TRUE(c) << (faults.empty() ? "" : faults[0]);
  EXPECT_EQ("Rim League", c->League);
  EXPECT_EQ(2, c->Bbs);
  ASSERT_EQ(2u, c->Members.size());
  EXPECT_EQ((FtnAddress{2, 5, 7, 1}), c->Members[1].Address);
  EXPECT_EQ("Far Away BBS", c->Members[1].Name);
  EXPECT_EQ(1, c->Hub);

  const std::pair<std::string, std::string> cases[] = {
      {"bbs = 0\n", "line 1: bbs must be a number from 1 to 255, not \"0\""},
      {"bbs = 256\n", "line 1: bbs must be a number from 1 to 255"},
      {"address = 1:1\n", "line 1: address must be zone:net/node or zone:net/node.point"},
      {"secret = short\n", "line 1: secret must be at least 8 characters"},
      {"member = 3 1:1/300\n", "line 1: member must be \"NUMBER ADDRESS NAME\""},
      {"member = 2 1:1/300 Me\n", "member 2 is this BBS's own number"},
      {"member = 1 1:1/300 Twice\n", "line 10: member 1 is named twice"},
      {"colour = red\n", "line 1: unknown setting \"colour\""},
      {"just words\n", "line 1: not \"key = value\""},
      {"league = Again\n", "line 3: league is set twice"},
      {"hub = 9\n", "hub 9 is not a member"},
  };
  for (const auto& [line, fault] : cases) {
    faults.clear();
    EXPECT_FALSE(ParseLeagueConfig(line + good, faults)) << line;
    bool found = false;
    for (const std::string& f : faults) found = found || f.starts_with(fault);
    EXPECT_TRUE(found) << line << " gave " << (faults.empty() ? "nothing" : faults[0]);
  }
  faults.clear();
  EXPECT_FALSE(ParseLeagueConfig("", faults));
  EXPECT_EQ("league is not set", faults.at(0));

  // The file holds the league's secret: other users must not read it.
  ScopedTempDir dir;
  dir.Write(kLeagueConfigName, good);
  fs::permissions(kLeagueConfigName, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(LeagueConfigFaults().empty());
  fs::permissions(kLeagueConfigName, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  EXPECT_EQ(std::vector<std::string>{"may be read by other users (mode 644): chmod 600 ktleague.cfg keeps the league's secret"},
            LeagueConfigFaults());

  // Without settings KTLEAGUE says so once, in the words every program uses.
  fs::remove(kLeagueConfigName);
  FixedClock clock;
  std::ostringstream out, err;
  LeagueIo io{clock, out, err, 0, {}, {}, {}};
  const char* argv[] = {"KTLEAGUE", "status"};
  EXPECT_EQ(kLeagueRefused, RunKtLeague(2, const_cast<char**>(argv), io));
  EXPECT_EQ("KTLEAGUE: ktleague.cfg is missing: this game is in no league (LEAGUE.md tells how to join one)\n"
            "KTLEAGUE: nothing was done.\n",
            err.str());
}

TEST(LeagueOutboundTest, NamesFilesAsTheMailerDoes) {
  const std::tuple<FtnAddress, std::string, std::string> cases[] = {
      {{1, 1, 200, 0}, "out", "000100c8"},
      {{1, 65, 4095, 0}, "out", "00410fff"},
      {{2, 1, 200, 0}, "out.002", "000100c8"},
      {{1, 1, 200, 5}, "out/000100c8.pnt", "00000005"},
  };
  for (const auto& [address, folder, stem] : cases) {
    const OutboundFiles f = OutboundFor("out", 1, address);
    EXPECT_EQ(folder, f.Folder) << address.Text();
    EXPECT_EQ(stem, f.Stem) << address.Text();
  }
  EXPECT_EQ("000100c8.clo", OutboundFor("out", 1, {1, 1, 200, 0}).AttachList(true));
}

// BBS 2 of a league of three, with a small universe of its own.
class LeagueFolderTest : public ::testing::Test {
 protected:
  LeagueFolderTest() : universe_(UniverseSize{}), clock_(Date{2026, 12, 13}, 3600) {
    universe_.AddPlayer(2, "Rex Ray");
    universe_.AddPlayer(3, "Ann Other");
    universe_.file().Close();
    fs::create_directories("in");
    fs::create_directories("out");
    WriteConfig("");
  }
  void WriteConfig(const std::string& extra) {
    dir_.Write(kLeagueConfigName, "league = Rim League\nbbs = 2\nname = BBS Two\naddress = 1:1/200\nsecret = " +
                                      std::string(kSecret) +
                                      "\noutbound = out\ninbound = in\nmember = 1 1:1/100 BBS One\n"
                                      "member = 3 1:1/300 BBS Three\n" + extra);
    std::vector<std::string> faults;
    config_ = *LoadLeagueConfig(faults);
  }
  void Deliver(const std::string& name, const std::string& bytes) { dir_.Write("in/" + name, bytes); }
  int Receive() {
    std::ostringstream out, err;
    LeagueIo io{clock_, out, err, 0, {}, {}, {}};
    const int status = LeagueReceive(config_, io);
    said_ = out.str() + err.str();
    return status;
  }
  int Send() {
    std::ostringstream out, err;
    LeagueIo io{clock_, out, err, 0, {}, {}, {}};
    const int status = LeagueSend(config_, io);
    said_ = out.str() + err.str();
    return status;
  }
  std::vector<RadioMessage> Radio() {
    RadioFile f;
    f.Open();
    std::vector<RadioMessage> all;
    for (int n = 1; n <= f.Count(); ++n) all.push_back(f.Read(n));
    return all;
  }
  size_t Files(const char* folder) { return RegularFiles(folder).size(); }

  ScopedTempDir dir_;
  FixtureUniverse universe_;
  FixedClock clock_;
  LeagueConfig config_;
  std::string said_;
};

TEST_F(LeagueFolderTest, APacketIsAppliedOnceAndInOrderAndEverythingElseIsSetAside) {
  const std::string five = EncodePacket(SamplePacket(5), kSecret);
  Deliver("ktleague-1-2-5.ktl", five);
  Deliver("ktleague-1-2-3.ktl", EncodePacket(SamplePacket(3), kSecret));
  std::string tampered = five;
  tampered[tampered.find("Hello")] = 'J';
  Deliver("tampered.ktl", tampered);
  Packet stranger = SamplePacket(9);
  stranger.From = 9;
  Deliver("stranger.ktl", EncodePacket(stranger, kSecret));
  Packet forged = SamplePacket(9);
  forged.Address = {1, 1, 666, 0};
  Deliver("forged.ktl", EncodePacket(forged, kSecret));
  Packet other_league = SamplePacket(9);
  other_league.League = "Another";
  Deliver("other.ktl", EncodePacket(other_league, kSecret));
  Deliver("netmail.pkt", "not ours");

  EXPECT_EQ(kLeagueRefused, Receive());
  EXPECT_EQ(2u, Files("league/done"));
  EXPECT_EQ(4u, Files("league/bad"));
  EXPECT_EQ(std::vector<std::string>{"netmail.pkt"}, RegularFiles("in"));
  const std::string log = dir_.Slurp("league/league.log");
  for (const char* why : {"the signature does not match", "from BBS 9, which is not a member",
                          "from 1:1/666, but member 1 is 1:1/100", "of the league \"Another\"",
                          "radio for Nobody Here dropped: no such trader here"})
    EXPECT_NE(std::string::npos, log.find(why)) << why;

  // Packets 3 and 5 both carried the message: it is in the radio file twice,
  // once per packet, from BBS One's frequency to Rex Ray (record 2).
  const std::vector<RadioMessage> radio = Radio();
  ASSERT_EQ(6u, radio.size());
  EXPECT_EQ(LeagueRadioSender(1), radio[0].Sender);
  EXPECT_EQ(2, radio[0].Recipient);
  EXPECT_EQ(1, radio[0].Counter);
  EXPECT_EQ("From Nova Star@1:", radio[0].Text.substr(0, 17));
  EXPECT_EQ("Hello from afar.", radio[1].Text.substr(0, 16));
  const LeagueState state = LoadLeagueState();
  ASSERT_NE(nullptr, state.Find(1));
  EXPECT_EQ(5, state.Find(1)->Sequence);
  EXPECT_EQ(SamplePacket().Traders, state.Find(1)->Traders);
  EXPECT_NE(std::string::npos, dir_.Slurp("ktmesg.dat").find("League news from BBS One:\r\n  > Nova Star Created Team"));

  // Delivered again: nothing changes. An older one: set aside.
  const std::string radio_bytes = dir_.Slurp("ktrmsg.dat"), news = dir_.Slurp("ktmesg.dat");
  const std::string state_bytes = dir_.Slurp(kLeagueStatePath);
  Deliver("ktleague-1-2-5.ktl", five);
  EXPECT_EQ(kLeagueDone, Receive());
  Deliver("ktleague-1-2-4.ktl", EncodePacket(SamplePacket(4), kSecret));
  EXPECT_EQ(kLeagueRefused, Receive());
  EXPECT_NE(std::string::npos, said_.find("packet 4 is older than packet 5 of BBS 1, applied already"));
  EXPECT_EQ(radio_bytes, dir_.Slurp("ktrmsg.dat"));
  EXPECT_EQ(news, dir_.Slurp("ktmesg.dat"));
  EXPECT_EQ(state_bytes, dir_.Slurp(kLeagueStatePath));
  EXPECT_TRUE(RegularFiles("in").size() == 1);
}

// A file that receive rewrites with more in it, but that cannot be read
// whole (too large, or not a plain file), is never replaced by less: the
// packet waits in the inbound and nothing changes.
TEST_F(LeagueFolderTest, AGameFileThatCannotBeReadWholeIsNeverRewrittenWithLess) {
  const std::string news = "An old headline.\r\n";
  struct Case {
    const char* what;
    std::function<void()> spoil, mend;
  } cases[] = {
      {"a radio file too large to rewrite",
       [&] { fs::resize_file("ktrmsg.dat", (64u << 20) + 64); }, [&] { fs::remove("ktrmsg.dat"); }},
      {"a league state that is not a plain file",
       [&] { fs::create_directories(kLeagueStatePath); }, [&] { fs::remove(kLeagueStatePath); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("ktmesg.dat", news);
    dir_.Write("ktrmsg.dat", "");
    fs::create_directories("league");
    c.spoil();
    const auto radio_size = fs::file_size("ktrmsg.dat");
    Deliver("ktleague-1-2-5.ktl", EncodePacket(SamplePacket(5), kSecret));
    EXPECT_THROW(Receive(), std::system_error);  // KTLEAGUE names it and exits 1
    EXPECT_EQ(std::vector<std::string>{"ktleague-1-2-5.ktl"}, RegularFiles("in"));
    EXPECT_EQ(news, dir_.Slurp("ktmesg.dat"));
    EXPECT_EQ(radio_size, fs::file_size("ktrmsg.dat"));
    c.mend();
    EXPECT_EQ(kLeagueDone, Receive()) << said_;
    EXPECT_TRUE(RegularFiles("in").empty());
    EXPECT_NE(std::string::npos, dir_.Slurp("ktmesg.dat").find("League news from BBS One:")) << said_;
    fs::remove_all("league");
  }
}

TEST_F(LeagueFolderTest, GenesisOnAMemberShowsItsNewDayAndStandings) {
  Deliver("a.ktl", EncodePacket(SamplePacket(5), kSecret));
  Packet reborn = SamplePacket(6);
  reborn.Day = 1, reborn.Traders = {{"First Again", 10, 0, 0, 0}}, reborn.Teams.clear(), reborn.Radio.clear();
  Deliver("b.ktl", EncodePacket(reborn, kSecret));
  EXPECT_EQ(kLeagueDone, Receive());
  const LeagueState state = LoadLeagueState();
  EXPECT_EQ(1, state.Find(1)->Day);
  DataFile f;
  f.OpenExisting(kDataFileName);
  FileRecords records(f);
  const LeagueTable now = BuildLeagueTable(config_, state, ReadOwnStandings(records, universe_.config()));
  ASSERT_EQ(3u, now.Traders.size());
  EXPECT_EQ("First Again", now.Traders[2].Trader.Alias);
  EXPECT_EQ("BBS One", now.Traders[2].BbsName);
  EXPECT_TRUE(now.Teams.empty());
}

TEST_F(LeagueFolderTest, SendQueuesEveryMembersPacketAndWaitsOutABusyMailer) {
  QueueLeagueRadio(1, "Nova Star", "Rex Ray", {"Hi Nova.", "How is the Rim?"});
  QueueLeagueRadio(3, "Far One", "Ann Other", {"Hello three."});
  // The mailer works on BBS Three's node.
  dir_.Write("out/0001012c.bsy", "");
  EXPECT_EQ(kLeagueRefused, Send());
  EXPECT_NE(std::string::npos, said_.find("the mailer is busy with 1:1/300"));
  EXPECT_EQ("", dir_.Slurp(kLeagueOutboxPath));
  const std::string flo = dir_.Slurp("out/00010064.flo");
  const std::string queued = (fs::current_path() / "league/queued").string();
  ASSERT_EQ("^" + queued + "/" + RegularFiles("league/queued").at(0) + "\r\n", flo);
  std::string why;
  std::optional<Packet> to_one = ParsePacket(dir_.Slurp("league/queued/" + RegularFiles("league/queued")[0]), kSecret, why);
  ASSERT_TRUE(to_one) << why;
  EXPECT_EQ(1, to_one->To);
  EXPECT_EQ((std::vector<LeagueRadio>{{"Nova Star", "Rex Ray", "Hi Nova."}, {"Nova Star", "Rex Ray", "How is the Rim?"}}),
            to_one->Radio);
  EXPECT_EQ(2u, to_one->Traders.size());
  ASSERT_EQ(1u, Files("league/ready"));

  fs::remove("out/0001012c.bsy");
  clock_.Advance(60);
  EXPECT_EQ(kLeagueDone, Send());
  EXPECT_EQ(0u, Files("league/ready"));
  // The packet that waited goes first, then the new one; only it has the radio.
  std::vector<std::string> lines = SplitTextLines(dir_.Slurp("out/0001012c.flo"));
  ASSERT_EQ(2u, lines.size());
  std::optional<Packet> first = ParsePacket(*ReadSmallFile(lines[0].substr(1), kMaxPacketBytes), kSecret, why);
  std::optional<Packet> second = ParsePacket(*ReadSmallFile(lines[1].substr(1), kMaxPacketBytes), kSecret, why);
  ASSERT_TRUE(first && second);
  EXPECT_LT(first->Sequence, second->Sequence);
  EXPECT_EQ(1u, first->Radio.size());
  EXPECT_TRUE(second->Radio.empty());
}

TEST_F(LeagueFolderTest, AHubForwardsPacketsUnchanged) {
  WriteConfig("hub = 1\n");
  EXPECT_EQ(kLeagueDone, Send());
  // Both packets go to the hub's node, each addressed to its member.
  EXPECT_EQ(2u, SplitTextLines(dir_.Slurp("out/00010064.flo")).size());
  EXPECT_FALSE(fs::exists("out/0001012c.flo"));

  // As the hub: a packet of BBS One for BBS Three passes on as it came.
  WriteConfig("");
  Packet p = SamplePacket(8);
  p.To = 3;
  const std::string bytes = EncodePacket(p, kSecret);
  Deliver("x.ktl", bytes);
  EXPECT_EQ(kLeagueDone, Receive());
  std::vector<std::string> lines = SplitTextLines(dir_.Slurp("out/0001012c.flo"));
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(bytes, *ReadSmallFile(lines[0].substr(1), kMaxPacketBytes));
  EXPECT_EQ(nullptr, LoadLeagueState().Find(1));

  // A BBS that sends through a hub forwards nothing, so hubs never loop.
  WriteConfig("hub = 1\n");
  p.Sequence = 9;
  Deliver("y.ktl", EncodePacket(p, kSecret));
  EXPECT_EQ(kLeagueRefused, Receive());
  EXPECT_NE(std::string::npos, said_.find("this BBS sends through a hub and forwards nothing")) << said_;
}

TEST_F(LeagueFolderTest, TheNightlyRunReceivesThenSends) {
  Deliver("a.ktl", EncodePacket(SamplePacket(5), kSecret));
  std::ostringstream out, err;
  LeagueIo io{clock_, out, err, 0, {}, {}, {}};
  EXPECT_EQ(kLeagueDone, NightlyLeague(io)) << err.str();
  EXPECT_EQ(5, LoadLeagueState().Find(1)->Sequence);
  EXPECT_EQ(2u, Files("league/queued"));
  // Packets set aside are kept 30 days by the clock (2026-12-13 01:00 here).
  auto aged = [](const std::string& path, int days) {
    const std::time_t at = 1797123600 - days * 86400;  // 2026-12-13 01:00 UTC
    const timespec times[2] = {{at, 0}, {at, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
  };
  ASSERT_EQ(std::vector<std::string>{"a.ktl"}, RegularFiles("league/done"));
  aged("league/done/a.ktl", 31);
  dir_.Write("league/bad/b.ktl", "refused");
  aged("league/bad/b.ktl", 29);
  EXPECT_EQ(kLeagueDone, NightlyLeague(io)) << err.str();
  EXPECT_TRUE(RegularFiles("league/done").empty());
  EXPECT_EQ(std::vector<std::string>{"b.ktl"}, RegularFiles("league/bad"));
  EXPECT_NE(std::string::npos, out.str().find("removed 1 packet(s) older than 30 days from league/done")) << out.str();
  // Without league settings the night has no league work.
  fs::remove(kLeagueConfigName);
  fs::remove_all("league");
  EXPECT_EQ(kLeagueDone, NightlyLeague(io));
  EXPECT_FALSE(fs::exists("league"));
}

// A link where one of the league's own folders should be is refused in one
// line naming it; nothing is written through it.
TEST_F(LeagueFolderTest, LinksWhereTheLeaguesFoldersShouldBeAreRefused) {
  Deliver("a.ktl", EncodePacket(SamplePacket(5), kSecret));
  for (const char* name : {"league", "league/ready", "league/queued", "league/done", "league/bad"}) {
    SCOPED_TRACE(name);
    fs::remove_all("league");
    fs::remove_all("elsewhere");
    fs::create_directories("elsewhere");
    if (std::string(name) != "league") fs::create_directories("league");
    fs::create_symlink(fs::absolute("elsewhere"), name);
    std::ostringstream out, err;
    LeagueIo io{clock_, out, err, 0, {}, {}, {}};
    EXPECT_EQ(kLeagueRefused, NightlyLeague(io));
    EXPECT_NE(std::string::npos, err.str().find(std::string("Refused: ") + name + " is a link or not a plain file."))
        << err.str();
    EXPECT_TRUE(fs::is_empty("elsewhere"));
    EXPECT_TRUE(fs::is_symlink(name));
  }
}

// A link where a game file should be stops a send or a receive before
// anything is read through it.
TEST_F(LeagueFolderTest, ALinkWhereAGameFileShouldBeIsRefused) {
  Deliver("a.ktl", EncodePacket(SamplePacket(5), kSecret));
  fs::rename("ktdata.dat", "elsewhere.dat");
  fs::create_symlink(fs::absolute("elsewhere.dat"), "ktdata.dat");
  for (const char* command : {"receive", "send"}) {
    SCOPED_TRACE(command);
    std::ostringstream out, err;
    LeagueIo io{clock_, out, err, 0, {}, {}, {}};
    const char* argv[] = {"KTLEAGUE", command};
    EXPECT_EQ(kLeagueRefused, RunKtLeague(2, const_cast<char**>(argv), io));
    EXPECT_NE(std::string::npos, err.str().find("Refused: ktdata.dat is a link or not a plain file.")) << err.str();
  }
  EXPECT_TRUE(dir_.Exists("in/a.ktl"));
}

// Killed at every write in turn, a receive leaves the radio file, the
// newspaper and the league state all before or all after the packet; the
// next receive finishes the work, and the message arrives once.
TEST_F(LeagueFolderTest, AKillAtAnyWriteOfReceiveLeavesTheGameAndTheStateWhole) {
  const std::string packet = EncodePacket(SamplePacket(5), kSecret);
  const std::string news = dir_.Slurp("ktmesg.dat");
  for (int k = 1;; ++k) {
    fs::remove_all("league");
    fs::remove("ktrmsg.dat");
    dir_.Write("ktmesg.dat", news);
    for (const auto& f : RegularFiles("in")) fs::remove("in/" + f);
    Deliver("p.ktl", packet);
    const FaultedRun run = RunWithWriteFault(WriteFault::kKill, k, [&](std::string&) { return Receive(); });
    if (run.exit_status != -1) {
      EXPECT_GT(k, 3);
      break;
    }
    {
      SettleFileSet(".");
      const size_t radio = Radio().size();
      const bool applied = LoadLeagueState().Find(1) != nullptr;
      const bool in_news = dir_.Slurp("ktmesg.dat").find("League news from BBS One") != std::string::npos;
      EXPECT_EQ(applied ? 3u : 0u, radio) << "kill at write " << k;
      EXPECT_EQ(applied, in_news) << "kill at write " << k;
    }
    EXPECT_EQ(kLeagueDone, Receive()) << "kill at write " << k << ": " << said_;
    EXPECT_EQ(3u, Radio().size()) << "kill at write " << k;
    EXPECT_EQ(5, LoadLeagueState().Find(1)->Sequence);
    EXPECT_TRUE(RegularFiles("in").empty());
  }
}

// Killed at every write of a send, then sent again: every radio line waiting
// in the outbox leaves in exactly one packet per member.
TEST_F(LeagueFolderTest, AKillAtAnyWriteOfSendLosesAndRepeatsNoRadio) {
  for (int k = 1;; ++k) {
    fs::remove_all("league");
    fs::remove_all("out");
    fs::create_directories("out");
    QueueLeagueRadio(1, "Nova Star", "Rex Ray", {"One.", "Two."});
    const FaultedRun run = RunWithWriteFault(WriteFault::kKill, k, [&](std::string&) { return Send(); });
    if (run.exit_status != -1) break;
    clock_.Advance(1);
    EXPECT_EQ(kLeagueDone, Send()) << "kill at write " << k << ": " << said_;
    std::map<long long, size_t> radio_by_sequence;
    for (const std::string& name : RegularFiles("league/queued")) {
      std::string why;
      std::optional<Packet> p = ParsePacket(dir_.Slurp("league/queued/" + name), kSecret, why);
      ASSERT_TRUE(p) << why;
      if (p->To == 1) radio_by_sequence[p->Sequence] += p->Radio.size();
    }
    size_t total = 0;
    for (auto [sequence, lines] : radio_by_sequence) total += lines;
    EXPECT_EQ(2u, total) << "kill at write " << k;
    EXPECT_TRUE(LoadOutbox().empty());
  }
}

}  // namespace
}  // namespace kt::testing
