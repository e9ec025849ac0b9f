// The door server's parts without a connection: its settings file, the
// rlogin handshake, the guests' names, the password hash, and what its
// processes share (places for handshakes, nodes, failed logins).

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "door/drop_file.h"
#include "gamedata/guest_name.h"
#include "server/password.h"
#include "server/rlogin.h"
#include "server/server_config.h"
#include "server/server_state.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::ScopedTempDir;

// Builds handshake bytes in the rlogin layout: one leading zero byte, then each field followed by
// its own zero byte. For example, {"a", "b", "c"} gives 7 bytes, and three empty fields give 4
// bytes, which is the length the last case below expects.
std::string Zeroed(std::initializer_list<std::string> fields) {
  std::string bytes(1, '\0');
  for (const std::string& f : fields) bytes += f + '\0';
  return bytes;
}

// CompleteLength and a byte-by-byte HandshakeReader must agree on where the handshake ends, so the
// 5 bytes the caller typed after it are left for the session.
TEST(RloginHandshakeTest, TakesTheThreeFieldsAndNotOneByteMore) {
  const std::string bytes = Zeroed({"secret", "[ABC]Bob", "ansi-bbs/38400"}) + "typed";
  // The handshake ends at the zero byte after the third field, so the trailing "typed" (5 bytes)
  // is not part of its length.
  EXPECT_EQ(HandshakeReader::CompleteLength(bytes), static_cast<int>(bytes.size() - 5));
  HandshakeReader reader;
  size_t used = 0;
  // The post-increment counts the byte whose Take returned something other than kMore, so used
  // ends equal to the handshake's length.
  while (reader.Take(bytes[used++]) == HandshakeReader::Step::kMore) {
  }
  EXPECT_EQ(used, bytes.size() - 5);
  EXPECT_EQ(reader.handshake().ClientUser, "secret");
  EXPECT_EQ(reader.handshake().ServerUser, "[ABC]Bob");
  EXPECT_EQ(reader.handshake().TerminalSpeed, "ansi-bbs/38400");

  // A length of 0 means more bytes are needed, -1 means the bytes can never be a handshake, and a
  // positive value is the handshake's byte count.
  struct Case {
    std::string bytes;
    int length;
  } cases[] = {
      {Zeroed({"secret", "[ABC]Bob"}), 0},                      // the terminal field yet to come
      {"", 0},
      {"x" + Zeroed({"a", "b", "c"}), -1},                      // no leading zero byte
      {Zeroed({std::string(kMaxHandshakeField + 1, 'p'), "b", "c"}), -1},  // a field too long
      {Zeroed({"", "", ""}), 4},                                // empty fields are the checks' business
  };
  for (const Case& c : cases) EXPECT_EQ(HandshakeReader::CompleteLength(c.bytes), c.length) << c.bytes;
}

// ParseServerUser upper-cases the bracketed tag and keeps the name after it, which may be empty;
// each bad input shown is refused, including a nine-letter tag and a hyphen in the tag.
TEST(RloginHandshakeTest, ServerUserTerminalTypeAndNames) {
  ASSERT_TRUE(ParseServerUser("[abc1]Bob Smith"));
  EXPECT_EQ(ParseServerUser("[abc1]Bob Smith")->Tag, "ABC1");
  EXPECT_EQ(ParseServerUser("[abc1]Bob Smith")->Name, "Bob Smith");
  EXPECT_EQ(ParseServerUser("[ABC]")->Name, "");
  for (const char* bad : {"Bob", "[]Bob", "[ABCDEFGHI]Bob", "[A-B]Bob", "[ABC Bob", "ABC]Bob"})
    EXPECT_FALSE(ParseServerUser(bad)) << bad;

  // TerminalTypeOf keeps the part before the slash, lower-cased; with no slash it keeps the whole
  // text, and an empty part or one holding '=' gives nullopt.
  EXPECT_EQ(TerminalTypeOf("ANSI-BBS/115200"), "ansi-bbs");
  EXPECT_EQ(TerminalTypeOf("xterm"), "xterm");
  EXPECT_EQ(TerminalTypeOf("xtrn=LORD/38400"), std::nullopt);
  EXPECT_EQ(TerminalTypeOf("/38400"), std::nullopt);

  // Letters outside ASCII are accepted. Spaces at either end, commas, quotes, control bytes, the
  // empty name and a 41-character name are refused.
  for (const char* good : {"Bob", "Bob Smith", "Zoë"}) EXPECT_TRUE(IsUsableGuestName(good)) << good;
  for (const std::string& bad : std::vector<std::string>{"", " Bob", "Bob ", "Bob, Jr", "Bob \"X\"", "Bob\x01", std::string(41, 'x')})
    EXPECT_FALSE(IsUsableGuestName(bad)) << bad;
}

