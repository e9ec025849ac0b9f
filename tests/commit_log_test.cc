// The commit log the nodes share: a commit is seen by the next node at
// once, reaches ktdata.dat only once durable, one flush makes every entry
// before it durable, and kills or a stopped machine leave each action done
// or not begun.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/system_error.h"
#include "gamedata/write_hook.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::ScopedTempDir;

constexpr int kRecords = 6;
constexpr int kField = NumberOffset(3);

class CommitLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFile();
    nodes_ = ScopedFd(::open("ktnodes.lck", O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_GE(nodes_.fd, 0);
  }

  static void MakeFile() {
    DataFile f = OpenDataFile();
    f.Truncate();
    for (int n = 1; n <= kRecords; ++n) {
      Record r;
      SetNumber(r, kField, 1);
      f.WriteRecord(n, r);
    }
  }

  // A caller's node: the file shared through the commit log.
  DataFile Node() const {
    DataFile f = OpenDataFile();
    f.SetChangeMark(ChangeMark(nodes_.fd));
    return f;
  }

  // Records 2, 4 and 5 one up, together.
  static void Action(DataFile& f) {
    f.SettleJournalLeftBehind();
    RecordTransaction t(f);
    for (int n : {2, 4, 5}) f.SetNumber(n, kField, f.GetNumber(n, kField) + 1);
    t.Commit();
  }

  static std::vector<double> Seen(DataFile& f) {
    f.SettleJournalLeftBehind();
    std::vector<double> v;
    for (int n = 1; n <= kRecords; ++n) v.push_back(f.GetNumber(n, kField));
    return v;
  }

  // The data file's own bytes, read past any log.
  std::vector<double> OnDisk() const {
    const std::string bytes = dir_.Slurp("ktdata.dat");
    std::vector<double> v;
    for (int n = 1; n <= kRecords; ++n) {
      Record r;
      std::copy_n(bytes.begin() + (n - 1) * kRecordSize, kRecordSize, r.bytes.begin());
      v.push_back(GetNumber(r, kField));
    }
    return v;
  }

  // As the next program to open the game finds it (the log settled).
  static std::vector<double> Settled() {
    DataFile f = OpenDataFile();
    std::vector<double> v;
    for (int n = 1; n <= kRecords; ++n) v.push_back(f.GetNumber(n, kField));
    return v;
  }

  ScopedTempDir dir_;
  ScopedFd nodes_;
};

const std::vector<double> kBefore = {1, 1, 1, 1, 1, 1};
const std::vector<double> kOnce = {1, 2, 1, 2, 2, 1};
const std::vector<double> kTwice = {1, 3, 1, 3, 3, 1};

TEST_F(CommitLogTest, TheNextNodeSeesACommitAtOnceAndTheDataFileOnceItIsDurable) {
  DataFile a = Node();
  DataFile b = Node();
  Action(a);
  EXPECT_EQ(kBefore, OnDisk()) << "written into ktdata.dat before it was durable";
  EXPECT_EQ(kOnce, Seen(b));
  Action(b);
  EXPECT_EQ(kTwice, Seen(a));
  // One flush (b's) makes a's entry, appended before it, durable too: the
  // next to catch up writes both into the data file.
  b.MakeDurable();
  a.SettleJournalLeftBehind();
  EXPECT_EQ(kTwice, OnDisk());
  a.MakeDurable();  // covered already
  a.Close();        // settles the log and removes it
  EXPECT_FALSE(dir_.Exists("ktdata.jnl"));
  EXPECT_EQ(kTwice, Seen(b));
  b.Close();
  EXPECT_EQ(kTwice, Settled());
}

// Node a has committed (not yet durable) when node b, acting on what a
// did, is killed at each of its writes in turn; then a makes its commit
// durable and leaves. a's action stands; b's is done or not begun.
TEST_F(CommitLogTest, ANodeKilledAtEveryWriteBesideAnotherLeavesEachActionWholeOrAbsent) {
  bool finished = false;
  int k = 1;
  for (; !finished && k < 60; ++k) {
    ::unlink("ktdata.jnl");
    MakeFile();
    DataFile a = Node();
    Action(a);
    pid_t child = ::fork();
    if (child == 0) {
      int writes = 0;
      SetBeforeWriteHook([&] {
        if (++writes == k) ::raise(SIGKILL);
      });
      DataFile b = Node();
      Action(b);
      b.MakeDurable();
      b.Close();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    a.MakeDurable();
    const std::vector<double> seen_by_a = Seen(a);
    EXPECT_TRUE(seen_by_a == kOnce || seen_by_a == kTwice) << "killed at write " << k;
    a.Close();
    EXPECT_EQ(seen_by_a, Settled()) << "killed at write " << k;
    if (finished) {
      EXPECT_EQ(kTwice, seen_by_a);
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(k, 6);
}

// The machine stopped (or the log's state was damaged): the entries alone
// settle it, each in sequence, durable or not; a stale entry behind them
// is not taken for the next one.
TEST_F(CommitLogTest, ALogWhoseStateIsLostIsSettledFromItsEntries) {
  std::string log;
  {
    DataFile a = Node();
    Action(a);
    Action(a);
    a.MakeDurable();
    log = dir_.Slurp("ktdata.jnl");
  }  // left without settling, as a stopped machine leaves it
  ASSERT_GT(log.size(), 256u);
  EXPECT_EQ(kBefore, OnDisk());
  for (size_t at : {size_t{20}, size_t{128 + 20}}) log[at] ^= 0x5a;  // both states' boot ids
  dir_.Write("ktdata.jnl", log);
  EXPECT_EQ(kTwice, Settled());
  EXPECT_FALSE(dir_.Exists("ktdata.jnl"));
}

}  // namespace
}  // namespace kt
