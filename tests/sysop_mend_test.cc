// KTSYSOP mend: what it fixes the check then finds clean, and every byte it
// did not report stays as it was.

#include <gtest/gtest.h>

#include <stdexcept>

#include "gamedata/file_set.h"
#include "gamedata/text_file.h"
#include "gamedata/write_hook.h"
#include "tests/sysop_fixture.h"

namespace kt {
namespace {

using testing::SysopGameTest;
using testing::SysopRun;

// Every test starts with players in records 2, 3 and 4, in sectors 10, 11 and 12.
class SysopMendTest : public SysopGameTest {
 protected:
  void SetUp() override {
    SysopGameTest::SetUp();
    AddPlayer(2, "Nova Star", "Ann", "Lee", 10);
    AddPlayer(3, "Rex Ray", "Bob", "Ray", 11);
    AddPlayer(4, "Cass Dune", "Cat", "Doe", 12);
  }

  // Faults whose right value is certain, one of each kind.
  void PlantMendableFaults() {
    // Giving port 7 makes player 2's true count 1; the count is then overwritten with 3, so mend
    // has to recount it.
    GivePort(7, 2);
    SetField(2, player_field::kPortsOwned, 3);  // owns 1
    // Team 5 lists players 2 and 3, but only player 2's team field is set to 5; slot 2 therefore
    // names a player whose team is 0.
    TeamRecord team = Team(5);
    team.Name = "Stars";
    team.NameLength = 5;
    team.Captain = 2;
    team.Members = {2, 3, 0, 0};  // Rex never joined
    PutTeam(5, team);
    SetField(2, player_field::kTeam, 5);
    // QuietSector walks up from 300 to the first sector with no port, planet or fighters that is
    // not the Xannor's. The fighters there belong to player 4, who is then marked dead while his
    // sector stays 12.
    fighter_sector_ = QuietSector(300);
    SetField(config().SectorRecord(fighter_sector_), sector_field::kFighters, 40);
    SetField(config().SectorRecord(fighter_sector_), sector_field::kFighterOwner, 4);
    SetField(4, player_field::kKilledBy, -1);  // left in sector 12 by a lost write
    // A search from 400 keeps this sector apart from the one above. Record 9 holds no player,
    // since AddPlayer fills only records 2, 3, 4 and later 7.
    free_sector_ = QuietSector(400);
    SetField(config().SectorRecord(free_sector_), sector_field::kFighters, 12);
    SetField(config().SectorRecord(free_sector_), sector_field::kFighterOwner, 9);  // record 9 is free
    // Record 7 was freed by a deletion that never reached the alias file.
    AddPlayer(7, "Old Ghost", "Olga", "Grey");
    SetField(7, player_field::kNameLength, 0);
    // Text is appended with no line end after it, which gives the ktmesg.dat fault.
    dir_->Write("ktmesg.dat", dir_->Slurp("ktmesg.dat") + "cut short");
  }

  // The numbers of the records whose bytes differ between two files.
  static std::vector<int> ChangedRecords(const std::string& before, const std::string& after) {
    // Steps through both files one record at a time up to the longer length. substr stops short at
    // the end of a file, so a difference in size also shows up as a changed record. Numbers are
    // 1-based: offset 0 is record 1 and offset kRecordSize is record 2.
    std::vector<int> changed;
    for (size_t at = 0; at < std::max(before.size(), after.size()); at += kRecordSize)
      if (before.substr(at, kRecordSize) != after.substr(at, kRecordSize))
        changed.push_back(static_cast<int>(at / kRecordSize) + 1);
    return changed;
  }
  // The byte offsets within record n where two files differ.
  static std::vector<int> ChangedBytes(const std::string& before, const std::string& after, int n) {
    std::vector<int> changed;
    // Record n starts at (n-1)*kRecordSize. Both files must hold record n in full, since the bytes
    // are read without a bounds check.
    const size_t base = static_cast<size_t>(n - 1) * kRecordSize;
    for (size_t i = 0; i < kRecordSize; ++i)
      if (before[base + i] != after[base + i]) changed.push_back(static_cast<int>(i));
    return changed;
  }