// GuestRealFirstName title-cases the tag ("ABC" gives "[Abc]") and capitalises the name, so two
// BBSes' callers of the same name get different records. LooksLikeGuestName needs a leading
// bracket and a non-empty tag without spaces, so no local name can take that form.
TEST(GuestNameTest, AGuestIsKnownByHisBbsAndNoLocalNameCanPassForOne) {
  EXPECT_EQ(GuestRealFirstName("ABC", "Bob"), "[Abc]Bob");
  EXPECT_EQ(GuestRealFirstName("12", "bob"), "[12]Bob");
  EXPECT_NE(GuestRealFirstName("ABC", "Bob"), GuestRealFirstName("XYZ", "Bob"));
  for (const char* guest : {"[Abc]Bob", "[1]Bob", "[A]"}) EXPECT_TRUE(LooksLikeGuestName(guest)) << guest;
  for (const char* local : {"Bob", "[Bob", "[]Bob", "[A B]Bob", "Bob[Abc]"}) EXPECT_FALSE(LooksLikeGuestName(local)) << local;

  // The BBS name is appended in parentheses only when the result fits the limit: with a 40-letter
  // BBS name, "Bob (" plus 40 plus ")" is 46 characters, so the alias stays "Bob".
  EXPECT_EQ(GuestDefaultAlias("Bob", "Rusty Nail", 40), "Bob (Rusty Nail)");
  EXPECT_EQ(GuestDefaultAlias("Bob", std::string(40, 'x'), 40), "Bob");
  // The trailing space is trimmed before the suffix is added.
  EXPECT_EQ(GuestShownName("Star ", "Rusty Nail"), "Star (Rusty Nail)");
  EXPECT_EQ(GuestShownName("Bob (Rusty Nail)", "Rusty Nail"), "Bob (Rusty Nail)");
  // The suffix comparison ignores case, so a name already ending in the BBS name in other letter
  // case is not given it twice.
  EXPECT_EQ(GuestShownName("Bob (Bbs Of Doom)", "BBS of DOOM"), "Bob (Bbs Of Doom)");

  std::string error;
  // The tag is upper-cased, and DropFilePath skips the "--guest TAG" pair to find the drop file.
  EXPECT_EQ(ParseDoorOptions({"--guest", "abc", "DOOR32.SYS"}, error).GuestTag, "ABC");
  EXPECT_EQ(error, "");
  EXPECT_EQ(DropFilePath({"--guest", "ABC", "node1.sys"}), "node1.sys");
  // A missing tag, a tag holding path characters and a nine-letter tag each leave a non-empty
  // error.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--guest"}, {"--guest", "../x"}, {"--guest", "ABCDEFGHI"}}) {
    ParseDoorOptions(bad, error);
    EXPECT_NE(error, "") << bad.back();
  }
}

TEST(PasswordTest, OnlyASaltedArgon2idHashIsKept) {
  const std::string hash = HashPassword("the bbs password");
  EXPECT_TRUE(hash.starts_with("$argon2id$")) << hash;
  EXPECT_EQ(hash.find("the bbs password"), std::string::npos);
  // Each call draws a fresh salt, so two hashes of one password differ, yet both verify.
  EXPECT_NE(hash, HashPassword("the bbs password"));  // a fresh salt each time
  EXPECT_TRUE(PasswordMatches(hash, "the bbs password"));
  EXPECT_FALSE(PasswordMatches(hash, "the bbs passwore"));
  EXPECT_FALSE(PasswordMatches("not a hash", "the bbs password"));
  // PasswordFault returns an empty string for an acceptable password and a reason otherwise; a
  // short password and one holding a control byte are each refused.
  EXPECT_NE(PasswordFault("short"), "");
  EXPECT_NE(PasswordFault("long enough\x01"), "");
  EXPECT_EQ(PasswordFault("long enough"), "");
}

