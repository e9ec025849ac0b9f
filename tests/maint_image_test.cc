// The universe in memory: one read, one replacing write, the old file intact
// when the replacement fails.
#include "maint/universe_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "tests/fixture_universe.h"
#include "tests/temp_dir.h"

namespace kt::testing {
namespace {

TEST(UniverseImageTest, ReadsOnceWritesOnceAndKeepsEveryByteItDidNotChange) {
  ScopedTempDir dir;
  { FixtureUniverse universe; }
  // The three extra bytes make a partial last record. The record count drops it, but the
  // replacement must still carry it over byte for byte.
  dir.Write("ktdata.dat", dir.Slurp("ktdata.dat") + "xyz");  // a partial last record
  ::chmod("ktdata.dat", 0640);
  const std::string before = dir.Slurp("ktdata.dat");

  UniverseImage image;
  image.Load("ktdata.dat");
  ASSERT_EQ(static_cast<int>(before.size() / kRecordSize), image.RecordCount());
  image.SetNumber(7, player_field::kCredits, 12345);
  // Writing back the bytes already there is not a change, so only record 7 counts.
  image.SetNumber(8, player_field::kCredits, image.Number(8, player_field::kCredits));  // same bytes
  EXPECT_EQ(1, image.ChangedRecords());
  EXPECT_EQ(0, image.Number(image.RecordCount() + 5, player_field::kCredits)) << "beyond the end reads as zero";
  image.Commit("ktdata.dat");

  const std::string after = dir.Slurp("ktdata.dat");
  ASSERT_EQ(before.size(), after.size());
  size_t differ = 0;
  // Only bytes of record 7 may differ, from offset 6 records in up to just under 7 records in.
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) {
      EXPECT_GE(i, 6u * kRecordSize);
      EXPECT_LT(i, 7u * kRecordSize);
      ++differ;
    }
  EXPECT_GT(differ, 0u);
  DataFile reread;
  reread.Open();
  EXPECT_EQ(12345, reread.GetNumber(7, player_field::kCredits));
  struct stat st {};
  ASSERT_EQ(0, ::stat("ktdata.dat", &st));
  // The replaced file keeps the mode set before the load.
  EXPECT_EQ(0640u, st.st_mode & 0777);
  EXPECT_FALSE(dir.Exists("ktdata.dat.new"));
  // The counts show that one load and one commit reached the file.
  EXPECT_EQ(1, image.Io().FileReads);
  EXPECT_EQ(1, image.Io().FileWrites);
}

TEST(UniverseImageTest, AFailedReplacementLeavesTheOldFile) {
  ScopedTempDir dir;
  { FixtureUniverse universe; }
  const std::string before = dir.Slurp("ktdata.dat");
  UniverseImage image;
  image.Load("ktdata.dat");
  image.SetNumber(2, player_field::kCredits, 1);
  ::mkdir("ktdata.dat.new", 0755);  // the new file cannot be created
  // With a folder under the new file's name the commit throws, and the old file keeps every byte.
  EXPECT_THROW(image.Commit("ktdata.dat"), std::system_error);
  EXPECT_EQ(before, dir.Slurp("ktdata.dat"));
}

}  // namespace
}  // namespace kt::testing
