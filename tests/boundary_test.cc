// The game folder as a boundary between the door's user and root, with the
// real programs: what the door's user plants in the folder (a forged set of
// files, a link to a folder elsewhere, a link at a game file) never makes a
// program write outside it, and what root's runs make in the folder stays
// the door's user's.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/game_folder.h"
#include "tests/game_owner.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

namespace fs = std::filesystem;
using testing::PtyProcess;
using testing::ScopedTempDir;

constexpr const char* kDoorsUser = "65534";

// A manifest of a committed file set naming `names`, with its checksum.
std::string Manifest(const std::vector<std::string>& names) {
  std::string text = "KTFILES1\n" + std::to_string(names.size()) + "\n";
  for (const std::string& n : names) text += n + "\n";
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return text + hex + "\n";
}

// What a run of a program came to.
struct ProgramRun {
  int status = -1;
  std::string said;
};

// `argv` run in `dir` on a terminal, typed `keys`; as the door's user when
// `as_door`, else as whoever runs the test.
ProgramRun RunProgram(std::vector<std::string> argv, const fs::path& dir, const std::string& keys = "",
               bool as_door = false) {
  if (as_door)
    argv.insert(argv.begin(), {"/usr/bin/setpriv", std::string("--reuid=") + kDoorsUser,
                               std::string("--regid=") + kDoorsUser, "--clear-groups"});
  PtyProcess p(argv, dir.string());
  if (!keys.empty()) p.Send(keys);
  ProgramRun run;
  run.status = p.Wait();
  run.said = p.Output();
  return run;
}

