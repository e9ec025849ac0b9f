// Finding the game's files by name without regard to case.

#include <gtest/gtest.h>

#include <filesystem>

#include "gamedata/data_file.h"
#include "gamedata/file_names.h"
#include "gamedata/text_file.h"
#include "tests/temp_dir.h"

namespace kt::testing {
namespace {

// An exact match wins over a name differing only in case; otherwise the file found in another case
// is used, and with none the listed name comes back unchanged, even for a path into a missing
// folder or the empty name.
TEST(FileNamesTest, ExistingFilesAreFoundWhateverTheirCaseNewOnesGetTheListedName) {
  ScopedTempDir dir;
  dir.Write("KTNAME.DAT", "x");
  dir.Write("ktmesg.dat", "exact");
  dir.Write("KTMESG.DAT", "other");
  std::filesystem::create_directory(dir.path() / "Sub");
  dir.Write("Sub/KtScore.Asc", "s");
  struct Case {
    std::string name, expected;
  } cases[] = {
      {"ktname.dat", "KTNAME.DAT"},
      {"ktmesg.dat", "ktmesg.dat"},  // the exact name wins
      {"ktrmsg.dat", "ktrmsg.dat"},  // none: the listed name
      {"Sub/KTSCORE.ASC", "Sub/KtScore.Asc"},
      {"Missing/ktname.dat", "Missing/ktname.dat"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GameFilePath(c.name), c.expected) << c.name;
  // Unlike GameFilePath, which falls back to the listed name, the lookup itself yields nothing
  // when no file matches.
  EXPECT_FALSE(FindFileIgnoringCase("ktrmsg.dat"));
}

TEST(FileNamesTest, FileOperationsUseTheFileOfAnyCaseAndCreateNothingNew) {
  ScopedTempDir dir;
  // 137 zero bytes make one record, so writing record 2 grows KTDATA.DAT to 2 × 137 bytes.
  dir.Write("KTDATA.DAT", std::string(137, '\0'));
  dir.Write("KTMESG.DAT", "old\r\n");
  {
    DataFile data = OpenDataFile();
    EXPECT_EQ(data.RecordCount(), 1);
    data.WriteRecord(2, Record{});
  }
  AppendNews("new");
  EXPECT_EQ(ReadTextLines("ktmesg.dat"), (std::vector<std::string>{"old", "new"}));
  ReplaceFile("ktmesg.dat", "temp", {"replaced"});
  EXPECT_EQ(dir.Slurp("KTMESG.DAT"), "replaced\r\n");
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "KTDATA.DAT"), 2u * 137);
  // Exactly two entries prove the writes, append and replace left no lower-case twin and no "temp"
  // file behind.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2u);
}

}  // namespace
}  // namespace kt::testing
