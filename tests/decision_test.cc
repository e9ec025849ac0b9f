// Two programs writing one data file: what a decision read is checked at its
// commit against the records' versions, whatever was read again in between;
// only a real write moves a version.

#include <gtest/gtest.h>

#include <fcntl.h>

#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/game_lock.h"
#include "gamedata/system_error.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

constexpr int kField = NumberOffset(3);
constexpr int kGrowth = NumberOffset(5);  // a value brought up to the time

class DecisionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataFile f = OpenDataFile();
    for (int n = 1; n <= 3; ++n) f.WriteRecord(n, Record{});
    nodes_.fd = ::open(kNodeLockFileName, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(nodes_.fd, 0);
    for (DataFile* f : {&mine_, &other_}) {
      f->Open();
      f->SetChangeMark(ChangeMark(nodes_.fd));
    }
    mine_.CheckForOtherWriters(true);
  }
  // `f` as a node finds it when it takes the action lock: caught up with
  // what the other committed (a no-op inside a transaction).
  static DataFile& Now(DataFile& f) {
    f.SettleJournalLeftBehind();
    return f;
  }
  // Record 2 as this program's command would leave it: one more.
  void AddOne() { Now(mine_).SetNumber(2, kField, mine_.GetNumber(2, kField) + 1); }
  // Another program brings record 2 up to the time.
  void OtherGrows(double value) {
    Record r = Now(other_).ReadRecordToMerge(2);
    SetNumber(r, kGrowth, value);
    other_.WriteDerived(2, r);
  }

  testing::ScopedTempDir dir_;
  ScopedFd nodes_;
  DataFile mine_, other_;
};

TEST_F(DecisionTest, ARealChangeSinceTheFirstReadIsRefusedThoughTheRecordWasReadAgain) {
  Now(mine_).GetNumber(2, kField);  // read before the question
  Now(other_).SetNumber(2, kField, 10);
  Now(mine_).GetNumber(2, kField);  // read again after the answer
  EXPECT_THROW(AddOne(), StaleRecordError);
  {
    RecordTransaction t(mine_);
    EXPECT_THROW(AddOne(), StaleRecordError);
  }
  EXPECT_EQ(10, Now(other_).GetNumber(2, kField));
}

TEST_F(DecisionTest, TheNextDecisionStartsFromTheFileAndOwnCommitsAreKept) {
  Now(mine_).GetNumber(2, kField);
  Now(other_).SetNumber(2, kField, 10);
  Now(mine_).BeginDecision();
  {
    RecordTransaction t(mine_);
    AddOne();
    t.Commit();
  }
  AddOne();  // checked against what this program committed
  EXPECT_EQ(12, Now(other_).GetNumber(2, kField));
}

TEST_F(DecisionTest, DerivedWritesRefuseNobodyHoweverManySteps) {
  Now(mine_).GetNumber(2, kField);
  // Growth stored in several steps by another program, and by this one.
  OtherGrows(1);
  OtherGrows(2.5);
  Record mine_grown = Now(mine_).ReadRecordToMerge(2);
  SetNumber(mine_grown, kGrowth, 3);
  mine_.WriteDerived(2, mine_grown);
  OtherGrows(7);
  AddOne();
  EXPECT_EQ(1, Now(other_).GetNumber(2, kField));
  EXPECT_EQ(7, Now(other_).GetNumber(2, kGrowth));
  // A derived write of a record changed for real does not excuse the change.
  Now(mine_).BeginDecision();
  Now(mine_).GetNumber(2, kField);
  Now(other_).SetNumber(2, kField, 20);
  OtherGrows(8);
  EXPECT_THROW(AddOne(), StaleRecordError);
  EXPECT_EQ(20, Now(other_).GetNumber(2, kField));
}

TEST_F(DecisionTest, ARecordReadOnlyToMergeIsNoPartOfTheDecision) {
  Now(mine_).ReadRecordToMerge(2);
  Now(other_).SetNumber(2, kField, 10);
  Record r = Now(mine_).ReadRecordToMerge(2);
  SetNumber(r, kField, 11);
  mine_.WriteRecord(2, r);  // settled against the record as it stands now
  EXPECT_EQ(11, Now(other_).GetNumber(2, kField));
}

}  // namespace
}  // namespace kt