  int fighter_sector_ = 0;
  int free_sector_ = 0;
};

TEST_F(SysopMendTest, MendShowsEachChangeMakesItAndTouchesNothingElse) {
  PlantMendableFaults();
  // The planted faults must first make check fail, so that the clean check after mend proves they
  // were fixed.
  ASSERT_EQ(1, Sysop({"check"}).status);
  const std::string data_before = dir_->Slurp("ktdata.dat");
  const std::string names_before = dir_->Slurp("ktname.dat");
  const std::string news_before = dir_->Slurp("ktmesg.dat");

  SysopRun run = Sysop({"mend", "--yes"});
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::string s = std::to_string(fighter_sector_);
  // One report line per change, seven in all, matching the count in the prompt of the next test,
  // then the closing verdict.
  for (const std::string& change :
       {"sector " + s + ": 40 fighters of dead player 4 go to the Mercenaries, as a death does",
        "sector " + std::to_string(free_sector_) + ": 12 fighters of free player record 9 are removed, as a deletion does",
        std::string("team 5: slot 2 (3) names player 3, whose team is 0: cleared"),
        std::string("player 2: ports owned 3 recounted to 1"),
        std::string("player 4: dead in sector 12: moved to sector 0, as a death does"),
        std::string("ktname.dat: the line of \"Old Ghost\", whose record is free, is dropped"),
        std::string("ktmesg.dat: a line end is added after the last line"), std::string("No faults left.")})
    EXPECT_TRUE(Has(run.out, change)) << change << "\n" << run.out;
  EXPECT_EQ(0, Sysop({"check"}).status) << Sysop({"check"}).out;

  const std::string data_after = dir_->Slurp("ktdata.dat");
  // Team records are found through SectorRecord, the same mapping the fixture's Team and PutTeam
  // use.
  const int player = 2, team = config().SectorRecord(5), sector = config().SectorRecord(fighter_sector_),
            free_sector = config().SectorRecord(free_sector_);
  // Record 7 is not among the changes because its fault is mended in ktname.dat alone; player 3's
  // record is not either, since the team slot is cleared in the team record.
  EXPECT_EQ((std::vector<int>{player, 4, team, sector, free_sector}), ChangedRecords(data_before, data_after));
  // Each changed byte has to fall inside the one 4-byte field that the reported change names.
  auto within = [&](int n, int offset) {
    for (int b : ChangedBytes(data_before, data_after, n))
      EXPECT_TRUE(b >= offset && b < offset + 4) << "record " << n << " byte " << b;
  };
  within(player, player_field::kPortsOwned);
  within(4, player_field::kSector);
  within(team, team_field::MemberSlot(2));
  within(sector, sector_field::kFighterOwner);
  // The sector of the free record is the one record where two fields change: the fighter count
  // goes to 0 and the owner is cleared.
  for (int b : ChangedBytes(data_before, data_after, free_sector))
    EXPECT_TRUE((b >= sector_field::kFighters && b < sector_field::kFighters + 4) ||
                (b >= sector_field::kFighterOwner && b < sector_field::kFighterOwner + 4))
        << "byte " << b;
  EXPECT_EQ(0, Sector(free_sector_).Fighters);
  // The dead player's 40 fighters keep their count and go to owner -2, the Mercenaries named in
  // the report line.
  EXPECT_EQ(-2, Sector(fighter_sector_).FighterOwner);
  EXPECT_EQ(40, Sector(fighter_sector_).Fighters);

  std::string names_expected = names_before;
  // The expected ktname.dat is the old file with just the Old Ghost line removed, CRLF included.
  names_expected.erase(names_expected.find("Olga,Grey,Old,Ghost\r\n"), std::string("Olga,Grey,Old,Ghost\r\n").size());
  EXPECT_EQ(names_expected, dir_->Slurp("ktname.dat"));
  // Mend adds the line end as CRLF after the "cut short" text.
  EXPECT_EQ(news_before + "\r\n", dir_->Slurp("ktmesg.dat"));
}

TEST_F(SysopMendTest, AnsweringNoChangesNothing) {
  PlantMendableFaults();
  const std::string data_before = dir_->Slurp("ktdata.dat");
  const std::string names_before = dir_->Slurp("ktname.dat");
  // Answering "n" on standard input leaves status 1, and both files stay byte for byte as they
  // were.
  SysopRun run = Sysop({"mend"}, "n\n");
  EXPECT_EQ(1, run.status);
  EXPECT_TRUE(Has(run.out, "Make these 7 changes (y/N)? ")) << run.out;
  EXPECT_TRUE(Has(run.out, "Nothing was changed.")) << run.out;
  EXPECT_EQ(data_before, dir_->Slurp("ktdata.dat"));
  EXPECT_EQ(names_before, dir_->Slurp("ktname.dat"));
}

// Faults with several possible fixes: even with --yes, mend exits 1, lists them under their
// heading and leaves ktdata.dat unchanged.
TEST_F(SysopMendTest, WhatHasNoCertainFixIsListedAndLeft) {
  SetField(4, player_field::kTeam, 9);  // alive, in no slot of team 9: join it or leave it?
  const int s = QuietSector(500);
  SetField(config().SectorRecord(s), sector_field::kPlanet, 10);  // a free planet: freed wrongly or named wrongly?
  const std::string data_before = dir_->Slurp("ktdata.dat");
  SysopRun run = Sysop({"mend", "--yes"});
  EXPECT_EQ(1, run.status);
  EXPECT_TRUE(Has(run.out, "Nothing to mend with certainty.")) << run.out;
  EXPECT_TRUE(Has(run.out, "Left as they are (no certain fix):")) << run.out;
  EXPECT_TRUE(Has(run.out, "  player 4 has team 9 but no slot there")) << run.out;
  EXPECT_TRUE(Has(run.out, "  sector " + std::to_string(s) + " names free planet 10")) << run.out;
  EXPECT_EQ(data_before, dir_->Slurp("ktdata.dat"));
}

TEST_F(SysopMendTest, AJournalLeftBehindIsSettledOrDropped) {
  int writes = 0;
  // The hook throws on the second write, after the journal; Commit fails and leaves the
  // transaction's two records in ktdata.jnl.
  SetBeforeWriteHook([&] {
    if (++writes == 2) throw std::runtime_error("killed after the journal");
  });
  {
    RecordTransaction trade(file_);
    SetField(2, player_field::kCredits, 777);
    SetField(config().PortRecord(3), port_field::kTreasury, 55);
    EXPECT_THROW(trade.Commit(), std::runtime_error);
  }
  // The hook is cleared before KTSYSOP runs, so mend's own writes go through.
  SetBeforeWriteHook({});
  file_.Close();
  SysopRun finished = Sysop({"mend", "--yes"});
  EXPECT_EQ(0, finished.status) << finished.out;
  EXPECT_TRUE(Has(finished.out, "ktdata.jnl: the finished action of 2 records is settled into ktdata.dat")) << finished.out;
  // The fixture's handle is reopened to read what mend settled: both the credits and the port
  // treasury carry the journal's values.
  Reopen();
  EXPECT_EQ(777, Player(2).Credits);
  EXPECT_EQ(55, Port(3).Treasury);

  file_.Close();
  // A journal that cannot be completed; its 9 bytes are the length of "KTJ1 torn" and appear in
  // the report. Mend leaves ktdata.dat unchanged and ktdata.jnl empty but still present.
  dir_->Write("ktdata.jnl", "KTJ1 torn");
  const std::string data_before = dir_->Slurp("ktdata.dat");
  SysopRun torn = Sysop({"mend", "--yes"});
  EXPECT_EQ(0, torn.status) << torn.out;
  EXPECT_TRUE(Has(torn.out, "ktdata.jnl: the unfinished action (9 bytes) is dropped")) << torn.out;
  EXPECT_EQ(data_before, dir_->Slurp("ktdata.dat"));
  EXPECT_EQ("", dir_->Slurp("ktdata.jnl"));
}

TEST_F(SysopMendTest, AFileSetLeftHalfInPlaceIsPutInPlaceAndNewFilesOfNoSetRemoved) {
  file_.Close();
  const std::string news = dir_->Slurp("ktmesg.dat") + "fresh news\r\n";
  {
    FileSet set;
    set.Write("ktmesg.dat", news);
    int writes = 0;
    // The third write throws after the set's manifest is down, so Commit raises CommittedSetError
    // with the new ktmesg.dat committed but not put in place.
    SetBeforeWriteHook([&] {
      if (++writes == 3) throw std::runtime_error("killed after the manifest");
    });
    EXPECT_THROW(set.Commit(), CommittedSetError);
    SetBeforeWriteHook({});
  }
  SysopRun check = Sysop({"check"});
  EXPECT_EQ(1, check.status);
  EXPECT_TRUE(Has(check.out, "ktfiles.jnl holds a set of files a killed program committed but did not put in place"))
      << check.out;
  SysopRun settled = Sysop({"mend", "--yes"});
  EXPECT_EQ(0, settled.status) << settled.out;
  EXPECT_TRUE(Has(settled.out, "  ktfiles.jnl: the set of files a killed program committed is put in place\n"))
      << settled.out;
  // Mend puts the committed news in place and removes ktfiles.jnl.
  EXPECT_EQ(news, dir_->Slurp("ktmesg.dat"));
  EXPECT_FALSE(dir_->Exists("ktfiles.jnl"));

  // A .new file with no journal naming it is treated as a set never committed: mend removes it and
  // leaves ktname.dat as it was.
  dir_->Write("ktname.dat.new", "Half,A,Set,Of\r\n");
  const std::string names = dir_->Slurp("ktname.dat");
  SysopRun dropped = Sysop({"mend", "--yes"});
  EXPECT_EQ(0, dropped.status) << dropped.out;
  EXPECT_TRUE(Has(dropped.out, "  ktname.dat.new: the new file of a set never committed is removed\n")) << dropped.out;
  EXPECT_FALSE(dir_->Exists("ktname.dat.new"));
  EXPECT_EQ(names, dir_->Slurp("ktname.dat"));
}

TEST_F(SysopMendTest, ACutDataFileIsNotMended) {
  PlantMendableFaults();
  file_.Close();
  // The data file is cut to a length that is not a whole file; mend must refuse with status 1 and
  // write nothing, so the cut bytes stay as they are.
  const std::string cut = dir_->Slurp("ktdata.dat").substr(0, 1000 * 137 + 20);
  dir_->Write("ktdata.dat", cut);
  SysopRun run = Sysop({"mend", "--yes"});
  EXPECT_EQ(1, run.status);
  EXPECT_TRUE(Has(run.err, "ktdata.dat is not whole")) << run.err;
  EXPECT_EQ(cut, dir_->Slurp("ktdata.dat"));
}

}  // namespace
}  // namespace kt
