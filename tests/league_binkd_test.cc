// Two BBSes on one machine, each with its own game, its own key and its own
// real binkd on localhost, configured as LEAGUE.md shows: KTLEAGUE send on
// both, binkd polls both ways, and binkd's exec line runs KTLEAGUE receive
// after each session. Both league tables list both BBSes' traders, a radio
// message from a caller on BBS 1 to alias@2 arrives once, a packet
// delivered again adds nothing, and a packet with one byte changed is
// refused and changes nothing.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/game_folder.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"

namespace kt::testing {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Spit(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

std::string FindBinkd() {
  for (const char* p : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"})
    if (::access(p, X_OK) == 0) return p;
  return "";
}

int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) != 0)
    return 0;
  ::close(s);
  return ntohs(a.sin_port);
}

struct Result {
  int status = -1;
  std::string output;
};

// A program run in `dir`, its output and exit status.
Result RunIn(const fs::path& dir, const std::string& command) {
  const fs::path out = dir / ".run-output";
  const int raw = std::system(("cd '" + dir.string() + "' && " + command + " >'" + out.string() + "' 2>&1").c_str());
  Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out)};
  fs::remove(out);
  return r;
}

// Replaces every `from` in `text` by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The binkd.conf of BBS One that LEAGUE.md shows: its ```binkd block.
std::string GuideBinkdConfig() {
  const std::string guide = Slurp(fs::path(SOURCE_DIR) / "LEAGUE.md");
  const size_t start = guide.find("```binkd\n");
  const size_t end = guide.find("```", start + 9);
  return start == std::string::npos || end == std::string::npos ? "" : guide.substr(start + 9, end - start - 9);
}

// One BBS: its game folder, its key, its mailer's folders and its binkd.
struct Bbs {
  int number;
  std::string name;
  fs::path root;
  int port = 0;
  pid_t binkd = -1;
  std::string key;  // its public key, as KTLEAGUE keygen printed it

  fs::path Game() const { return root / "game"; }
  fs::path Inbound() const { return root / "spool/inbound"; }
  std::string Address() const { return "1:1/" + std::to_string(number * 100); }

