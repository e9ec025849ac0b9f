#include <gtest/gtest.h>

#include "gamedata/data_file.h"
#include "gamedata/fields.h"
#include "gamedata/records.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::ScopedTempDir;

Record Patterned() {  // every byte distinct, every number a valid normal value
  Record r;
  for (int i = 0; i < kRecordSize; ++i) r.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return r;
}

TEST(Record, TextIsBlankPaddedCutAndReadByLength) {
  Record r;
  SetText(r, std::string(45, 'x'));
  EXPECT_EQ(std::string(41, 'x'), GetText(r, 41));
  EXPECT_EQ(std::string(41, 'x'), GetText(r, 99));
  EXPECT_EQ(0, r.bytes[41]);  // the number after the field is untouched
  SetText(r, "abc");
  EXPECT_EQ("abc" + std::string(38, ' '), GetText(r, 41));
  EXPECT_EQ("abc", GetText(r, 3));
  EXPECT_EQ("", GetText(r, 0));
  EXPECT_EQ("", GetText(r, -4));
  EXPECT_EQ("ab", GetText(r, 2.5));  // lengths round half to even
}

TEST(Record, ChangingOneFieldChangesOnlyItsBytes) {
  Record r = Patterned();
  Record before = r;
  SetNumber(r, player_field::kCredits, 12345);
  for (int i = 0; i < kRecordSize; ++i) {
    if (i >= 81 && i < 85) continue;
    EXPECT_EQ(before.bytes[i], r.bytes[i]) << "byte " << i;
  }
  EXPECT_EQ(12345, GetNumber(r, player_field::kCredits));
}

// Whole numbers in every number slot, a 41-character text and patterned
// reserved bytes: a decode/encode cycle of any kind must give the same bytes.
Record FullRecord() {
  Record r;
  SetText(r, std::string(41, 'N'));
  for (int i = 1; i <= kNumberCount; ++i) SetNumber(r, NumberOffset(i), i * 3 - 20);
  SetNumber(r, NumberOffset(12), 41);  // the text length of players, ports and planets
  SetNumber(r, NumberOffset(9), 41);   // the team name length
  for (int i = 133; i < kRecordSize; ++i) r.bytes[i] = static_cast<uint8_t>(0xA0 + i);
  return r;
}

TEST(Record, DecodeEncodeOfEveryKindKeepsAllBytes) {
  const Record original = FullRecord();
  auto cycle = [&](auto decode, auto encode) {
    Record r = original;
    encode(decode(r), r);
    return r;
  };
  EXPECT_EQ(original, cycle(DecodePlayer, EncodePlayer));
  EXPECT_EQ(original, cycle(DecodeSector, EncodeSector));
  EXPECT_EQ(original, cycle(DecodeTeam, EncodeTeam));
  EXPECT_EQ(original, cycle(DecodePort, EncodePort));
  EXPECT_EQ(original, cycle(DecodePlanet, EncodePlanet));
}

TEST(Record, TeamOverlaySharesTheSectorRecord) {
  Record r;
  SectorRecord s;
  s.Warps = {2, 3, 4, 0, 0, 900};
  s.Fighters = 50;
  s.FighterOwner = 7;
  s.Mines = 3;
  EncodeSector(s, r);
  TeamRecord t;
  t.Name = "Star Hawks";
  t.NameLength = 10;
  t.Captain = 7;
  t.Members = {7, 9, 0, 12};
  t.Password = "Zq9!";
  EncodeTeam(t, r);

  EXPECT_EQ("Zq9!", GetRawBytes(r, 113, 4));  // the password is text, not a number
  SectorRecord s2 = DecodeSector(r);
  EXPECT_EQ(s.Warps, s2.Warps);
  EXPECT_EQ(50, s2.Fighters);
  EXPECT_EQ(3, s2.Mines);
  TeamRecord t2 = DecodeTeam(r);
  EXPECT_EQ("Star Hawks", t2.Name);
  EXPECT_EQ(t.Members, t2.Members);
  EXPECT_EQ("Zq9!", t2.Password);
  EXPECT_FALSE(t2.IsFree());
  EXPECT_EQ(12, GetNumber(r, 125));  // member slot 4
}

TEST(DataFile, ReadsPastTheEndAsZeroRecords) {
  ScopedTempDir dir;
  DataFile f = OpenDataFile();
  EXPECT_EQ(0, f.RecordCount());
  Record config;
  SetNumber(config, config_field::kTurnsPerDay, 500);
  f.WriteRecord(1, config);
  EXPECT_EQ(1, f.RecordCount());
  Record second = f.ReadRecord(2);
  EXPECT_EQ(Record{}, second);
  EXPECT_EQ("", GetText(second, GetNumber(second, player_field::kNameLength)));
  EXPECT_EQ(500, f.GetNumber(1, config_field::kTurnsPerDay));
}

TEST(DataFile, RewriteKeepsReservedBytesAndOtherFields) {
  ScopedTempDir dir;
  DataFile f = OpenDataFile();
  Record r = Patterned();
  f.WriteRecord(1, r);
  f.WriteRecord(2, r);
  f.SetNumber(2, player_field::kTurnsLeft, 77);
  Record back = f.ReadRecord(2);
  for (int i = 0; i < kRecordSize; ++i)
    if (i < 49 || i >= 53) {
      EXPECT_EQ(r.bytes[i], back.bytes[i]) << i;
    }
  EXPECT_EQ(f.ReadRecord(1), r);
  std::string raw = dir.Slurp(kDataFileName);
  ASSERT_EQ(2u * kRecordSize, raw.size());
  EXPECT_EQ(static_cast<char>(r.bytes[133]), raw[kRecordSize + 133]);
}

TEST(DataFile, PartialLastRecordIsNotCountedAndAGameFileNeverGrows) {
  ScopedTempDir dir;
  // A damaged file: one whole record and 50 bytes of a second.
  dir.Write(kDataFileName, std::string(kRecordSize, '\x01') + std::string(50, '\x02'));
  DataFile f = OpenDataFile();
  EXPECT_EQ(1, f.RecordCount());
  Record partial = f.ReadRecord(2);
  EXPECT_EQ(0x02, partial.bytes[49]);
  EXPECT_EQ(0x00, partial.bytes[50]);
  // Only the initialisation programs, which start from an empty file, make records.
  EXPECT_THROW(f.WriteRecord(2, Record{}), std::out_of_range);
  EXPECT_THROW(f.WriteRecord(1000, Record{}), std::out_of_range);
  EXPECT_EQ(kRecordSize + 50u, dir.Slurp(kDataFileName).size());
  f.Truncate();
  f.WriteRecord(1, Record{});
  f.WriteRecord(2, Record{});
  EXPECT_EQ(2, f.RecordCount());
}

TEST(DataFile, RefusesToStoreHugeValues) {
  ScopedTempDir dir;
  DataFile f = OpenDataFile();
  f.WriteRecord(1, Record{});
  EXPECT_THROW(f.SetNumber(1, config_field::kStartCredits, 1e39), std::range_error);
  EXPECT_EQ(Record{}, f.ReadRecord(1));  // nothing was written
}

}  // namespace
}  // namespace kt
