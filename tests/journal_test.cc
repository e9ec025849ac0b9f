// Transactions of the record store: the records of one action are written
// all or none, even when the process is killed at any write.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "gamedata/action_checks.h"
#include "gamedata/data_file.h"
#include "gamedata/write_hook.h"
#include "gamedata/fields.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::ScopedTempDir;

constexpr int kRecords = 6;
constexpr int kField = NumberOffset(3);

// A file of kRecords records, each holding `value` in one field.
void MakeFile(double value) {
  DataFile f = OpenDataFile();
  f.Truncate();
  for (int n = 1; n <= kRecords; ++n) {
    Record r;
    SetNumber(r, kField, value);
    f.WriteRecord(n, r);
  }
}

std::vector<double> Values() {
  DataFile f = OpenDataFile();
  std::vector<double> v;
  for (int n = 1; n <= kRecords; ++n) v.push_back(f.GetNumber(n, kField));
  return v;
}

// The action under test: records 2, 4 and 5 go from 1 to 2 together.
void Action(DataFile& f) {
  RecordTransaction t(f);
  for (int n : {2, 4, 5}) f.SetNumber(n, kField, f.GetNumber(n, kField) + 1);
  t.Commit();
}

TEST(JournalTest, WritesOfATransactionAreHeldUntilTheCommit) {
  ScopedTempDir dir;
  MakeFile(1);
  DataFile f = OpenDataFile();
  {
    RecordTransaction t(f);
    f.SetNumber(2, kField, 7);
    EXPECT_EQ(7, f.GetNumber(2, kField));  // the action sees its own writes
    {
      RecordTransaction inner(f);  // joins the outer one
      f.SetNumber(3, kField, 8);
      inner.Commit();
    }
    EXPECT_EQ((std::vector<double>{1, 1, 1, 1, 1, 1}), Values());
    // Left without a commit (a refusal, an error): nothing is written.
  }
  EXPECT_EQ((std::vector<double>{1, 1, 1, 1, 1, 1}), Values());
  EXPECT_EQ(1, f.GetNumber(2, kField));
  Action(f);
  EXPECT_EQ((std::vector<double>{1, 2, 1, 2, 2, 1}), Values());
  f.Close();
  EXPECT_FALSE(dir.Exists("ktdata.jnl"));  // no journal is left beside the game
}

TEST(JournalTest, AnErrorInsideTheActionWritesNothing) {
  ScopedTempDir dir;
  MakeFile(1);
  DataFile f = OpenDataFile();
  EXPECT_THROW(
      {
        RecordTransaction t(f);
        f.SetNumber(2, kField, 5);
        f.SetNumber(3, kField, 1e39);  // cannot be stored
        t.Commit();
      },
      std::range_error);
  EXPECT_EQ((std::vector<double>{1, 1, 1, 1, 1, 1}), Values());
}

