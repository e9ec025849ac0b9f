// The league's packets, keys, settings, state and outbound layout, and
// KTLEAGUE's send and receive on a small universe: packets signed by their
// authors applied once in any order, everything else set aside and told,
// and a kill at any write leaving the game and the league state whole.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <system_error>

#include "gamedata/clock.h"
#include "gamedata/data_file.h"
#include "gamedata/fields.h"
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
#include "league/run_support.h"
#include "league/signing_key.h"
#include "maint/maint_run.h"
#include "tests/fixture_universe.h"
#include "tests/temp_dir.h"
#include "tests/write_faults.h"

namespace kt::testing {
namespace {

namespace fs = std::filesystem;

// Member N's key in these tests.
SigningKey KeyOf(int bbs) { return SigningKey::FromSeed(std::string(32, static_cast<char>('0' + bbs))); }
std::string PublicKey(int bbs) { return KeyOf(bbs).Public().Hex(); }
// The members' public keys, 1 to 3.
std::optional<LeaguePublicKey> MemberKey(int bbs) {
  if (bbs < 1 || bbs > 3) return std::nullopt;
  return KeyOf(bbs).Public();
}

Packet SamplePacket(long long sequence = 5) {
  Packet p;
  p.League = "Rim League", p.From = 1, p.Address = {1, 1, 100, 0}, p.To = 2;
  p.Sequence = sequence, p.Day = 12;
  p.Traders = {{"Nova Star", 371005, 2, 1, 1}, {"Zed", 1000, 0, 0, 0}};
  p.Teams = {{1, 371005, "Star Riders"}};
  p.News = {"Nova Star Created Team 1 -=- Star Riders"};
  p.Radio = {{"Rex Ray", "Nova Star", "Hello from afar."}, {"Rex Ray", "Nova Star", "Second line."},
             {"Nobody Here", "Nova Star", "Lost in space."}};
  return p;
}

// Every BBS's key in these tests, this BBS's own among them.
std::optional<LeaguePublicKey> AnyMember(int bbs) { return KeyOf(bbs).Public(); }

// The packet signed by its author.
std::string Signed(const Packet& p) { return EncodePacket(p, KeyOf(p.From)); }

TEST(LeaguePacketTest, OnlyItsAuthorsKeySignsItAndEveryChangedByteIsRefused) {
  const Packet p = SamplePacket();
  const std::string bytes = Signed(p);
  std::string why;
  std::optional<Packet> back = ParsePacket(bytes, MemberKey, why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(p, *back);
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string changed = bytes;
    changed[i] = static_cast<char>(changed[i] ^ 0x20);
    EXPECT_FALSE(ParsePacket(changed, MemberKey, why)) << "byte " << i;
  }
  EXPECT_FALSE(ParsePacket(bytes + "x", MemberKey, why));
  EXPECT_FALSE(ParsePacket(bytes.substr(1), MemberKey, why));
  // Member 3 cannot write for member 1, nor anyone for a BBS outside the league.
  EXPECT_FALSE(ParsePacket(EncodePacket(p, KeyOf(3)), MemberKey, why));
  EXPECT_EQ("the signature is not BBS 1's (signed with another key, or changed on the way)", why);
  Packet stranger = p;
  stranger.From = 9;
  EXPECT_FALSE(ParsePacket(EncodePacket(stranger, KeyOf(9)), MemberKey, why));
  EXPECT_EQ("from BBS 9, which is not a member", why);
  // A packet of the first version is named as such.
  EXPECT_FALSE(ParsePacket("KTLEAGUE 1\r\nleague Rim League\r\nhmac " + std::string(64, '0') + "\r\n", MemberKey, why));
  EXPECT_EQ("a packet of version 1; this BBS reads version 2 only", why);
}

TEST(LeaguePacketTest, OutsideTextIsFilteredWhenSent) {
  Packet p = SamplePacket();
  p.Traders[0].Alias = "Evil\x1b[2J\tName";
  p.News = {std::string(200, 'x')};
  std::string why;
  std::optional<Packet> back = ParsePacket(Signed(p), MemberKey, why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ("Evil[2JName", back->Traders[0].Alias);
  EXPECT_EQ(std::string(kMaxNewsSize, 'x'), back->News[0]);
}

TEST(LeaguePacketTest, BodiesOutsideTheLayoutAreRefused) {
  const std::string head = "KTLEAGUE 2\r\nleague L\r\nfrom 1 1:1/100\r\nto 2\r\nseq 5\r\nday 3\r\n";
  std::string why;
  ASSERT_TRUE(ParsePacketBody(head + "trader 1 2 3 0 Ann\r\nteam 1 5 T\r\nnews x\r\nradio a\tb\tc\r\n", why)) << why;
  const std::string bad[] = {
      "",
      "KTLEAGUE 1\r\n",
      head.substr(0, head.size() - 2),                       // no CR LF
      "KTLEAGUE 2\nleague L\n",                             // LF alone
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
      "KTLEAGUE 2\r\nleague L\r\nfrom 0 1:1/100\r\nto 2\r\nseq 5\r\nday 3\r\n",
      "KTLEAGUE 2\r\nleague L\r\nfrom 256 1:1/100\r\nto 2\r\nseq 5\r\nday 3\r\n",
      "KTLEAGUE 2\r\nleague L\r\nfrom 1 1:1/100.0\r\nto 2\r\nseq 5\r\nday 3\r\n",
      "KTLEAGUE 2\r\nleague L\r\nfrom 1 1:1/100\r\nto 2\r\nseq 0\r\nday 3\r\n",
      "KTLEAGUE 2\r\nleague L\r\nfrom 1 1:1/100\r\nname N\r\nto 2\r\nseq 5\r\nday 3\r\n",  // version 1's name line
  };
  for (const std::string& body : bad) EXPECT_FALSE(ParsePacketBody(body, why)) << body;
}

// Without settings KTLEAGUE says so once, in the words every program uses.
TEST(LeagueConfigTest, WithoutSettingsOneLineSaysSo) {
  ScopedTempDir dir;
  FixedClock clock;
  std::ostringstream out, err;
  LeagueIo io{clock, out, err, 0, {}, {}, {}};
  const char* argv[] = {"KTLEAGUE", "status"};
  EXPECT_EQ(kLeagueRefused, RunKtLeague(2, const_cast<char**>(argv), io));
  EXPECT_EQ("KTLEAGUE: ktleague.cfg is missing: this game is in no league (LEAGUE.md tells how to join one)\n"
            "KTLEAGUE: nothing was done.\n",
            err.str());
}

TEST(LeagueKeyTest, KeygenMakesOnePrivateKeyAndCheckNamesWhatIsWrongWithIt) {
  ScopedTempDir dir;
  EXPECT_EQ(std::vector<std::string>{"is missing: KTLEAGUE keygen makes this BBS's signing key"}, LeagueKeyFaults());
  FixedClock clock;
  std::ostringstream out, err;
  LeagueIo io{clock, out, err, 0, {}, {}, {}};
  const char* argv[] = {"KTLEAGUE", "keygen"};
  ASSERT_EQ(kLeagueDone, RunKtLeague(2, const_cast<char**>(argv), io)) << err.str();
  // The public key on a line of its own, as the other members' settings take it.
  std::smatch line;
  const std::string said = out.str();
  ASSERT_TRUE(std::regex_search(said, line, std::regex("\n([0-9a-f]{64})\n$"))) << said;
  EXPECT_EQ(line[1].str(), LoadLeagueKey().Public().Hex());
  EXPECT_EQ(0600, static_cast<int>(fs::status(kLeagueKeyName).permissions()));
  EXPECT_TRUE(LeagueKeyFaults().empty());
  const std::string pem = dir.Slurp(kLeagueKeyName);

  // A second keygen never replaces the key the members know.
  out.str("");
  EXPECT_EQ(kLeagueRefused, RunKtLeague(2, const_cast<char**>(argv), io));
  EXPECT_NE(std::string::npos, err.str().find("ktleague.key exists already; nothing was done.")) << err.str();
  EXPECT_EQ(pem, dir.Slurp(kLeagueKeyName));

  fs::permissions(kLeagueKeyName, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  EXPECT_EQ(std::vector<std::string>{"may be read by other users (mode 644): chmod 600 ktleague.key keeps this BBS's "
                                     "signing key to itself"},
            LeagueKeyFaults());
  dir.Write(kLeagueKeyName, "not a key\n");
  fs::permissions(kLeagueKeyName, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  EXPECT_EQ(std::vector<std::string>{"holds no private key"}, LeagueKeyFaults());
  EXPECT_THROW(LoadLeagueKey(), std::runtime_error);
}

TEST(LeagueConfigTest, ReadsTheSettingsAndNamesEveryFault) {
  std::vector<std::string> faults;
  const std::string good =
      "# the Rim\r\nleague = Rim League\nbbs = 2\nname = BBS Two\naddress = 1:1/200\n"
      "outbound = out\ninbound = in\nmember = 1 1:1/100 " + PublicKey(1) + " BBS One\nmember = 3 2:5/7.1 " +
      PublicKey(3) + "  Far Away BBS\nhub = 1\n";
  std::optional<LeagueConfig> c = ParseLeagueConfig(good, faults);
  ASSERT_TRUE(c) << (faults.empty() ? "" : faults[0]);
  EXPECT_EQ("Rim League", c->League);
  EXPECT_EQ(2, c->Bbs);
  ASSERT_EQ(2u, c->Members.size());
  EXPECT_EQ((FtnAddress{2, 5, 7, 1}), c->Members[1].Address);
  EXPECT_EQ("Far Away BBS", c->Members[1].Name);
  EXPECT_EQ(KeyOf(3).Public(), c->Members[1].Key);
  EXPECT_EQ(1, c->Hub);

  const std::pair<std::string, std::string> cases[] = {
      {"bbs = 0\n", "line 1: bbs must be a number from 1 to 255, not \"0\""},
      {"bbs = 256\n", "line 1: bbs must be a number from 1 to 255"},
      {"address = 1:1\n", "line 1: address must be zone:net/node or zone:net/node.point"},
      {"secret = a-secret-of-old\n", "line 1: secret is no longer used: each BBS signs its packets with its own key"},
      {"member = 3 1:1/300\n", "line 1: member 3 has no public key"},
      {"member = 4 1:1/400 Bob's Place\n", "line 1: member 4 has no public key: \"member = NUMBER ADDRESS PUBLIC-KEY NAME\""},
      {"member = 4 1:1/400 " + PublicKey(4).substr(1) + " Short\n", "line 1: member 4 has no public key"},
      {"member = 4 1:1/400 " + PublicKey(1) + " Two Voices\n", "line 11: member 4 has the public key of member 1"},
      {"member = 2 1:1/300 " + PublicKey(2) + " Me\n", "member 2 is this BBS's own number"},
      {"member = 1 1:1/300 " + PublicKey(5) + " Twice\n", "line 11: member 1 is named twice"},
      {"colour = red\n", "line 1: unknown setting \"colour\""},
      {"just words\n", "line 1: not \"key = value\""},
      {"league = Again\n", "line 3: league is set twice"},
      {"hub = 9\n", "hub 9 is not a member"},
  };
  for (const auto& [line, fault] : cases) {
    faults.clear();
    const bool appended = fault.starts_with("line 11");
    EXPECT_FALSE(ParseLeagueConfig(appended ? good + line : line + good, faults)) << line;
    bool found = false;
    for (const std::string& f : faults) found = found || f.starts_with(fault);
    EXPECT_TRUE(found) << line << " gave " << (faults.empty() ? "nothing" : faults[0]);
  }
  faults.clear();
  EXPECT_FALSE(ParseLeagueConfig("", faults));
  EXPECT_EQ("league is not set", faults.at(0));
}

// A state that cannot be read whole is never taken for an empty one, and
// what it remembers of each member's packets bounds what may come late.
TEST(LeagueStateTest, ReadsOnlyWholeStatesAndRemembersWhatWasApplied) {
  LeagueState s;
  s.LastSent = 1797120000;
  s.SentNews = {"Nova Star Created Team 1"};
  MemberStanding m;
  m.Bbs = 1, m.Name = "BBS One", m.Sequence = 1797000000, m.Day = 9, m.Received = "12-13-2026 01:00:00";
  m.Applied = {1796990000, 1797000000};
  m.Traders = {{"Nova Star", 5, 1, 0, 0}};
  m.Teams = {{1, 5, "Star Riders"}};
  s.Members = {m};
  s.Unmovable = {{"ktleague-\x1b.ktl", 18446744073709551615ull, 1797000000}};
  const std::string text = EncodeLeagueState(s);
  std::string why;
  ASSERT_EQ(s, DecodeLeagueState(text, why)) << why;
  const std::string damaged[] = {
      "",
      text.substr(0, text.size() - 5),                               // cut before its end line
      text.substr(0, text.rfind("trader")),                          // cut at a line's start
      "KTLEAGUE-STATE 2\r\nsent\t1\r\nmember\t1\t5\t9\t0\tx\r\nend\r\n",  // a member line of version 1
      "KTLEAGUE-STATE 2\r\nsent\t1\r\napplied\t1\t5\r\nend\r\n",          // a member not named before
      "KTLEAGUE-STATE 2\r\nsent\t1\r\nsent\t2\r\nend\r\n",
      "KTLEAGUE-STATE 2\r\nsent\t1\r\nend\r\nsent\t2\r\n",              // after the end
      "KTLEAGUE-STATE 2\r\nsent\t1\r\nnonsense\r\nend\r\n",
      "KTLEAGUE-STATE 2\r\nsent\t-1\r\nend\r\n",
  };
  for (const std::string& d : damaged) EXPECT_FALSE(DecodeLeagueState(d, why)) << d;
  // The first version's state knew each member's newest packet only.
  std::optional<LeagueState> old = DecodeLeagueState(
      "KTLEAGUE-STATE 1\r\nsent\t7\r\nmember\t1\t5\t9\t12-13-2026 01:00:00\tBBS One\r\n", why);
  ASSERT_TRUE(old) << why;
  EXPECT_EQ(std::vector<long long>{5}, old->Find(1)->Applied);

  // Packets of the last 30 days are told apart; older ones cannot be.
  const long long day = 86400, latest = 1797200000;
  MemberStanding h;
  MarkApplied(h, 1797000000, latest);
  EXPECT_EQ(PacketHistory::kNew, HistoryOf(&h, 1797000000 - 10 * day));
  EXPECT_EQ(PacketHistory::kAppliedBefore, HistoryOf(&h, 1797000000));
  MarkApplied(h, 1797000000 + 31 * day, latest + 40 * day);
  EXPECT_EQ(PacketHistory::kTooOld, HistoryOf(&h, 1797000000 + day / 2));
  EXPECT_EQ(PacketHistory::kNew, HistoryOf(&h, 1797000000 + 2 * day));
  // A sequence numbered far ahead (a forged packet of version 1 in the state)
  // makes the clock's reach, not itself, the top of what is remembered.
  MemberStanding f;
  MarkApplied(f, 999'999'999'999'999'999, latest);
  MarkApplied(f, latest - day, latest);
  EXPECT_EQ(PacketHistory::kNew, HistoryOf(&f, latest - 2 * day));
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
    dir_.Write(kLeagueKeyName, KeyOf(2).Pem());
    fs::permissions(kLeagueKeyName, fs::perms::owner_read | fs::perms::owner_write);
  }
  void WriteConfig(const std::string& extra, const std::string& inbound = "in", const std::string& one = "BBS One") {
    dir_.Write(kLeagueConfigName, "league = Rim League\nbbs = 2\nname = BBS Two\naddress = 1:1/200\noutbound = out\n"
                                  "inbound = " + inbound + "\nmember = 1 1:1/100 " + PublicKey(1) + " " + one +
                                      "\nmember = 3 1:1/300 " + PublicKey(3) + " BBS Three\n" + extra);
    std::vector<std::string> faults;
    config_ = *LoadLeagueConfig(faults);
  }
  void Deliver(const std::string& name, const std::string& bytes) { dir_.Write("in/" + name, bytes); }
  // The callers' action lock as a caller's hold gives it: counted, and a
  // test may act as another node at each take.
  LeagueIo Io(std::ostream& out, std::ostream& err) {
    LeagueIo io{clock_, out, err, 0, {}, {}, {}};
    io.take_action = [this] {
      ++takes_;
      if (on_take_) on_take_(takes_);
    };
    return io;
  }
  int Receive() {
    std::ostringstream out, err;
    LeagueIo io = Io(out, err);
    int status = -1;
    try {
      status = LeagueReceive(config_, io);
    } catch (...) {
      said_ = out.str() + err.str();
      throw;
    }
    said_ = out.str() + err.str();
    return status;
  }
  int Send() {
    std::ostringstream out, err;
    LeagueIo io = Io(out, err);
    const int status = LeagueSend(config_, io);
    said_ = out.str() + err.str();
    return status;
  }
  // KTLEAGUE's command line, its exit status; what it said in said_.
  int Run(const char* command) {
    std::ostringstream out, err;
    LeagueIo io = Io(out, err);
    const char* argv[] = {"KTLEAGUE", command};
    const int status = RunKtLeague(2, const_cast<char**>(argv), io);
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
  // How many radio messages hold `text`.
  size_t RadioWith(const std::string& text) {
    size_t n = 0;
    for (const RadioMessage& m : Radio()) n += m.Text.find(text) != std::string::npos;
    return n;
  }
  size_t Files(const char* folder) { return RegularFiles(folder).size(); }
  // The game and the league as they stand: what must not change.
  std::string Everything() {
    return dir_.Slurp("ktrmsg.dat") + "|" + dir_.Slurp("ktmesg.dat") + "|" + dir_.Slurp(kLeagueStatePath);
  }

  ScopedTempDir dir_;
  FixtureUniverse universe_;
  FixedClock clock_;
  LeagueConfig config_;
  std::string said_;
  int takes_ = 0;
  std::function<void(int take)> on_take_;
};

TEST_F(LeagueFolderTest, APacketIsAppliedOnceAndEverythingElseIsSetAside) {
  const std::string five = Signed(SamplePacket(5));
  Deliver("ktleague-1-2-5.ktl", five);
  Deliver("ktleague-1-2-3.ktl", Signed(SamplePacket(3)));
  std::string tampered = five;
  tampered[tampered.find("Hello")] = 'J';
  Deliver("tampered.ktl", tampered);
  Packet stranger = SamplePacket(9);
  stranger.From = 9;
  Deliver("stranger.ktl", Signed(stranger));
  Packet forged = SamplePacket(9);
  forged.Address = {1, 1, 666, 0};
  Deliver("forged.ktl", Signed(forged));
  Packet other_league = SamplePacket(9);
  other_league.League = "Another";
  Deliver("other.ktl", Signed(other_league));
  Deliver("old.ktl", "KTLEAGUE 1\r\nleague Rim League\r\nfrom 1 1:1/100\r\nhmac " + std::string(64, '0') + "\r\n");
  Deliver("netmail.pkt", "not ours");

  EXPECT_EQ(kLeagueRefused, Receive());
  EXPECT_EQ(2u, Files("league/done"));
  EXPECT_EQ(5u, Files("league/bad"));
  EXPECT_EQ(std::vector<std::string>{"netmail.pkt"}, RegularFiles("in"));
  const std::string log = dir_.Slurp("league/league.log");
  for (const char* why : {"the signature is not BBS 1's", "from BBS 9, which is not a member",
                          "from 1:1/666, but member 1 is 1:1/100", "of the league \"Another\"",
                          "refused old.ktl (now league/bad/old.ktl): not a valid packet: a packet of version 1; "
                          "this BBS reads version 2 only",
                          "radio for Nobody Here dropped: no such trader here"})
    EXPECT_NE(std::string::npos, log.find(why)) << why << "\n" << log;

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

  // Delivered again: nothing changes.
  const std::string before = Everything();
  Deliver("ktleague-1-2-5.ktl", five);
  EXPECT_EQ(kLeagueDone, Receive());
  EXPECT_NE(std::string::npos, said_.find("packet 5 of BBS 1 was applied already; nothing changed")) << said_;
  EXPECT_EQ(before, Everything());
  // A packet that comes late still delivers its radio; the standings stay the newest's.
  Packet four = SamplePacket(4);
  four.Day = 11, four.Traders = {{"Old News", 1, 0, 0, 0}};
  Deliver("ktleague-1-2-4.ktl", Signed(four));
  EXPECT_EQ(kLeagueDone, Receive());
  EXPECT_NE(std::string::npos, said_.find("older than the standings shown")) << said_;
  EXPECT_EQ(3u, RadioWith("From Nova Star@1:"));
  EXPECT_EQ(5, LoadLeagueState().Find(1)->Sequence);
  EXPECT_EQ(SamplePacket().Traders, LoadLeagueState().Find(1)->Traders);
  EXPECT_TRUE(RegularFiles("in").size() == 1);
}

// No member can write for another, nor silence it with a number from the
// far future: the author's real packets still apply.
TEST_F(LeagueFolderTest, NoMemberSpeaksForAnotherOrSilencesIt) {
  const std::string before = Everything();
  Packet as_one = SamplePacket(ClockSeconds(clock_));
  Deliver("ktleague-1-2-a.ktl", EncodePacket(as_one, KeyOf(3)));
  EXPECT_EQ(kLeagueRefused, Receive());
  EXPECT_NE(std::string::npos, said_.find("the signature is not BBS 1's")) << said_;
  EXPECT_EQ(before, Everything());

  const long long ten_years = 10LL * 365 * 86400;
  Deliver("ktleague-1-2-b.ktl", Signed(SamplePacket(ClockSeconds(clock_) + ten_years)));
  EXPECT_EQ(kLeagueRefused, Receive());
  EXPECT_NE(std::string::npos, said_.find("is numbered more than a day ahead of this BBS's clock; nothing of it was applied"))
      << said_;
  EXPECT_EQ(before, Everything());
  EXPECT_EQ(2u, Files("league/bad"));

  Deliver("ktleague-1-2-c.ktl", Signed(SamplePacket(ClockSeconds(clock_))));
  EXPECT_EQ(kLeagueDone, Receive()) << said_;
  EXPECT_EQ(1u, RadioWith("Hello from afar."));
  EXPECT_EQ(ClockSeconds(clock_), LoadLeagueState().Find(1)->Sequence);
}

TEST_F(LeagueFolderTest, PacketsDeliveredNewestFirstDeliverEachRadioLineOnce) {
  Packet older = SamplePacket(102), newer = SamplePacket(103);
  older.Radio = {{"Rex Ray", "Nova Star", "Sent first."}};
  newer.Radio = {{"Rex Ray", "Nova Star", "Sent second."}};
  newer.Day = 13;
  Deliver("ktleague-1-2-103.ktl", Signed(newer));
  EXPECT_EQ(kLeagueDone, Receive()) << said_;
  Deliver("ktleague-1-2-102.ktl", Signed(older));
  EXPECT_EQ(kLeagueDone, Receive()) << said_;
  EXPECT_EQ(1u, RadioWith("Sent first."));
  EXPECT_EQ(1u, RadioWith("Sent second."));
  EXPECT_EQ(103, LoadLeagueState().Find(1)->Sequence);
  EXPECT_EQ(13, LoadLeagueState().Find(1)->Day);
  // Both again, and one of them twice in one run: nothing more.
  const std::string before = Everything();
  Deliver("ktleague-1-2-102.ktl", Signed(older));
  Deliver("ktleague-1-2-102.ktl.1", Signed(older));
  Deliver("ktleague-1-2-103.ktl", Signed(newer));
  EXPECT_EQ(kLeagueDone, Receive()) << said_;
  EXPECT_EQ(before, Everything());
  EXPECT_TRUE(RegularFiles("in").empty());
}

// A league state that cannot be read whole stops the run: nothing is
// applied (so nothing twice), the packets wait, and every reader says so.
TEST_F(LeagueFolderTest, ADamagedStateStopsTheRunAndNothingIsStoredTwice) {
  Deliver("ktleague-1-2-5.ktl", Signed(SamplePacket(5)));
  ASSERT_EQ(kLeagueDone, Receive()) << said_;
  const std::string whole = dir_.Slurp(kLeagueStatePath);
  for (const std::string& damaged : {whole.substr(0, whole.rfind("end")), std::string("\x00\x01 garbage", 10)}) {
    dir_.Write(kLeagueStatePath, damaged);
    Deliver("ktleague-1-2-5.ktl", Signed(SamplePacket(5)));
    Deliver("ktleague-1-2-6.ktl", Signed(SamplePacket(6)));
    const std::string before = Everything();
    EXPECT_THROW(Receive(), LeagueStateError);
    EXPECT_EQ(kLeagueRefused, Run("receive"));
    EXPECT_NE(std::string::npos, said_.find("KTLEAGUE: league/state.txt cannot be read whole")) << said_;
    EXPECT_EQ((std::vector<std::string>{"ktleague-1-2-5.ktl", "ktleague-1-2-6.ktl"}), RegularFiles("in"));
    EXPECT_EQ(before, Everything());
    EXPECT_EQ(3u, RadioWith("From Nova Star@1:") + RadioWith("Hello from afar.") + RadioWith("Second line."));
    EXPECT_EQ(1u, LeagueStateFaults().size());
    EXPECT_EQ(kLeagueRefused, Run("status"));
    EXPECT_EQ(kLeagueRefused, Run("send"));
  }
  EXPECT_NE(std::string::npos, dir_.Slurp("league/league.log").find("receive stopped: league/state.txt cannot be read"));
}

// Whatever lies in the inbound under a league packet's name is read, or set
// aside and told, never passed over in silence.
TEST_F(LeagueFolderTest, EveryInboundFileIsAccountedFor) {
  Deliver("real.ktl", Signed(SamplePacket(5)));
  dir_.Write("elsewhere.txt", "a file of the sysop's");
  fs::create_symlink(fs::absolute("elsewhere.txt"), "in/ktleague-1-2-6.ktl");
  ASSERT_EQ(0, ::mkfifo("in/pipe.ktl", 0644));
  Deliver("ktleague-\x1b[2J.ktl", Signed(SamplePacket(7)));
  Deliver("huge.ktl", std::string(kMaxPacketBytes + 1, 'x'));
  fs::create_directories("in/folder.ktl");
  Deliver("twice.ktl", Signed(SamplePacket(8)));
  fs::create_hard_link("in/twice.ktl", "second-name");
  Deliver("netmail.pkt", "the mailer's own");

  EXPECT_EQ(kLeagueRefused, Receive());
  EXPECT_EQ(std::vector<std::string>{"netmail.pkt"}, RegularFiles("in"));
  EXPECT_EQ(1, std::distance(fs::directory_iterator("in"), fs::directory_iterator()));
  const std::string log = dir_.Slurp("league/league.log");
  for (const char* told : {"refused ktleague-1-2-6.ktl (now league/bad/ktleague-1-2-6.ktl): a link, not a file",
                           "refused pipe.ktl (now league/bad/pipe.ktl): a named pipe, not a file",
                           "refused ktleague-\\x1b[2J.ktl (now league/bad/ktleague-_[2J.ktl): its name holds control "
                           "characters",
                           "refused huge.ktl (now league/bad/huge.ktl): larger than 524288 bytes",
                           "refused folder.ktl (now league/bad/folder.ktl): a folder, not a file",
                           "refused twice.ktl (now league/bad/twice.ktl): a file with a second name (a hard link)",
                           "real.ktl (now league/done/real.ktl): applied packet 5 of BBS 1"})
    EXPECT_NE(std::string::npos, log.find(told)) << told << "\n" << log;
  EXPECT_TRUE(fs::is_symlink("league/bad/ktleague-1-2-6.ktl"));
  EXPECT_EQ("a file of the sysop's", dir_.Slurp("elsewhere.txt"));
}

// An inbound on another file system: a packet moves as a copy; what cannot
// be moved is told once and then passed over while it stays.
TEST_F(LeagueFolderTest, AnInboundOnAnotherFileSystem) {
  struct stat here {}, shm {};
  if (::stat(".", &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  const fs::path inbound = fs::path("/dev/shm") / ("ktleague-test-" + std::to_string(::getpid()));
  fs::create_directories(inbound);
  struct Cleanup {
    fs::path path;
    ~Cleanup() { fs::remove_all(path); }
  } cleanup{inbound};
  WriteConfig("", inbound.string());
  std::ofstream(inbound / "ktleague-1-2-5.ktl", std::ios::binary) << Signed(SamplePacket(5));
  ASSERT_EQ(0, ::mkfifo((inbound / "pipe.ktl").c_str(), 0644));

  EXPECT_EQ(kLeagueRefused, Receive());
  EXPECT_EQ(std::vector<std::string>{"ktleague-1-2-5.ktl"}, RegularFiles("league/done"));
  EXPECT_FALSE(fs::exists(inbound / "ktleague-1-2-5.ktl"));
  EXPECT_EQ(3u, Radio().size());
  EXPECT_NE(std::string::npos, said_.find("refused pipe.ktl (left in the inbound, which it cannot be moved from")) << said_;
  const std::string log = dir_.Slurp("league/league.log");
  EXPECT_EQ(kLeagueDone, Receive());
  EXPECT_EQ(log, dir_.Slurp("league/league.log"));
  EXPECT_EQ(1u, LoadLeagueState().Unmovable.size());
  fs::remove(inbound / "pipe.ktl");
  EXPECT_EQ(kLeagueDone, Receive());
  EXPECT_TRUE(LoadLeagueState().Unmovable.empty());
}

// The headlines that go out are the news callers read, and the news that
// comes in stands under the member's name as this BBS's settings give it.
TEST_F(LeagueFolderTest, HeadlinesAreTheNewsUnderTheMembersOwnName) {
  EXPECT_EQ(std::vector<std::string>{"Rex Ray Created Team 1 -=- Star Riders"},
            NotableHeadlines({"Calculated Dynamic Xannor Regeneration is 0 fighters.",
                              "Rex Ray Created Team 1 -=- Star Riders", "01:00:00 12-13-2026 Maintenance Program Ran"}));
  WriteConfig("", "in", "The Rim Hub");
  Deliver("a.ktl", Signed(SamplePacket(5)));
  EXPECT_EQ(kLeagueDone, Receive()) << said_;
  EXPECT_NE(std::string::npos, dir_.Slurp("ktmesg.dat").find("League news from The Rim Hub:\r\n  > Nova Star Created"));
  EXPECT_EQ("The Rim Hub", LoadLeagueState().Find(1)->Name);
}

// Packets are read, checked and built with no lock held; the callers'
// action lock is taken for the commit alone, however many packets come. A
// caller's radio message written in between is kept, and the run is built
// again around it.
TEST_F(LeagueFolderTest, ACallersMessageWrittenWhileTheRunBuildsIsKept) {
  for (long long seq = 5; seq < 25; ++seq) Deliver("p" + std::to_string(seq) + ".ktl", Signed(SamplePacket(seq)));
  on_take_ = [](int take) {
    if (take != 1) return;
    RadioFile radio;
    radio.Open();
    radio.Append(RadioMessage{1, 3, 2, "A caller's own message."});
  };
  EXPECT_EQ(kLeagueDone, Receive()) << said_;
  EXPECT_EQ(1, takes_);
  EXPECT_EQ(1u, RadioWith("A caller's own message."));
  EXPECT_EQ(20u, RadioWith("Hello from afar."));
  EXPECT_EQ(24, LoadLeagueState().Find(1)->Sequence);
  EXPECT_EQ(20u, Files("league/done"));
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
    Deliver("ktleague-1-2-5.ktl", Signed(SamplePacket(5)));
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
  Deliver("a.ktl", Signed(SamplePacket(5)));
  Packet reborn = SamplePacket(6);
  reborn.Day = 1, reborn.Traders = {{"First Again", 10, 0, 0, 0}}, reborn.Teams.clear(), reborn.Radio.clear();
  Deliver("b.ktl", Signed(reborn));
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
  std::optional<Packet> to_one = ParsePacket(dir_.Slurp("league/queued/" + RegularFiles("league/queued")[0]), AnyMember, why);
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
  std::optional<Packet> first = ParsePacket(*ReadSmallFile(lines[0].substr(1), kMaxPacketBytes), AnyMember, why);
  std::optional<Packet> second = ParsePacket(*ReadSmallFile(lines[1].substr(1), kMaxPacketBytes), AnyMember, why);
  ASSERT_TRUE(first && second);
  EXPECT_LT(first->Sequence, second->Sequence);
  EXPECT_EQ(1u, first->Radio.size());
  EXPECT_TRUE(second->Radio.empty());

  // An attach list that lost its lines (the machine stopped before they were
  // on disk) names the packets still waiting again at the next send.
  dir_.Write("out/0001012c.flo", "");
  clock_.Advance(60);
  EXPECT_EQ(kLeagueDone, Send());
  lines = SplitTextLines(dir_.Slurp("out/0001012c.flo"));
  ASSERT_EQ(3u, lines.size());
  EXPECT_NE(std::string::npos, said_.find("was in no attach list of 1:1/300; it is named there again")) << said_;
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
  const std::string bytes = Signed(p);
  Deliver("x.ktl", bytes);
  EXPECT_EQ(kLeagueDone, Receive());
  // (This BBS's own packet for BBS Three, queued for the hub before, now goes there direct too.)
  std::vector<std::string> lines = SplitTextLines(dir_.Slurp("out/0001012c.flo"));
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(bytes, *ReadSmallFile(lines[1].substr(1), kMaxPacketBytes));
  EXPECT_EQ(nullptr, LoadLeagueState().Find(1));

  // A BBS that sends through a hub forwards nothing, so hubs never loop.
  WriteConfig("hub = 1\n");
  p.Sequence = 9;
  Deliver("y.ktl", Signed(p));
  EXPECT_EQ(kLeagueRefused, Receive());
  EXPECT_NE(std::string::npos, said_.find("this BBS sends through a hub and forwards nothing")) << said_;
}

TEST_F(LeagueFolderTest, TheNightlyRunReceivesThenSends) {
  Deliver("a.ktl", Signed(SamplePacket(5)));
  std::ostringstream out, err;
  LeagueIo io{clock_, out, err, 0, {}, {}, {}};
  EXPECT_EQ(kLeagueDone, NightlyLeague(io)) << err.str();
  EXPECT_EQ(5, LoadLeagueState().Find(1)->Sequence);
  EXPECT_EQ(2u, Files("league/queued"));
  // Packets set aside are kept 30 days by the clock (2026-12-13 01:00 here).
  auto aged = [&](const std::string& path, int days) {
    const std::time_t at = ClockSeconds(clock_) - days * 86400;
    const timespec times[2] = {{at, 0}, {at, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW)) << path;
  };
  ASSERT_EQ(std::vector<std::string>{"a.ktl"}, RegularFiles("league/done"));
  aged("league/done/a.ktl", 31);
  dir_.Write("league/bad/b.ktl", "refused");
  aged("league/bad/b.ktl", 29);
  // A link set aside from the inbound goes too, never what it names.
  dir_.Write("named.txt", "kept");
  fs::create_symlink(fs::absolute("named.txt"), "league/bad/c.ktl");
  aged("league/bad/c.ktl", 40);
  EXPECT_EQ(kLeagueDone, NightlyLeague(io)) << err.str();
  EXPECT_TRUE(RegularFiles("league/done").empty());
  EXPECT_EQ(std::vector<std::string>{"b.ktl"}, RegularFiles("league/bad"));
  EXPECT_FALSE(fs::is_symlink("league/bad/c.ktl"));
  EXPECT_EQ("kept", dir_.Slurp("named.txt"));
  EXPECT_NE(std::string::npos, out.str().find("removed 1 packet(s) older than 30 days from league/done")) << out.str();
  // Without league settings the night has no league work.
  fs::remove(kLeagueConfigName);
  fs::remove_all("league");
  EXPECT_EQ(kLeagueDone, NightlyLeague(io));
  EXPECT_FALSE(fs::exists("league"));
}

// A league night that fails fails KTMAINT, which says so; run again the same
// day, KTMAINT does the league's work again, and only it.
TEST_F(LeagueFolderTest, AFailedLeagueNightFailsKtmaintAndItsNextRunTriesAgain) {
  {
    // A universe the maintenance run takes, last run yesterday.
    FixtureUniverse full({50, 1000, 300, 75});
    full.AddPlayer(2, "Rex Ray");
    full.file().SetNumber(1, config_field::kLastMaintenanceDay, DayNumber(full.config().BaseYear(), clock_.Today()) - 1);
  }
  auto maint = [&](std::string& said, std::vector<const char*> args = {}) {
    args.insert(args.begin(), "KTMAINT");
    MaintOptions options;
    std::string error;
    EXPECT_TRUE(ParseMaintOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), options, error));
    ScriptedRandom random;
    std::ostringstream out, err;
    const int status = RunKtMaintInFolder(options, clock_, random, out, err);
    said = out.str() + err.str();
    return status;
  };
  std::string said;
  ASSERT_EQ(0, maint(said)) << said;
  // The run again, whose league work fails: a state that cannot be read whole.
  Deliver("a.ktl", Signed(SamplePacket(5)));
  const std::string state = dir_.Slurp(kLeagueStatePath);
  dir_.Write(kLeagueStatePath, state.substr(0, state.size() / 2));
  EXPECT_EQ(1, maint(said, {"--again"}));
  EXPECT_NE(std::string::npos, said.find("Daily Maintenance Completed OK")) << said;
  EXPECT_NE(std::string::npos, said.find("KTMAINT: league receive: league/state.txt cannot be read whole")) << said;
  EXPECT_NE(std::string::npos, said.find("KTMAINT: the league's work of the night failed; KTMAINT run again today "
                                         "tries it again (and only it).")) << said;
  EXPECT_TRUE(dir_.Exists("in/a.ktl"));
  const std::string data = dir_.Slurp(kDataFileName);
  EXPECT_EQ(1, maint(said));
  EXPECT_NE(std::string::npos, said.find("The league's work of the night is not done yet today: KTMAINT does it now."))
      << said;
  dir_.Write(kLeagueStatePath, state);
  EXPECT_EQ(0, maint(said, {"--when-due"})) << said;
  EXPECT_EQ(5, LoadLeagueState().Find(1)->Sequence);
  EXPECT_EQ(0, maint(said)) << said;
  EXPECT_EQ(std::string::npos, said.find("League")) << said;
  EXPECT_EQ(data, dir_.Slurp(kDataFileName));
}

// A link where one of the league's own folders should be is refused in one
// line naming it; nothing is written through it.
TEST_F(LeagueFolderTest, LinksWhereTheLeaguesFoldersShouldBeAreRefused) {
  Deliver("a.ktl", Signed(SamplePacket(5)));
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
  Deliver("a.ktl", Signed(SamplePacket(5)));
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
  const std::string packet = Signed(SamplePacket(5));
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
      std::optional<Packet> p = ParsePacket(dir_.Slurp("league/queued/" + name), AnyMember, why);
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