class ServerConfigTest : public ::testing::Test {
 protected:
  // Asserts that the text fails to parse and returns the faults, so a test can check their
  // wording.
  std::vector<std::string> Faults(const std::string& text) {
    std::vector<std::string> faults;
    EXPECT_FALSE(ParseServerConfig(text, faults)) << text;
    return faults;
  }
  // Hashed once per test, so every config text in the test carries the same valid hash.
  std::string hash_ = HashPassword("a good password");
};

// CRLF and LF lines and comments mix freely. "201-203" gives FirstNode 201 and NodeCount 3, and
// door-options is split on whitespace. A bbs name keeps its inner double space, Bbs() looks tags
// up regardless of case, and a BBS without a password line has an empty hash.
TEST_F(ServerConfigTest, ReadsTheBbsesAndTheirPasswords) {
  std::vector<std::string> faults;
  const std::optional<ServerConfig> c = ParseServerConfig(
      "# comment\r\nnodes = 201-203\nhandshakes = 4\ndoor-options = --web site --web-map\n"
      "bbs = abc 2 45 Rusty  Nail BBS\npassword = ABC " + hash_ + "\nbbs = XYZ 1 60 Other\n",
      faults);
  ASSERT_TRUE(c) << faults.front();
  EXPECT_EQ(c->FirstNode, 201);
  EXPECT_EQ(c->NodeCount(), 3);
  EXPECT_EQ(c->Handshakes, 4);
  EXPECT_EQ(c->DoorOptions, (std::vector<std::string>{"--web", "site", "--web-map"}));
  ASSERT_EQ(c->Bbses.size(), 2u);
  ASSERT_TRUE(c->Bbs("Abc"));
  EXPECT_EQ(c->Bbs("Abc")->Name, "Rusty  Nail BBS");
  EXPECT_EQ(c->Bbs("ABC")->Nodes, 2);
  EXPECT_EQ(c->Bbs("ABC")->Minutes, 45);
  EXPECT_EQ(c->Bbs("ABC")->PasswordHash, hash_);
  EXPECT_EQ(c->Bbs("XYZ")->PasswordHash, "");
}

