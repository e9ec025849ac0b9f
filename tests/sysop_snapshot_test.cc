// The read-only commands' reading of a game that a call writes meanwhile:
// every reading shows each action whole (before or after), never half.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sysop/game_snapshot.h"
#include "gamedata/write_hook.h"
#include "tests/sysop_fixture.h"

namespace kt {
namespace {

using testing::SysopGameTest;

class SysopSnapshotTest : public SysopGameTest {};

TEST_F(SysopSnapshotTest, ReadingsDuringTransfersAlwaysShowTheSameTotal) {
  AddPlayer(2, "Nova Star", "Ann", "Lee");
  AddPlayer(3, "Rex Ray", "Bob", "Ray");
  SetField(2, player_field::kCredits, 100000);
  SetField(3, player_field::kCredits, 100000);
  file_.Close();

  // The call's writes take their time, so readings fall between them.
  SetBeforeWriteHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  std::atomic<bool> done{false};
  std::atomic<int> transfers{0};
  std::thread call([&] {
    DataFile data;
    data.OpenExisting();
    // One credit at a time from one player to the other, each transfer in
    // one transaction, as a trade between two records is written.
    while (!done) {
      RecordTransaction transfer(data);
      const int from = transfers % 2 == 0 ? 2 : 3, to = 5 - from;
      data.SetNumber(from, player_field::kCredits, data.GetNumber(from, player_field::kCredits) - 1);
      data.SetNumber(to, player_field::kCredits, data.GetNumber(to, player_field::kCredits) + 1);
      transfer.Commit();
      ++transfers;
    }
  });
  for (int reading = 0; reading < 100 || transfers < 50; ++reading) {
    std::string error;
    std::optional<GameSnapshot> game = GameSnapshot::Read(error);
    ASSERT_TRUE(game) << error;
    const double total = DecodePlayer(game->ReadRecord(2)).Credits + DecodePlayer(game->ReadRecord(3)).Credits;
    if (total != 200000) {
      done = true;
      call.join();
      SetBeforeWriteHook({});
      FAIL() << "reading " << reading << " saw a total of " << total;
    }
  }
  done = true;
  call.join();
  SetBeforeWriteHook({});
}

}  // namespace
}  // namespace kt