// A game with one trader, made once (KT-INIT and his first call) and copied
// for each case.
class TemplateGame {
 public:
  TemplateGame() : path_(fs::temp_directory_path() / ("kt-boundary-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directory(path_);
    const fs::path before = fs::current_path();
    fs::current_path(path_);
    testing::MakeGameFolder();
    testing::WriteLocalDropFile("Ann", "Lee");
    PtyProcess kt({KT_BINARY, "DORINFO1.DEF"}, path_.string());
    for (const auto& [question, keys] : std::vector<std::pair<std::string, std::string>>{
             {"-+> ", "Nova Star\r"},
             {"Is this OK (Y/[N])? ", "Y\r"},
             {"Do you want instructions (Y/N) [N]? ", "N\r"},
             {"Main Command (?=Help)? ", "Q\rY\r"}}) {
      if (!kt.Expect(question)) break;
      kt.Send(keys);
    }
    made_ = kt.Wait() == 0;
    // This BBS's signing key, and the public key of the other member.
    made_ = made_ && RunProgram({KTLEAGUE_BINARY, "keygen"}, path_).status == 0;
    fs::create_directory(path_ / "other-bbs");
    const ProgramRun other = RunProgram({KTLEAGUE_BINARY, "keygen"}, path_ / "other-bbs");
    const size_t key = other.said.find_last_of("0123456789abcdef", other.said.find_last_not_of("\r\n"));
    made_ = made_ && other.status == 0 && key != std::string::npos && key >= 63;
    if (made_) other_key_ = other.said.substr(key - 63, 64);
    fs::remove_all(path_ / "other-bbs");
    fs::current_path(before);
  }
  ~TemplateGame() { fs::remove_all(path_); }
  // The other member's public key.
  const std::string& OtherKey() const { return other_key_; }
  // Copies the game into the current directory.
  void CopyHere() const {
    ASSERT_TRUE(made_) << "the trader's first call failed";
    fs::copy(path_, ".", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

 private:
  fs::path path_;
  bool made_ = false;
  std::string other_key_;
};

// A played game of the door's user: a universe with one trader, a league
// with its mailer's folders inside the game folder, and a local caller's
// drop file.
void MakeLeagueGame(const ScopedTempDir& dir) {
  static const TemplateGame game;
  game.CopyHere();
  fs::create_directory("in");
  fs::create_directory("out");
  dir.Write("ktleague.cfg", "league = Rim League\nbbs = 2\nname = BBS Two\naddress = 1:1/200\n"
                           "outbound = out\ninbound = in\nmember = 1 1:1/100 " + game.OtherKey() + " BBS One\n");
  fs::permissions("ktleague.cfg", fs::perms(0600));
  testing::GiveGameToTheDoorsUser(dir.path());
}

// The programs that write the game, each as root would start it.
struct Program {
  const char* name;
  std::vector<std::string> argv;
  std::string keys;
};
std::vector<Program> WritingPrograms() {
  return {
      {"kt", {KT_BINARY, "DORINFO1.DEF"}, ""},
      {"KTMAINT", {KTMAINT_BINARY}, ""},
      {"KTLEAGUE receive", {KTLEAGUE_BINARY, "receive"}, ""},
      {"KTLEAGUE send", {KTLEAGUE_BINARY, "send"}, ""},
      {"KTCONFIG", {KTCONFIG_BINARY}, "Q"},
      {"KTSYSOP set", {KTSYSOP_BINARY, "set", "2", "credits", "5"}, ""},
      {"KTSYSOP mend", {KTSYSOP_BINARY, "mend", "--yes"}, ""},
      {"KT-INIT", {KT_INIT_BINARY}, "Y\r\r"},
      {"KTREINIT", {KTREINIT_BINARY}, "Y\r"},
  };
}

// A folder outside the game, root's own, that a forged set would reach.
class Decoy {
 public:
  Decoy() : path_(fs::temp_directory_path() / ("kt-decoy-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directory(path_);
    for (const char* name : {"victim", "state.txt", "ktdata.dat"}) {
      Write(name, "precious");
      Write(std::string(name) + ".new", "planted");
    }
  }
  ~Decoy() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  // Every file of the folder with its bytes.
  std::string Contents() const {
    std::string all;
    for (const auto& e : fs::directory_iterator(path_)) all += e.path().filename().string() + "=" + Read(e.path()) + ";";
    return all;
  }

 private:
  void Write(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen((path_ / name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  static std::string Read(const fs::path& p) {
    std::string bytes(fs::file_size(p), '\0');
    FILE* f = std::fopen(p.c_str(), "rb");
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    return bytes;
  }
  fs::path path_;
};

// What the door's user plants before root's run, and the line it must meet.
struct Plant {
  const char* what;
  void (*plant)(const fs::path& decoy);
  const char* refusal;
};
const Plant kPlants[] = {
    {"a manifest naming a file in a linked folder",
     [](const fs::path& decoy) {
       fs::create_directory_symlink(decoy, "evil");
       std::FILE* f = std::fopen("ktfiles.jnl", "wb");
       const std::string m = Manifest({"evil/victim"});
       std::fwrite(m.data(), 1, m.size(), f);
       std::fclose(f);
     },
     "Refused: ktfiles.jnl names \"evil/victim\", which is none of the game's files; nothing was put in place."},
    {"the league folder a link",
     [](const fs::path& decoy) {
       fs::create_directory_symlink(decoy, "league");
       std::FILE* f = std::fopen("ktfiles.jnl", "wb");
       const std::string m = Manifest({"league/state.txt"});
       std::fwrite(m.data(), 1, m.size(), f);
       std::fclose(f);
     },
     "Refused: league is a link or not a plain file."},
    {"the data file's new file a link",
     [](const fs::path& decoy) {
       fs::create_symlink(decoy / "ktdata.dat.new", "ktdata.dat.new");
       std::FILE* f = std::fopen("ktfiles.jnl", "wb");
       const std::string m = Manifest({"ktdata.dat"});
       std::fwrite(m.data(), 1, m.size(), f);
       std::fclose(f);
     },
     "Refused: ktdata.dat.new is a link or not a plain file."},
};

// Root's run of every writing program, over a game of the door's user in
// which the door's user planted a set of files that reaches outside: nothing
// outside changes, the program names the fault in one line, and the game's
// files are as they were; KTSYSOP check names it too.
TEST(BoundaryTest, APlantedSetNeverMakesRootWriteOutsideTheGame) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  for (const Plant& plant : kPlants) {
    for (const Program& program : WritingPrograms()) {
      SCOPED_TRACE(std::string(plant.what) + ", " + program.name);
      ScopedTempDir dir;
      MakeLeagueGame(dir);
      const Decoy decoy;
      const std::string outside = decoy.Contents();
      plant.plant(decoy.path());
      testing::GiveGameToTheDoorsUser(dir.path());  // what he plants is his
      const std::string data = dir.Slurp("ktdata.dat");
      const ProgramRun run = RunProgram(program.argv, dir.path(), program.keys);
      EXPECT_NE(0, run.status) << run.said;
      EXPECT_NE(std::string::npos, run.said.find(plant.refusal)) << run.said;
      EXPECT_EQ(outside, decoy.Contents());
      EXPECT_EQ(data, dir.Slurp("ktdata.dat"));
      testing::ExpectGameStillTheDoorsUsers(dir.path());
      if (program.argv[0] == KT_BINARY) {
        EXPECT_NE(std::string::npos, dir.Slurp("ERRORS.DOR").find(plant.refusal));
      }
      if (HasFailure()) return;
    }
    ScopedTempDir dir;
    MakeLeagueGame(dir);
    const Decoy decoy;
    plant.plant(decoy.path());
    const ProgramRun check = RunProgram({KTSYSOP_BINARY, "check"}, dir.path());
    EXPECT_NE(0, check.status);
    EXPECT_NE(std::string::npos, check.said.find(plant.refusal)) << check.said;
  }
}

// A web folder inside the game folder that the door's user replaced by a
// link: root's night run writes no page through it.
TEST(BoundaryTest, RootsRunWritesNoPageThroughALinkedWebFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  ScopedTempDir dir;
  MakeLeagueGame(dir);
  const Decoy decoy;
  const std::string outside = decoy.Contents();
  fs::create_directory_symlink(decoy.path(), "web");
  const ProgramRun run = RunProgram({KTMAINT_BINARY, "--web", "web"}, dir.path());
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos,
            run.said.find("KTMAINT: the web pages were not written: Refused: web is a link or not a plain file."))
      << run.said;
  EXPECT_EQ(outside, decoy.Contents());
}

// kt meets a link (a dangling one too) or another entry planted at any game
// file before the call begins: one line to the caller and the console, the
// line in ERRORS.DOR, status 1; the call never begins.
TEST(BoundaryTest, TheDoorRefusesAPlantAtAnyGameFile) {
  for (const char* name : {"ktdata.jnl", "ktnodes.lck", "ktfiles.jnl", "KTSCORE.ASC", "ktname.dat", "ktmesg.dat",
                           "ktrmsg.dat", "ktwho.dat", "lockout.dat", "ERRORS.DOR"}) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(name) + (dangling ? ", dangling" : ""));
      ScopedTempDir dir;
      testing::MakeGameFolder();
      testing::WriteLocalDropFile("Ann", "Lee");
      dir.Write("elsewhere", "not the game's\r\n");
      fs::remove(name);
      fs::create_symlink(dangling ? "nowhere" : "elsewhere", name);
      const ProgramRun run = RunProgram({KT_BINARY, "DORINFO1.DEF"}, dir.path());
      EXPECT_EQ(1, run.status) << run.said;
      const std::string line = std::string("Refused: ") + name + " is a link or not a plain file.";
      EXPECT_NE(std::string::npos, run.said.find(line)) << run.said;
      EXPECT_EQ(std::string::npos, run.said.find("Main Command")) << run.said;
      EXPECT_EQ(std::string::npos, run.said.find("Error Trap")) << run.said;
      if (std::string(name) != "ERRORS.DOR") {
        EXPECT_NE(std::string::npos, dir.Slurp("ERRORS.DOR").find(line));
      }
      EXPECT_EQ("not the game's\r\n", dir.Slurp("elsewhere"));
      EXPECT_FALSE(fs::exists("nowhere"));
    }
  }
}

// Root's night run in a league game makes the league's folders, its state
// and packets, and KT-INIT's run makes a backup: all the door's user's, who
// then sends and receives, and the check finds nothing.
TEST(BoundaryTest, RootsRunsLeaveTheLeagueAndTheBackupsToTheDoorsUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  ScopedTempDir dir;
  MakeLeagueGame(dir);
  const ProgramRun maint = RunProgram({KTMAINT_BINARY}, dir.path());
  ASSERT_EQ(0, maint.status) << maint.said;
  ASSERT_TRUE(fs::is_directory("league/done"));
  ASSERT_FALSE(fs::is_empty("out"));
  testing::ExpectGameStillTheDoorsUsers(dir.path());

  const ProgramRun send = RunProgram({KTLEAGUE_BINARY, "send"}, dir.path(), "", true);
  EXPECT_EQ(0, send.status) << send.said;
  const ProgramRun receive = RunProgram({KTLEAGUE_BINARY, "receive"}, dir.path(), "", true);
  EXPECT_EQ(0, receive.status) << receive.said;
  const ProgramRun door_maint = RunProgram({KTMAINT_BINARY, "--again"}, dir.path(), "", true);
  EXPECT_EQ(0, door_maint.status) << door_maint.said;
  const ProgramRun check = RunProgram({KTSYSOP_BINARY, "check"}, dir.path());
  EXPECT_EQ(0, check.status) << check.said;

  const ProgramRun init = RunProgram({KT_INIT_BINARY}, dir.path(), "Y\r\r");
  ASSERT_EQ(0, init.status) << init.said;
  testing::ExpectGameStillTheDoorsUsers(dir.path());
  const ProgramRun check_again = RunProgram({KTSYSOP_BINARY, "check"}, dir.path());
  EXPECT_NE(std::string::npos, check_again.said.find("No faults found.")) << check_again.said;
}

// A file of the game that root's run left its own (as earlier versions did)
// is named by the check, with who owns the game folder.
TEST(BoundaryTest, TheCheckNamesWhatTheFoldersOwnerCannotWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  ScopedTempDir dir;
  MakeLeagueGame(dir);
  ASSERT_EQ(0, RunProgram({KTMAINT_BINARY}, dir.path()).status);
  ASSERT_EQ(0, ::chown("league/state.txt", 0, 0));
  ASSERT_EQ(0, ::chown("league/done", 0, 0));
  const ProgramRun check = RunProgram({KTSYSOP_BINARY, "check"}, dir.path());
  EXPECT_NE(0, check.status);
  for (const char* line : {"league/state.txt cannot be written by nobody, who owns the game folder",
                           "league/done cannot be written by nobody, who owns the game folder"})
    EXPECT_NE(std::string::npos, check.said.find(line)) << check.said;
}

}  // namespace
}  // namespace kt
