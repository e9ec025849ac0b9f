// Two programs writing one data file: what a decision read is checked at its
// commit against the file, whatever was read again in between.

#include <gtest/gtest.h>

#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

constexpr int kField = NumberOffset(3);
constexpr int kDerivedField = NumberOffset(5);  // a value the test calls derived

class DecisionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DataFile f = OpenDataFile();
    for (int n = 1; n <= 3; ++n) f.WriteRecord(n, Record{});
    mine_.Open();
    mine_.CheckForOtherWriters(true);
    other_.Open();
  }
  // Record 2 as this program's command would leave it: one more.
  void AddOne() { mine_.SetNumber(2, kField, mine_.GetNumber(2, kField) + 1); }

  testing::ScopedTempDir dir_;
  DataFile mine_, other_;
};

TEST_F(DecisionTest, AChangeSinceTheFirstReadIsRefusedThoughTheRecordWasReadAgain) {
  mine_.GetNumber(2, kField);  // read before the question
  other_.SetNumber(2, kField, 10);
  mine_.GetNumber(2, kField);  // read again after the answer
  EXPECT_THROW(AddOne(), StaleRecordError);
  {
    RecordTransaction t(mine_);
    EXPECT_THROW(AddOne(), StaleRecordError);
  }
  EXPECT_EQ(10, other_.GetNumber(2, kField));
}

TEST_F(DecisionTest, TheNextDecisionStartsFromTheFileAndOwnCommitsAreKept) {
  mine_.GetNumber(2, kField);
  other_.SetNumber(2, kField, 10);
  mine_.BeginDecision();
  {
    RecordTransaction t(mine_);
    AddOne();
    t.Commit();
  }
  AddOne();  // checked against what this program committed
  EXPECT_EQ(12, other_.GetNumber(2, kField));
}

TEST_F(DecisionTest, DerivedValuesRefuseNothing) {
  // Only kDerivedField counts as derived.
  mine_.SetDerivedChange([](int, const Record& kept, const Record& now) {
    Record expected = kept;
    SetNumber(expected, kDerivedField, GetNumber(now, kDerivedField));
    return expected.bytes == now.bytes;
  });
  mine_.GetNumber(2, kField);
  other_.SetNumber(2, kDerivedField, 7);  // another program's derived write
  AddOne();
  // A derived write of a record changed for real is not refused, and does
  // not excuse the change for the decision's own write.
  other_.SetNumber(2, kField, 20);
  Record derived = mine_.ReadRecordToMerge(2);
  SetNumber(derived, kDerivedField, 8);
  mine_.WriteDerived(2, derived);
  EXPECT_THROW(AddOne(), StaleRecordError);
  EXPECT_EQ(20, other_.GetNumber(2, kField));
  EXPECT_EQ(8, other_.GetNumber(2, kDerivedField));
}

}  // namespace
}  // namespace kt
