// Files that change together: a set of new files put in place as one, killed
// or failing at every write, leaves the old files or the new ones once the
// next program has opened the game; text files written new and renamed keep
// their old contents through a full disk.

#include "gamedata/file_set.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <utility>
#include <vector>
#include <system_error>

#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/record.h"
#include "gamedata/handover_file.h"
#include "gamedata/text_file.h"
#include "gamedata/write_hook.h"
#include "tests/temp_dir.h"
#include "tests/write_faults.h"

namespace kt {
namespace {

using testing::ScopedTempDir;

// The files of the set; "ktdata.dat" is the one the next program opens.
const char* const kNames[] = {"ktdata.dat", "ktname.dat", "ktmesg.dat", "KTSCORE.ASC"};

std::map<std::string, std::string> Contents(const ScopedTempDir& dir) {
  std::map<std::string, std::string> files;
  for (const char* name : kNames) files[name] = dir.Slurp(name);
  return files;
}

std::map<std::string, std::string> Generation(const std::string& tag) {
  std::map<std::string, std::string> files;
  for (const char* name : kNames) files[name] = tag + " " + name + std::string(300, tag[0]);
  return files;
}

void PutNewSet(const std::map<std::string, std::string>& files) {
  FileSet set;
  for (const auto& [name, bytes] : files) {
    if (name == "ktname.dat") {  // written by its own writer beside the old file
      std::ofstream(FileSet::Building(name), std::ios::binary) << bytes;
      set.Add(name);
    } else {
      set.Write(name, bytes);
    }
  }
  set.Commit();
}

// Puts the new set in place under the fault. Exit 0: done; 2: failed with
// the old files standing; 3: failed with the new set committed.
testing::FaultedRun PutWithFault(testing::WriteFault fault, int k) {
  return testing::RunWithWriteFault(fault, k, [](std::string& said) {
    try {
      PutNewSet(Generation("new"));
    } catch (const CommittedSetError& e) {
      said = e.what();
      return 3;
    } catch (const std::system_error& e) {
      said = e.what();
      return 2;
    }
    return 0;
  });
}

TEST(FileSetTest, KilledOrFailingAtEveryWriteTheSetIsOldOrNewOnceTheGameIsOpened) {
  ScopedTempDir dir;
  const auto old_files = Generation("old");
  const auto new_files = Generation("new");
  for (const auto& [name, bytes] : old_files) dir.Write(name, bytes);
  const int writes = PutWithFault(testing::WriteFault::kKill, 0).writes;
  ASSERT_EQ(new_files, Contents(dir));
  ASSERT_GE(writes, 9) << "three files written, the manifest written and renamed, four renames, its removal";

  for (const auto& f : testing::kWriteFaults) {
    for (int k = 1; k <= writes; ++k) {
      SCOPED_TRACE(std::string(f.name) + " at write " + std::to_string(k));
      for (const auto& [name, bytes] : old_files) dir.Write(name, bytes);
      const int exit = PutWithFault(f.fault, k).exit_status;
      // The next program opens the game.
      DataFile next;
      next.Open();
      next.Close();
      const auto now = Contents(dir);
      EXPECT_TRUE(now == old_files || now == new_files);
      if (exit == 2) {
        EXPECT_EQ(old_files, now) << "a failure reported before the commit changes nothing";
      }
      if (exit == 3) {
        EXPECT_EQ(new_files, now) << "a committed set stands";
      }
      if (f.fault != testing::WriteFault::kKill) {
        EXPECT_TRUE(exit == 2 || exit == 3) << exit;
      }
      EXPECT_FALSE(dir.Exists(kFileSetManifestName));
      if (exit == 2) {
        for (const char* name : kNames) EXPECT_FALSE(dir.Exists(FileSet::Building(name))) << name;
      }
    }
  }
}

// A manifest cut short or damaged was never committed: the old files stay,
// whatever new files lie beside them. One that is whole but names what no
// set holds, or reaches a file through a link, was never written by a
// program of the game: it is refused, and nothing of it is put in place.
TEST(FileSetTest, AManifestThatIsNotWholeIsDroppedAndAForgedOneRefused) {
  ScopedTempDir dir;
  dir.Write("ktname.dat", "old");
  dir.Write("ktname.dat.new", "new");
  const std::string whole = "KTFILES1\n1\nktname.dat\n";
  // Well formed with a checksum.
  auto naming = [](const std::string& name) {
    const std::string text = "KTFILES1\n1\n" + name + "\n";
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return text + hex + "\n";
  };
  for (const std::string& manifest : {std::string("KTFILES1\n1\nktna"), whole + "0123456789abcdef\n", whole,
                                      std::string("KTFILES1\n7\nktname.dat\n"), std::string()}) {
    SCOPED_TRACE(manifest);
    dir.Write(kFileSetManifestName, manifest);
    SettleFileSet();
    EXPECT_EQ("old", dir.Slurp("ktname.dat"));
    EXPECT_FALSE(dir.Exists(kFileSetManifestName));
  }
  std::filesystem::create_directory(dir.path() / "sub");
  dir.Write("sub/ktname.dat.new", "outside");
  dir.Write("sub/ktname.dat", "outside old");
  std::filesystem::create_directory_symlink(dir.path() / "sub", "league");
  dir.Write("sub/state.txt.new", "outside");
  for (const std::string& name : {(dir.path() / "sub/ktname.dat").string(), std::string("sub/../ktname.dat"),
                                  std::string("../ktname.dat"), std::string("ktname.dat.new"),
                                  std::string("sub/ktname.dat"), std::string("league/state.txt"),
                                  std::string("lockout.dat")}) {
    SCOPED_TRACE(name);
    dir.Write(kFileSetManifestName, naming(name));
    EXPECT_THROW(SettleFileSet(), std::system_error);
    EXPECT_TRUE(FileSetRefusal().has_value());
    EXPECT_EQ("old", dir.Slurp("ktname.dat"));
    EXPECT_EQ("outside old", dir.Slurp("sub/ktname.dat"));
    EXPECT_FALSE(dir.Exists("sub/state.txt"));
    EXPECT_TRUE(dir.Exists(kFileSetManifestName));
  }
  dir.Write(kFileSetManifestName, naming("ktname.dat"));  // naming a file of the game: put in place
  EXPECT_FALSE(FileSetRefusal().has_value());
  SettleFileSet();
  EXPECT_EQ("new", dir.Slurp("ktname.dat"));
}

// The scoreboard bulletin joins a set under the name the settings give it
// ("kttemp" when they give none), or KTSCORE.ASC; any other name of the
// folder is no file of a set, and a set naming one is never committed.
TEST(FileSetTest, TheBulletinJoinsUnderTheNameTheSettingsGive) {
  for (const auto& [path, bulletin] : std::vector<std::pair<std::string, std::string>>{
           {"bulletin.txt", "bulletin.txt"}, {"", "kttemp"}, {"NUL", "kttemp"}, {"/bbs/ktscore.asc", "KTSCORE.ASC"}}) {
    SCOPED_TRACE(path);
    ScopedTempDir dir;
    {
      DataFile data = OpenDataFile();
      Record first;
      SetText(first, path);
      SetNumber(first, config_field::kScoreboardPathLength, static_cast<double>(path.size()));
      data.WriteRecord(1, first);
    }
    {
      FileSet set;
      set.Write(bulletin, "scores\r\n");
      set.Commit();
    }
    EXPECT_EQ("scores\r\n", dir.Slurp(bulletin));
    FileSet other;
    other.Write("other.txt", "scores\r\n");
    EXPECT_THROW(other.Commit(), ForgedFileSetError);
    EXPECT_FALSE(dir.Exists("other.txt"));
    EXPECT_FALSE(dir.Exists(kFileSetManifestName));
  }
}

// A set may remove a file: the new game has none (KT-INIT's radio file).
TEST(FileSetTest, AFileTheSetRemovesIsGoneWithTheSet) {
  ScopedTempDir dir;
  dir.Write("ktmesg.dat", "old news\r\n");
  dir.Write("ktrmsg.dat", std::string(86, 'm'));
  {
    FileSet set;
    set.Write("ktmesg.dat", "new news\r\n");
    set.Remove("ktrmsg.dat");
    EXPECT_TRUE(dir.Exists("ktrmsg.dat")) << "nothing changes before the commit";
    set.Commit();
  }
  EXPECT_EQ("new news\r\n", dir.Slurp("ktmesg.dat"));
  EXPECT_FALSE(dir.Exists("ktrmsg.dat"));
  EXPECT_FALSE(dir.Exists(kFileSetManifestName));
}

TEST(FileSetTest, TheDataFileOpenedAfterAKillIsTheNewOne) {
  ScopedTempDir dir;
  {
    DataFile old = OpenDataFile();
    Record r;
    SetNumber(r, NumberOffset(3), 1);
    old.WriteRecord(1, r);
  }
  {
    DataFile building;
    building.Open(FileSet::Building(kDataFileName));
    Record r;
    SetNumber(r, NumberOffset(3), 2);
    building.WriteRecord(1, r);
  }
  dir.Write("ktmesg.dat.new", "new news\r\n");
  const pid_t child = ::fork();
  if (child == 0) {
    int writes = 0;
    SetBeforeWriteHook([&] {
      if (++writes == 3) ::raise(SIGKILL);  // after the manifest's rename, before the first file's
    });
    FileSet set;
    set.Add(kDataFileName);
    set.Add("ktmesg.dat");
    set.Commit();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  DataFile next = OpenDataFile();
  EXPECT_EQ(2, next.GetNumber(1, NumberOffset(3)));
  EXPECT_EQ("new news\r\n", dir.Slurp("ktmesg.dat"));
}

// The scoreboard bulletin and the hand-over file: a full disk or an I/O
// error while they are written leaves the old file whole and no temporary.
TEST(ReplacedTextFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const struct {
    const char* name;
    std::function<void()> write;
    const char* file;
  } kWriters[] = {
      {"scoreboard", [] { WriteLines("KTSCORE.ASC", {"new scores"}); }, "KTSCORE.ASC"},
      {"hand-over", [] { WriteHandOver("/bbs/DORINFO1.DEF"); }, kHandOverFileName},
  };
  for (const auto& w : kWriters) {
    for (int k : {1, 2}) {  // the new file's write, its rename
      for (int error : {ENOSPC, EIO}) {
        SCOPED_TRACE(std::string(w.name) + " at write " + std::to_string(k) + ", error " + std::to_string(error));
        ScopedTempDir dir;
        dir.Write(w.file, "old contents\r\n");
        ::chmod(w.file, 0640);
        int writes = 0;
        SetBeforeWriteHook([&] {
          if (++writes == k) throw std::system_error(error, std::generic_category(), "cannot write");
        });
        EXPECT_THROW(w.write(), std::system_error);
        SetBeforeWriteHook({});
        EXPECT_EQ("old contents\r\n", dir.Slurp(w.file));
        EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.path()), {}));
        w.write();
        EXPECT_NE("old contents\r\n", dir.Slurp(w.file));
        struct stat st {};
        ASSERT_EQ(0, ::stat(w.file, &st));
        EXPECT_EQ(0640u, st.st_mode & 0777) << "the replaced file keeps its permissions";
      }
    }
  }
}

}  // namespace
}  // namespace kt
