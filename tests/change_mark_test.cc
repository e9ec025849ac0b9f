// The nodes' change mark: a watcher learns exactly what other opens of the
// node lock file changed since it last looked, or that it must look at
// everything; a quiet mark tells it nothing changed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "gamedata/change_mark.h"
#include "gamedata/data_file.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::ScopedTempDir;

// An open of ktnodes.lck of its own, as each node has.
struct Node {
  int fd = ::open("ktnodes.lck", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ~Node() { ::close(fd); }
  ChangeMark mark() const { return ChangeMark(fd); }
};

TEST(ChangeMark, AWatcherLearnsWhatOthersChangedEachOnceAndNothingWhenQuiet) {
  ScopedTempDir dir;
  Node writer, watcher;
  ChangeWatch watch;
  watch.Start(watcher.mark());
  EXPECT_FALSE(watch.Take(watcher.mark()).Any());

  writer.mark().Bump({40, 7});
  writer.mark().Bump({kRadioChannel, 7});
  const Changes c = watch.Take(watcher.mark());
  EXPECT_FALSE(c.everything);
  EXPECT_EQ(c.items, (std::vector<int>{kRadioChannel, 7, 40}));
  EXPECT_TRUE(c.Has(40));
  EXPECT_FALSE(c.Has(8));
  EXPECT_FALSE(watch.Take(watcher.mark()).Any());

  // What happened before a watcher starts is not news to it.
  ChangeWatch late;
  late.Start(watcher.mark());
  EXPECT_FALSE(late.Take(watcher.mark()).Any());
}

TEST(ChangeMark, TheRingWrapsAndAWatcherTooFarBehindLooksAtEverything) {
  ScopedTempDir dir;
  Node writer, watcher;
  ChangeWatch near, far;
  far.Start(watcher.mark());
  // Fill the ring almost to its end, so the next bump wraps it.
  writer.mark().Bump(std::vector<int>(kChangeRingEntries - 2, 3));
  near.Start(watcher.mark());
  writer.mark().Bump({11, 12, 13, 14});
  EXPECT_EQ(near.Take(watcher.mark()).items, (std::vector<int>{11, 12, 13, 14}));
  EXPECT_TRUE(far.Take(watcher.mark()).everything);

  // More items than the ring holds in one bump.
  near.Start(watcher.mark());
  writer.mark().Bump(std::vector<int>(kChangeRingEntries + 5, 9));
  EXPECT_TRUE(near.Take(watcher.mark()).everything);
}

TEST(ChangeMark, DamageOrAResetFileMakesAWatcherLookAtEverything) {
  ScopedTempDir dir;
  Node writer, watcher;
  ChangeWatch watch;
  writer.mark().Bump({5, 6});
  watch.Start(watcher.mark());
  writer.mark().Bump({8});
  // A slot that does not carry its own count is not trusted.
  ASSERT_EQ(::pwrite(writer.fd, "\xff", 1, kChangeRingAt + 3 * kChangeEntrySize), 1);
  EXPECT_TRUE(watch.Take(watcher.mark()).everything);
  // A counter that went back (the file was emptied).
  ASSERT_EQ(::ftruncate(writer.fd, 0), 0);
  writer.mark().Bump({2});
  EXPECT_TRUE(watch.Take(watcher.mark()).everything);
}

TEST(ChangeMark, TheDataFileMarksEveryRecordItWritesBeforeWritingIt) {
  ScopedTempDir dir;
  Node writer, watcher;
  DataFile f = OpenDataFile();
  f.Truncate();
  for (int n = 1; n <= 5; ++n) f.WriteRecord(n, Record{});
  f.SetChangeMark(writer.mark());
  ChangeWatch watch;
  watch.Start(watcher.mark());
  {
    RecordTransaction t(f);
    f.WriteRecord(4, Record{});
    f.WriteRecord(2, Record{});
    t.Commit();
  }
  f.WriteRecord(5, Record{});
  {
    RecordTransaction abandoned(f);
    f.WriteRecord(3, Record{});
  }
  EXPECT_EQ(watch.Take(watcher.mark()).items, (std::vector<int>{2, 4, 5}));
}

}  // namespace
}  // namespace kt
