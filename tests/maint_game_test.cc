// The game and KTMAINT on the same folder: a call, the maintenance run, a
// second call, with ktdata.dat decoded in between by a decoder of its own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/records.h"
#include "tests/game_folder.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"

namespace kt::testing {
namespace {

// The record file read straight from its bytes: 137-byte records, MBF singles.
struct RawUniverse {
  std::string bytes;
  explicit RawUniverse(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  int Records() const { return static_cast<int>(bytes.size() / 137); }
  double Number(int record, int offset) const {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(bytes[static_cast<size_t>((record - 1) * 137 + offset + i)]);
    if (b[3] == 0) return 0;
    const double fraction = 1 + ((b[2] & 0x7F) * 65536.0 + b[1] * 256.0 + b[0]) / 8388608.0;
    return (b[2] & 0x80 ? -1 : 1) * std::ldexp(fraction, b[3] - 129);
  }
  std::string Text(int record, int length) const { return bytes.substr((record - 1) * 137, length); }
};

void Quit(PtyProcess& kt) {
  ASSERT_TRUE(kt.Expect("Main Command (?=Help)? ", 20000));
  kt.Send("Q\rY\r");
  ASSERT_TRUE(kt.Expect("Returning to Test BBS...", 20000));
  EXPECT_EQ(0, kt.Wait(20000));
}

TEST(MaintGameTest, APlayerSurvivesAMaintenanceRunBetweenTwoCallsByteForByte) {
  ScopedTempDir dir;
  MakeGameFolder();
  WriteLocalDropFile("Ann", "Lee");
  {
    PtyProcess kt({KT_BINARY, "DORINFO1.DEF"}, dir.path().string());
    ASSERT_TRUE(kt.Expect("-+> ", 20000));
    kt.Send("Nova Star\r");
    ASSERT_TRUE(kt.Expect("Is this OK (Y/[N])? ", 20000));
    kt.Send("Y\r");
    ASSERT_TRUE(kt.Expect("Do you want instructions (Y/N) [N]? ", 20000));
    kt.Send("N\r");
    Quit(kt);
  }
  {
    // Cloaked and no prey of group 20, so no Xannor group finds the ship tonight.
    DataFile f = OpenDataFile();
    f.SetNumber(2, player_field::kCloak, -5);
    f.SetNumber(2, player_field::kScore, 0);
  }
  const RawUniverse before("ktdata.dat");
  ASSERT_EQ("Nova Star", before.Text(2, static_cast<int>(before.Number(2, player_field::kNameLength))));

  PtyProcess maint({KTMAINT_PATH}, dir.path().string());
  ASSERT_TRUE(maint.Expect("Daily Maintenance Completed OK", 60000));
  ASSERT_EQ(0, maint.Wait(20000));

  const RawUniverse after("ktdata.dat");
  ASSERT_EQ(before.Records(), after.Records());
  EXPECT_EQ(before.bytes.size(), after.bytes.size());
  EXPECT_EQ("Nova Star", after.Text(2, static_cast<int>(after.Number(2, player_field::kNameLength))));
  EXPECT_EQ(-4, after.Number(2, player_field::kCloak));
  for (int offset : {player_field::kCredits, player_field::kHolds, player_field::kSector, player_field::kTurnsLeft,
                     player_field::kShields, player_field::kKilledBy})
    EXPECT_EQ(before.Number(2, offset), after.Number(2, offset)) << "offset " << offset;
  // The game's records the run has no business with keep every byte: the warps.
  const int last_player = static_cast<int>(after.Number(1, config_field::kLastPlayerRec));
  for (int s = 1; s <= 1000; ++s)
    for (int slot = 1; slot <= 6; ++slot)
      ASSERT_EQ(before.Number(last_player + s, sector_field::WarpSlot(slot)),
                after.Number(last_player + s, sector_field::WarpSlot(slot)));
  EXPECT_EQ(after.Number(1, config_field::kLastMaintenanceDay) - before.Number(1, config_field::kLastMaintenanceDay), 1);

  PtyProcess again({KT_BINARY, "DORINFO1.DEF"}, dir.path().string());
  ASSERT_TRUE(again.Expect("Welcome Ann!", 20000));
  ASSERT_TRUE(again.Expect("You have been on today.", 20000));
  Quit(again);
}

}  // namespace
}  // namespace kt::testing