// Kills a child doing the action at its k-th write; true when the child
// finished before its k-th write.
bool RunKilledAtWrite(int k) {
  pid_t child = fork();
  if (child == 0) {
    int writes = 0;
    SetBeforeWriteHook([&] {
      if (++writes == k) raise(SIGKILL);
    });
    DataFile f = OpenDataFile();
    Action(f);
    f.Close();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(JournalTest, KilledAtEveryWriteTheActionIsWholeOrAbsent) {
  ScopedTempDir dir;
  const std::vector<double> before = {1, 1, 1, 1, 1, 1};
  const std::vector<double> after = {1, 2, 1, 2, 2, 1};
  bool finished = false;
  int k = 1;
  for (; !finished && k < 50; ++k) {
    MakeFile(1);
    finished = RunKilledAtWrite(k);
    std::vector<double> seen = Values();  // opening settles the journal
    EXPECT_TRUE(seen == before || seen == after) << "killed at write " << k;
    if (finished) {
      EXPECT_EQ(after, seen);
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(k, 5);  // the journal, three records and the emptying were each a kill point
}

TEST(JournalTest, AnIncompleteOrDamagedJournalIsDropped) {
  ScopedTempDir dir;
  MakeFile(1);
  // A complete journal, as a program killed after writing it leaves it.
  std::string journal;
  {
    pid_t child = fork();
    if (child == 0) {
      int writes = 0;
      SetBeforeWriteHook([&] {
        if (++writes == 2) raise(SIGKILL);  // after the journal, before the records
      });
      DataFile f = OpenDataFile();
      Action(f);
      _exit(0);
    }
    waitpid(child, nullptr, 0);
    journal = dir.Slurp("ktdata.jnl");
  }
  ASSERT_FALSE(journal.empty());
  const std::string data = dir.Slurp("ktdata.dat");
  for (size_t cut = 0; cut < journal.size(); cut += 7) {
    dir.Write("ktdata.dat", data);
    dir.Write("ktdata.jnl", journal.substr(0, cut));
    EXPECT_EQ((std::vector<double>{1, 1, 1, 1, 1, 1}), Values()) << "cut at " << cut;
  }
  std::string flipped = journal;
  flipped[20] ^= 1;
  dir.Write("ktdata.jnl", flipped);
  EXPECT_EQ((std::vector<double>{1, 1, 1, 1, 1, 1}), Values());
  dir.Write("ktdata.jnl", journal);
  EXPECT_EQ((std::vector<double>{1, 2, 1, 2, 2, 1}), Values());
}

// The tests' checks that an action (from one wait for a key to the next)
// writes its records in one transaction, committed before the next wait.
TEST(ActionCheckTest, WritesOutsideATransactionAndWaitsInsideOneAreFaults) {
  struct Case {
    const char* name;
    std::function<void(DataFile&)> action;
    const char* fault;  // nullptr: no fault
  };
  auto wait = [](DataFile&) { KeyWaitCheckpoint(); };
  auto write = [](int n) { return [n](DataFile& f) { f.SetNumber(n, kField, 7); }; };
  auto then = [](std::vector<std::function<void(DataFile&)>> steps) {
    return [steps](DataFile& f) {
      for (const auto& step : steps) step(f);
    };
  };
  const Case cases[] = {
      {"one write", write(2), nullptr},
      {"one write in each of two actions", then({write(2), wait, write(3)}), nullptr},
      {"a transaction of three records", [](DataFile& f) { Action(f); }, nullptr},
      {"a transaction, then one write", then({[](DataFile& f) { Action(f); }, write(6)}), nullptr},
      {"an abandoned transaction, then a wait",
       [&](DataFile& f) {
         { RecordTransaction t(f); f.SetNumber(2, kField, 9); }
         wait(f);
       },
       nullptr},
      {"two records", then({write(2), write(3)}), "record 3 written outside a transaction after record 2"},
      {"one record twice", then({write(4), write(4)}), "record 4 written outside a transaction after record 4"},
      {"a wait inside a transaction",
       [&](DataFile& f) {
         RecordTransaction t(f);
         f.SetNumber(2, kField, 9);
         wait(f);
         t.Commit();
       },
       "a transaction is still open while the door waits for a key"},
      {"a wait inside a transaction of another open data file",
       [&](DataFile&) {
         DataFile other = OpenDataFile();
         RecordTransaction t(other);
         KeyWaitCheckpoint();
       },
       "a transaction is still open"},
  };
  ScopedTempDir dir;
  MakeFile(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFile f = OpenDataFile();
    if (c.fault) {
      EXPECT_DEATH(
          {
            SetActionChecks(true);
            c.action(f);
          },
          c.fault);
    } else {
      SetActionChecks(true);
      c.action(f);
      KeyWaitCheckpoint();
      SetActionChecks(false);
    }
  }
  // Off, as in every program the tests do not start: nothing is checked.
  DataFile f = OpenDataFile();
  RecordTransaction t(f);
  KeyWaitCheckpoint();
  t.Commit();
  f.SetNumber(2, kField, 1);
  f.SetNumber(3, kField, 1);
}

}  // namespace
}  // namespace kt