  // The game and this BBS's key.
  void MakeGame() {
    for (const char* d : {"game", "spool/outbound", "spool/inbound", "spool/insecure", "spool/partial"})
      fs::create_directories(root / d);
    const fs::path here = fs::current_path();
    fs::current_path(Game());
    MakeGameFolder();
    fs::current_path(here);
    const Result made = League("keygen");
    ASSERT_EQ(0, made.status) << made.output;
    std::smatch line;
    ASSERT_TRUE(std::regex_search(made.output, line, std::regex("\n([0-9a-f]{64})\n$"))) << made.output;
    key = line[1];
  }
  // The league's settings and binkd's, as LEAGUE.md shows them.
  void Configure(const Bbs& other) {
    Spit(Game() / "ktleague.cfg",
         "# the league of the test\nleague = Test League\nbbs = " + std::to_string(number) + "\nname = " + name +
             "\naddress = " + Address() + "\noutbound = " + (root / "spool/outbound").string() +
             "\ninbound = " + Inbound().string() + "\nmember = " + std::to_string(other.number) + " " +
             other.Address() + " " + other.key + " " + other.name + "\n");
    std::string conf = GuideBinkdConfig();
    ASSERT_NE(std::string::npos, conf.find("exec ")) << conf;
    conf = Replaced(conf, "1:1/200", "@OTHER@");
    conf = Replaced(conf, "1:1/100", Address());
    conf = Replaced(conf, "@OTHER@", other.Address());
    conf = Replaced(conf, "\"BBS One\"", "\"" + name + "\"");
    conf = Replaced(conf, "bbs-two.example.org:24554", "127.0.0.1:" + std::to_string(other.port));
    conf = Replaced(conf, "iport 24554", "iport " + std::to_string(port));
    conf = Replaced(conf, "/var/spool/binkd", (root / "spool").string());
    conf = Replaced(conf, "/var/log/binkd", root.string());
    conf = Replaced(conf, "/home/bbs/korvex", Game().string());
    conf = Replaced(conf, "KTLEAGUE receive", std::string(KTLEAGUE_BINARY) + " receive >>" + (root / "exec.log").string() +
                                                  " 2>&1");
    Spit(root / "binkd.cfg", conf);
  }
  void StartBinkd(const std::string& program) {
    binkd = ::fork();
    if (binkd == 0) {
      ::freopen("/dev/null", "w", stdout);
      ::freopen("/dev/null", "w", stderr);
      ::execl(program.c_str(), "binkd", "-s", (root / "binkd.cfg").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  void StopBinkd() {
    if (binkd > 0) {
      ::kill(binkd, SIGTERM);
      ::waitpid(binkd, nullptr, 0);
      binkd = -1;
    }
  }
  Result League(const std::string& command) const { return RunIn(Game(), std::string(KTLEAGUE_BINARY) + " " + command); }
  // The files in the league's folder `folder` ("done", "bad").
  size_t Files(const std::string& folder) const {
    std::error_code ec;
    return static_cast<size_t>(std::distance(fs::directory_iterator(Game() / "league" / folder, ec), fs::directory_iterator()));
  }
};

// A new player's first call: the alias and straight back out.
void NewPlayer(const fs::path& game, const std::string& first, const std::string& last, const std::string& alias) {
  const fs::path here = fs::current_path();
  fs::current_path(game);
  WriteLocalDropFile(first, last);
  fs::current_path(here);
  PtyProcess kt({KT_BINARY, "DORINFO1.DEF"}, game.string());
  ASSERT_TRUE(kt.Expect("-+> ")) << kt.Output();
  kt.Send(alias + "\r");
  ASSERT_TRUE(kt.Expect("Is this OK (Y/[N])? ")) << kt.Output();
  kt.Send("Y\r");
  ASSERT_TRUE(kt.Expect("Do you want instructions (Y/N) [N]? ")) << kt.Output();
  kt.Send("N\r");
  ASSERT_TRUE(kt.Expect("Main Command (?=Help)? ")) << kt.Output();
  kt.Send("Q\rY\r");
  ASSERT_EQ(0, kt.Wait()) << kt.Output();
}

class LeagueBinkdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    binkd_ = FindBinkd();
    if (binkd_.empty()) GTEST_SKIP() << "binkd is not installed (Debian package binkd; scripts/deps.sh installs it)";
    one_.root = dir_.path() / "bbs1", two_.root = dir_.path() / "bbs2";
    one_.port = FreePort(), two_.port = FreePort();
    ASSERT_TRUE(one_.port && two_.port && one_.port != two_.port);
    ASSERT_NO_FATAL_FAILURE(one_.MakeGame());
    ASSERT_NO_FATAL_FAILURE(two_.MakeGame());
    ASSERT_NO_FATAL_FAILURE(one_.Configure(two_));
    ASSERT_NO_FATAL_FAILURE(two_.Configure(one_));
    one_.StartBinkd(binkd_);
    two_.StartBinkd(binkd_);
  }
  void TearDown() override {
    one_.StopBinkd();
    two_.StopBinkd();
  }
  // binkd of `from` calls the other and hands over what is queued (and
  // takes what waits for it); the other's binkd, at the session's end, runs
  // KTLEAGUE receive (its exec line), which sets the packet in
  // league/done/. A refused connection (a server not yet listening) is
  // tried again.
  void Poll(const Bbs& from, const Bbs& to, size_t done_after) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
      RunIn(from.root, binkd_ + " -p '" + (from.root / "binkd.cfg").string() + "'");
      for (int wait = 0; wait < 20; ++wait) {
        if (to.Files("done") >= done_after) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
      }
    }
    FAIL() << "binkd did not deliver to " << to.name << ":\n"
           << Slurp(from.root / "binkd.log") << Slurp(to.root / "binkd.log") << Slurp(to.root / "exec.log");
  }

  ScopedTempDir dir_;
  std::string binkd_;
  Bbs one_{1, "BBS One", {}, 0, -1, {}}, two_{2, "BBS Two", {}, 0, -1, {}};
};