// Only the first fault's prefix is checked. Lines are counted from 1, and a repeated setting or
// tag is reported on the second line, whatever the tag's case.
TEST_F(ServerConfigTest, EveryBadLineIsAFault) {
  struct Case {
    std::string text, fault;
  } cases[] = {
      {"nodes = 5", "line 1: nodes must be FIRST-LAST"},
      {"nodes = 10-5", "line 1: nodes must be FIRST-LAST"},
      {"nodes = 1-400", "line 1: nodes must be FIRST-LAST"},
      {"handshakes = 0", "line 1: handshakes must be a number from 1 to 256"},
      {"door-options = --stdio", "line 1: door-options may hold only"},
      {"door-options = --guest ABC", "line 1: door-options may hold only"},
      {"door-options = --web", "line 1: door-options: --web needs the folder"},
      {"bbs = ABC 2 45", "line 1: bbs must be \"TAG NODES MINUTES NAME\""},
      {"bbs = A-B 2 45 Name", "line 1: bbs must be"},
      {"bbs = ABC 2 999 Name", "line 1: bbs must be"},
      {"bbs = ABC 2 45 Name\nbbs = abc 1 10 Again", "line 2: BBS ABC is named twice"},
      {"bbs = ABC 2 45 " + std::string(41, 'n'), "line 1: the BBS's name must be 1 to 40 characters"},
      {"password = ABC $argon2id$x", "line 1: password for BBS ABC, which has no bbs line"},
      {"bbs = ABC 2 45 N\npassword = ABC $argon2id$x\npassword = ABC $argon2id$y", "line 3: BBS ABC has two passwords"},
      {"bbs = ABC 2 45 N\npassword = ABC secret", "line 2: password must be \"TAG HASH\""},
      {"nodes = 1-2\nnodes = 3-4", "line 2: nodes is set twice"},
      {"colour = blue", "line 1: unknown setting \"colour\""},
      {"just words", "line 1: not \"key = value\""},
      {"bbs = ABC 2 45 Na\x01me", "line 1: bbs holds control characters"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> faults = Faults(c.text);
    ASSERT_FALSE(faults.empty());
    EXPECT_TRUE(faults[0].starts_with(c.fault)) << c.text << " gave " << faults[0];
  }
}

// WithPassword puts the password line directly after its bbs line and, when called again, replaces
// that line. The file's CRLF ends and the sysop's comment line stay as they were.
TEST_F(ServerConfigTest, ChangesKeepEveryOtherLine) {
  const std::string text = NewServerConfigText() + "bbs = ABC 2 45 Rusty Nail\r\n# ours\r\n";
  std::string changed = WithBbsAdded(text, {"XYZ", "Other Place", 4, 60, ""});
  changed = WithPassword(changed, "abc", hash_);
  changed = WithPassword(changed, "ABC", hash_);  // replaced, not doubled
  std::vector<std::string> faults;
  std::optional<ServerConfig> c = ParseServerConfig(changed, faults);
  ASSERT_TRUE(c) << faults.front();
  EXPECT_EQ(c->Bbs("ABC")->PasswordHash, hash_);
  EXPECT_EQ(c->Bbs("XYZ")->Name, "Other Place");
  EXPECT_NE(changed.find("bbs = ABC 2 45 Rusty Nail\r\npassword = ABC " + hash_ + "\r\n# ours\r\n"), std::string::npos);
  const std::string removed = WithBbsRemoved(changed, "abc");
  // Removing a BBS removes its password line too, so the text equals that of a file that never
  // named it.
  EXPECT_EQ(removed, WithBbsAdded(NewServerConfigText() + "# ours\r\n", {"XYZ", "Other Place", 4, 60, ""}));
}

// WriteServerConfig leaves the file at mode 0600. ServerConfigFaults reports a file that others
// may read and each BBS without a password, in that order.
TEST_F(ServerConfigTest, TheSysopsCheckFindsAReadableFileAndBbsesWithoutAPassword) {
  ScopedTempDir dir;
  WriteServerConfig(NewServerConfigText() + "bbs = ABC 2 45 Rusty Nail\npassword = ABC " + hash_ + "\n");
  struct stat st;
  ASSERT_EQ(::stat(kServerConfigName, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(ServerConfigFaults().empty());

  WriteServerConfig(WithBbsAdded(dir.Slurp(kServerConfigName), {"XYZ", "Other", 1, 60, ""}));
  ::chmod(kServerConfigName, 0644);
  // One fault is reported for the 0644 mode and one for XYZ's missing password.
  const std::vector<std::string> faults = ServerConfigFaults();
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0], "may be read by other users (mode 644): chmod 600 ktserver.cfg keeps the BBSes' password hashes");
  EXPECT_EQ(faults[1], "BBS XYZ has no password, so its callers are refused: KTSERVER passwd XYZ");
  // Written anew, the file is the sysop's alone again.
  WriteServerConfig(dir.Slurp(kServerConfigName));
  // Rewriting the same text restores 0600 despite the earlier chmod.
  ASSERT_EQ(::stat(kServerConfigName, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Five failures inside a minute ban the address until 600 seconds after the last of those five.
// For example, 100..140 gives 740, and at now = 740 the ban is already over. A span of 61 seconds
// (100..161) bans nobody, and a later cluster (500..540) gives 1140 even when older failures come
// before it.
TEST(BanTest, FiveFailuresWithinAMinuteShutAnAddressOutForTenMinutes) {
  struct Case {
    std::vector<long long> failures;
    long long now;
    std::optional<long long> until;
  } cases[] = {
      {{100, 110, 120, 130}, 131, std::nullopt},            // four are not enough
      {{100, 110, 120, 130, 140}, 141, 740},
      {{140, 100, 130, 110, 120}, 739, 740},                // any order
      {{100, 110, 120, 130, 140}, 740, std::nullopt},       // ten minutes later
      {{100, 110, 120, 130, 161}, 162, std::nullopt},       // spread over more than a minute
      {{100, 110, 120, 130, 500, 510, 520, 530, 540}, 600, 1140},  // five within a minute, wherever they are
      {{0, 1000, 1010, 1020, 1030, 1040}, 1041, 1640},
  };
  for (const Case& c : cases) EXPECT_EQ(BannedUntil(c.failures, c.now), c.until) << c.now;
}

// Each test runs in its own temporary directory, so the server folder is created anew.
class ServerStateTest : public ::testing::Test {
 protected:
  ScopedTempDir dir_;
};

// Five failures at 1000..1004 give a ban until 1604; the single failure from the other address
// bans nothing. Noting a failure at 5000 drops the old entries, and each entry is stored as
// "address time" with CRLF.
TEST_F(ServerStateTest, FailedLoginsAreKeptPerAddress) {
  ServerFolder server;
  for (int i = 0; i < 5; ++i) NoteFailedLogin(server, "10.0.0.1", 1000 + i);
  NoteFailedLogin(server, "10.0.0.2", 1000);
  EXPECT_EQ(AddressBannedUntil(server, "10.0.0.1", 1010), 1604);
  EXPECT_EQ(AddressBannedUntil(server, "10.0.0.2", 1010), std::nullopt);
  // Old failures are forgotten when the next one is noted.
  NoteFailedLogin(server, "10.0.0.3", 5000);
  EXPECT_EQ(dir_.Slurp("ktserver/failures"), "10.0.0.3 5000\r\n");
  struct stat st;
  // lstat checks the folder itself rather than anything it might point to, and its mode must be
  // 0700.
  ASSERT_EQ(::lstat("ktserver", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A symlink in place of the server folder makes ServerFolder throw, and no lock file is created
// through the link.
TEST_F(ServerStateTest, ALinkInPlaceOfTheServersFolderIsRefused) {
  std::filesystem::create_directory("elsewhere");
  std::filesystem::create_directory_symlink("elsewhere", kServerFolderName);
  EXPECT_THROW(ServerFolder(), NotAPlainFileError);
  EXPECT_FALSE(std::filesystem::exists("elsewhere/ktserver.lck"));
}

// ABC may hold 2 of nodes 101-103 and gets the lowest free ones. Its third claim is refused as
// kBbsFull even though 103 is free, while XYZ, with a share of 5, gets 103 and then kServerFull.
TEST_F(ServerStateTest, NodesAreSharedOutWithinEachBbssShare) {
  ServerFolder server;
  NodeClaim a1 = NodeClaim::Take(server, "ABC", 2, 101, 103);
  NodeClaim a2 = NodeClaim::Take(server, "ABC", 2, 101, 103);
  NodeClaim a3 = NodeClaim::Take(server, "ABC", 2, 101, 103);
  EXPECT_EQ(a1.node(), 101);
  EXPECT_EQ(a2.node(), 102);
  EXPECT_EQ(a3.refusal(), NodeClaim::Refusal::kBbsFull);
  NodeClaim x1 = NodeClaim::Take(server, "XYZ", 5, 101, 103);
  NodeClaim x2 = NodeClaim::Take(server, "XYZ", 5, 101, 103);
  EXPECT_EQ(x1.node(), 103);
  EXPECT_EQ(x2.refusal(), NodeClaim::Refusal::kServerFull);
  {
    // Destroying the claim that a1 was moved into frees node 101 while a1 itself still exists, so
    // the next Take gets 101.
    NodeClaim gone = std::move(a1);
  }
  EXPECT_EQ(NodeClaim::Take(server, "ABC", 2, 101, 103).node(), 101);
}

TEST_F(ServerStateTest, ANewcomerAsksTheOldestHandshakeForItsPlace) {
  ServerFolder server;
  const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  std::optional<HandshakePlace> oldest = HandshakePlace::Take(server, 2, soon);
  // The 5 ms gap makes oldest strictly older, so a newcomer asks it, not newer.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::optional<HandshakePlace> newer = HandshakePlace::Take(server, 2, soon);
  ASSERT_TRUE(oldest && newer);
  EXPECT_FALSE(oldest->Wanted());
  // The thread waits until a newcomer sets oldest's Wanted flag, checks that newer was not asked,
  // and gives the place up by destroying oldest.
  std::thread giving_up([&] {
    while (!oldest->Wanted()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(newer->Wanted());
    oldest.reset();
  });
  // Blocks until oldest is released by the thread; the 60-second deadline only bounds the wait.
  std::optional<HandshakePlace> newcomer =
      HandshakePlace::Take(server, 2, std::chrono::steady_clock::now() + std::chrono::seconds(60));
  giving_up.join();
  ASSERT_TRUE(newcomer);
  EXPECT_FALSE(newcomer->Wanted());
  // No place given up in time: none.
  EXPECT_FALSE(HandshakePlace::Take(server, 2, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
}

}  // namespace
}  // namespace kt
