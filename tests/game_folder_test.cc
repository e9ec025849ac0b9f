// The game folder as a boundary: nothing planted under a game file's name
// is followed, and replaced files keep their owner.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "gamedata/game_folder.h"
#include "gamedata/system_error.h"
#include "gamedata/text_file.h"
#include "tests/temp_dir.h"

namespace kt::testing {
namespace {

namespace fs = std::filesystem;

TEST(GameFolderTest, PlainNamesOnly) {
  for (const char* good : {"ktdata.dat", "KTSCORE.ASC", ".ktdata.dat.new", "a b"}) EXPECT_TRUE(IsPlainFileName(good)) << good;
  for (const char* bad : {"", ".", "..", "/etc/passwd", "../ktdata.dat", "sub/ktdata.dat", "kt\ndata", "kt\tdata"})
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  EXPECT_EQ(SplitGamePath("ktdata.dat").folder, ".");
  EXPECT_EQ(SplitGamePath("a/b/ktdata.dat").folder, "a/b");
  EXPECT_EQ(SplitGamePath("/x").folder, "/");
  EXPECT_EQ(SplitGamePath("a/b/ktdata.dat").name, "ktdata.dat");
}

// Whatever is planted under the name is refused with a line naming it, and
// the file outside the folder is left as it was.
TEST(GameFolderTest, NothingPlantedUnderAGameFileIsFollowed) {
  ScopedTempDir dir;
  fs::create_directory(dir.path() / "game");
  dir.Write("outside", "precious");
  struct Plant {
    const char* what;
    std::function<void(const fs::path&)> make;
  } plants[] = {
      {"link to a file", [&](const fs::path& at) { fs::create_symlink(dir.path() / "outside", at); }},
      {"link to nothing", [&](const fs::path& at) { fs::create_symlink(dir.path() / "missing", at); }},
      {"second name", [&](const fs::path& at) { fs::create_hard_link(dir.path() / "outside", at); }},
      {"pipe", [&](const fs::path& at) { ASSERT_EQ(0, ::mkfifo(at.c_str(), 0644)); }},
      {"folder", [&](const fs::path& at) { fs::create_directory(at); }},
  };
  struct Use {
    const char* what;
    std::function<void(const GameFolder&)> run;
  } uses[] = {
      {"open for writing", [](const GameFolder& f) { ScopedFd fd{f.OpenExisting("ktdata.jnl", O_RDWR)}; }},
      {"open or create", [](const GameFolder& f) { ScopedFd fd{f.OpenOrCreate("ktdata.jnl", O_RDWR)}; }},
      {"replace", [](const GameFolder& f) { f.Replace("ktdata.jnl", "ktdata.jnl.tmp", "new"); }},
  };
  for (const Plant& plant : plants) {
    for (const Use& use : uses) {
      SCOPED_TRACE(std::string(plant.what) + ", " + use.what);
      fs::remove_all(dir.path() / "game");
      fs::create_directory(dir.path() / "game");
      plant.make(dir.path() / "game" / "ktdata.jnl");
      GameFolder folder((dir.path() / "game").string());
      try {
        use.run(folder);
        ADD_FAILURE() << "not refused";
      } catch (const NotAPlainFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Refused: " + (dir.path() / "game" / "ktdata.jnl").string() +
                                             " is a link or not a plain file.");
      }
      EXPECT_EQ(dir.Slurp("outside"), "precious");
      EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    }
  }
  // A stale temporary file, even a link, is replaced by a new one and never written through.
  fs::remove_all(dir.path() / "game");
  fs::create_directory(dir.path() / "game");
  fs::create_symlink(dir.path() / "outside", dir.path() / "game" / "ktmesg.dat.tmp");
  GameFolder folder((dir.path() / "game").string());
  folder.Replace("ktmesg.dat", "ktmesg.dat.tmp", "news\r\n");
  EXPECT_EQ(dir.Slurp("game/ktmesg.dat"), "news\r\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "game" / "ktmesg.dat.tmp")));
  EXPECT_EQ(dir.Slurp("outside"), "precious");
}

// The game's text files (the newspaper shown to callers, the aliases) are
// read only as plain files of the folder; a drop file named by a path
// outside it may be a link, as a BBS may set one up.
TEST(GameFolderTest, TextFilesOfTheFolderAreNeverReadThroughAPlant) {
  ScopedTempDir dir;
  dir.Write("outside", "secret\r\n");
  const std::function<void()> plants[] = {
      [] { fs::create_symlink("outside", "ktmesg.dat"); },
      [] { fs::create_hard_link("outside", "ktmesg.dat"); },
      [] { ASSERT_EQ(0, ::mkfifo("ktmesg.dat", 0644)); },
      [] { fs::create_directory("ktmesg.dat"); },
  };
  for (size_t i = 0; i < std::size(plants); ++i) {
    SCOPED_TRACE(i);
    plants[i]();
    EXPECT_THROW(ReadTextLines("ktmesg.dat"), NotAPlainFileError);
    if (i < 2) {  // found without regard to case
      EXPECT_THROW(ReadTextLines("KTMESG.DAT"), NotAPlainFileError);
    }
    fs::remove_all("ktmesg.dat");
  }
  fs::create_directory("node1");
  fs::create_symlink("../outside", "node1/DOOR32.SYS");
  EXPECT_EQ(ReadTextLines("node1/DOOR32.SYS"), std::vector<std::string>{"secret"});
}

// Root's night run gives back every file it replaces or creates to the
// game's owner; a folder it makes in the game folder, and what it creates
// there, get the game folder's owner too.
TEST(GameFolderTest, ReplacedAndNewFilesKeepTheGameOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  ScopedTempDir dir;  // the game folder: every program runs in it
  const fs::path game = dir.path();
  ASSERT_EQ(0, ::chown(game.c_str(), 65534, 65534));
  ASSERT_EQ(0, ::chmod(game.c_str(), 0775));
  dir.Write("ktmesg.dat", "old\r\n");
  ASSERT_EQ(0, ::chown((game / "ktmesg.dat").c_str(), 65534, 100));
  ASSERT_EQ(0, ::chmod((game / "ktmesg.dat").c_str(), 0640));
  fs::create_directory("old");  // left root's by an earlier run
  GameFolder folder(game.string());
  folder.Replace("ktmesg.dat", "ktmesg.dat.tmp", "new\r\n");
  ScopedFd fd{folder.OpenOrCreate("ktdata.jnl", O_RDWR)};
  const GameFolder inner = GameFolder::Make("league/ready");
  ScopedFd packet{inner.CreateNew("packet", O_WRONLY)};
  ScopedFd in_old{GameFolder("old").CreateNew("file", O_WRONLY)};
  struct Expected {
    const char* path;
    uid_t uid;
    gid_t gid;
    mode_t mode;
  } expected[] = {
      {"ktmesg.dat", 65534, 100, 0640},        {"ktdata.jnl", 65534, 65534, 0664},
      {"league", 65534, 65534, 0775},          {"league/ready", 65534, 65534, 0775},
      {"league/ready/packet", 65534, 65534, 0664}, {"old/file", 65534, 65534, 0644},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.path);
    struct stat st;
    ASSERT_EQ(0, ::lstat(e.path, &st));
    EXPECT_EQ(st.st_uid, e.uid);
    EXPECT_EQ(st.st_gid, e.gid);
    EXPECT_EQ(st.st_mode & 07777, e.mode);
  }
}

// Below the game folder no link is followed on the way to a folder; the way
// to the game folder itself, and folders outside it, may be links the
// sysop made.
TEST(GameFolderTest, FoldersInsideTheGameAreReachedWithoutALink) {
  ScopedTempDir outside;
  const fs::path elsewhere = outside.path();
  ScopedTempDir dir;
  fs::create_directory("real");
  fs::create_directory_symlink(elsewhere, "league");
  fs::create_directory_symlink(dir.path() / "real", "alias");
  fs::create_directory_symlink(dir.path(), elsewhere / "to-game");
  for (const std::string& path : std::vector<std::string>{"league", "league/ready", "alias", "real/../league", (dir.path() / "league").string(),
                                 (elsewhere / "to-game" / "league").string()}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(GameFolder{path}, NotAPlainFileError);
    EXPECT_THROW(GameFolder::Make(path + "/new"), NotAPlainFileError);
  }
  EXPECT_THROW(GameFolder(".").Folder("league"), NotAPlainFileError);
  EXPECT_THROW(GameFolder(".").Folder("real/.."), NotAPlainFileError);
  EXPECT_TRUE(GameFolder(elsewhere.string()).Stat("to-game"));  // outside: as the sysop set it up
  EXPECT_TRUE(GameFolder((elsewhere / "to-game" / "real").string()).InGame());
  EXPECT_FALSE(GameFolder("..").InGame());
  EXPECT_TRUE(GameFolder("real/..").InGame());
  EXPECT_FALSE(fs::exists(elsewhere / "new"));
}

}  // namespace
}  // namespace kt::testing