TEST_F(LeagueBinkdTest, TwoBbsesPlayOneLeagueThroughTheirMailers) {
  EXPECT_EQ(2, one_.League("").status);
  EXPECT_EQ(2, one_.League("status --json --more").status);
  const Result help = one_.League("--help");
  EXPECT_EQ(0, help.status);
  EXPECT_TRUE(help.output.starts_with("KTLEAGUE, the InterBBS league")) << help.output;
  NewPlayer(one_.Game(), "Ann", "Lee", "Nova Star");
  NewPlayer(two_.Game(), "Bob", "Ray", "Rex Ray");

  ASSERT_EQ(0, one_.League("send").status);
  ASSERT_EQ(0, two_.League("send").status);
  // Each packet is applied by the receive binkd runs when its session ends.
  Poll(one_, two_, 1);
  Poll(two_, one_, 1);
  for (const Bbs* bbs : {&one_, &two_}) {
    const Result status = bbs->League("status");
    ASSERT_EQ(0, status.status) << status.output;
    EXPECT_NE(std::string::npos, status.output.find("This BBS's public key: " + bbs->key)) << status.output;
    EXPECT_NE(std::string::npos, status.output.find("BBS One          Nova Star")) << status.output;
    EXPECT_NE(std::string::npos, status.output.find("BBS Two          Rex Ray")) << status.output;
    const Result json = bbs->League("status --json");
    EXPECT_NE(std::string::npos, json.output.find("\"alias\":\"Rex Ray\"")) << json.output;
  }

  // A caller on BBS One radios Rex Ray on BBS Two, and sees the league table.
  {
    PtyProcess kt({KT_BINARY, "DORINFO1.DEF"}, one_.Game().string());
    ASSERT_TRUE(kt.Expect("Main Command (?=Help)? ")) << kt.Output();
    kt.Send("C\r");
    ASSERT_TRUE(kt.Expect("Computer command (?=help)? ")) << kt.Output();
    kt.Send("16\r");
    ASSERT_TRUE(kt.Expect("League standings: Test League")) << kt.Output();
    ASSERT_TRUE(kt.Expect("BBS Two          Rex Ray")) << kt.Output();
    ASSERT_TRUE(kt.Expect("Computer command (?=help)? ")) << kt.Output();
    kt.Send("5\r");
    ASSERT_TRUE(kt.Expect("Send a message to who? (search string) or 'ALL' or 'TEAM'? ")) << kt.Output();
    kt.Send("nobody@2\r");
    ASSERT_TRUE(kt.Expect("Not found.")) << kt.Output();
    ASSERT_TRUE(kt.Expect("Computer command (?=help)? ")) << kt.Output();
    kt.Send("5\r");
    ASSERT_TRUE(kt.Expect("Send a message to who? (search string) or 'ALL' or 'TEAM'? ")) << kt.Output();
    kt.Send("rex ray@2\r");
    ASSERT_TRUE(kt.Expect("Tuning in to Rex Ray on BBS Two's frequency.")) << kt.Output();
    ASSERT_TRUE(kt.Expect("-=> ")) << kt.Output();
    kt.Send("Greetings across the void!\r");
    ASSERT_TRUE(kt.Expect("-=> ")) << kt.Output();
    kt.Send("\r");
    ASSERT_TRUE(kt.Expect("OK to send? ([Y]/n) ?")) << kt.Output();
    kt.Send("Y\r");
    ASSERT_TRUE(kt.Expect("Message Transmitted!")) << kt.Output();
    ASSERT_TRUE(kt.Expect("Computer command (?=help)? ")) << kt.Output();
    kt.Send("1\r");
    ASSERT_TRUE(kt.Expect("Main Command (?=Help)? ")) << kt.Output();
    kt.Send("Q\rY\r");
    ASSERT_EQ(0, kt.Wait()) << kt.Output();
  }
  ASSERT_EQ(0, one_.League("send").status);
  Poll(one_, two_, 2);
  const std::string radio = Slurp(two_.Game() / "ktrmsg.dat");
  EXPECT_EQ(1u, Count(radio, "Greetings across the void!"));
  EXPECT_EQ(1u, Count(radio, "From Nova Star@1:"));
  fs::path arrived;
  for (const auto& e : fs::directory_iterator(two_.Game() / "league/done"))
    if (Count(Slurp(e.path()), "Greetings across the void!")) arrived = two_.Inbound() / e.path().filename();
  ASSERT_FALSE(arrived.empty());
  const std::string packet = Slurp(two_.Game() / "league/done" / arrived.filename());
  Result r2;

  // The same packet delivered again adds nothing.
  const std::string state = Slurp(two_.Game() / "league/state.txt"), news = Slurp(two_.Game() / "ktmesg.dat");
  Spit(arrived, packet);
  r2 = two_.League("receive");
  EXPECT_EQ(0, r2.status) << r2.output;
  EXPECT_NE(std::string::npos, r2.output.find("was applied already; nothing changed")) << r2.output;
  EXPECT_EQ(radio, Slurp(two_.Game() / "ktrmsg.dat"));
  EXPECT_EQ(state, Slurp(two_.Game() / "league/state.txt"));
  EXPECT_EQ(news, Slurp(two_.Game() / "ktmesg.dat"));

  // One byte changed on the way: refused, set aside, nothing changed.
  std::string changed = packet;
  changed[changed.find("Greetings")] = 'g';
  Spit(two_.Inbound() / "ktleague-1-2-changed.ktl", changed);
  r2 = two_.League("receive");
  EXPECT_EQ(1, r2.status) << r2.output;
  EXPECT_NE(std::string::npos, r2.output.find("the signature is not BBS 1's")) << r2.output;
  EXPECT_TRUE(fs::exists(two_.Game() / "league/bad/ktleague-1-2-changed.ktl"));
  EXPECT_EQ(radio, Slurp(two_.Game() / "ktrmsg.dat"));
  EXPECT_EQ(state, Slurp(two_.Game() / "league/state.txt"));

  // Rex Ray hears the message at his next logon, marked with its BBS.
  {
    PtyProcess kt({KT_BINARY, "DORINFO1.DEF"}, two_.Game().string());
    ASSERT_TRUE(kt.Expect("Message to: Rex Ray * From: BBS One")) << kt.Output();
    ASSERT_TRUE(kt.Expect("From Nova Star@1:")) << kt.Output();
    ASSERT_TRUE(kt.Expect("Greetings across the void!")) << kt.Output();
    kt.HangUp();
  }

  // The night's maintenance run sends the league's packets and writes the
  // league page.
  const Result maint = RunIn(two_.Game(), std::string(KTMAINT_BINARY) + " --web site");
  ASSERT_EQ(0, maint.status) << maint.output;
  EXPECT_NE(std::string::npos, maint.output.find("League Test League: receiving and sending packets.")) << maint.output;
  const std::vector<fs::path> queued(fs::directory_iterator(two_.Game() / "league/queued"), fs::directory_iterator{});
  ASSERT_EQ(1u, queued.size());
  EXPECT_EQ("^" + queued[0].string() + "\r\n", Slurp(two_.root / "spool/outbound/00010064.flo"));
  const std::string page = Slurp(two_.Game() / "site/league.html");
  EXPECT_NE(std::string::npos, page.find("<td class=\"name\" data-label=\"Trader\">Nova Star</td>")) << page;
  EXPECT_NE(std::string::npos, page.find("<a href=\"league.html\">League</a>")) << page;

  // KTSYSOP check reads the league's settings, key and state too.
  Spit(one_.Game() / "ktleague.cfg", Slurp(one_.Game() / "ktleague.cfg") + "bbs = 300\n");
  fs::permissions(one_.Game() / "ktleague.key", fs::perms::others_read, fs::perm_options::add);
  const std::string whole = Slurp(one_.Game() / "league/state.txt");
  Spit(one_.Game() / "league/state.txt", whole.substr(0, whole.size() / 2));
  const Result check = RunIn(one_.Game(), std::string(KTSYSOP_BINARY) + " check");
  EXPECT_EQ(1, check.status);
  for (const char* fault : {"ktleague.cfg line 9: bbs is set twice",
                            "ktleague.key may be read by other users (mode 604): chmod 600 ktleague.key",
                            "league/state.txt cannot be read whole ("})
    EXPECT_NE(std::string::npos, check.output.find(fault)) << fault << "\n" << check.output;
}

}  // namespace
}  // namespace kt::testing
