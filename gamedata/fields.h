#pragma once
// Byte offsets of every field of every record kind. Game code names fields
// only through these constants; number fields sit at NumberOffset(1..23).

#include "gamedata/record.h"

namespace kt {

// Record 1: the sysop's settings and the record bounds.
namespace config_field {
constexpr int kScoreboardPath = 0;
constexpr int kScoreboardPathLength = NumberOffset(1);  // 41
constexpr int kStartYear = NumberOffset(2);             // 45
constexpr int kTurnsPerDay = NumberOffset(3);           // 49
constexpr int kLastPlayerRec = NumberOffset(4);         // 53
constexpr int kLastSectorRec = NumberOffset(5);         // 57
constexpr int kLastPortRec = NumberOffset(6);           // 61
constexpr int kStartFighters = NumberOffset(7);         // 65
constexpr int kStartCredits = NumberOffset(8);          // 69
constexpr int kStartHolds = NumberOffset(9);            // 73
constexpr int kDeleteAfterDays = NumberOffset(10);      // 77
constexpr int kLastMaintenanceDay = NumberOffset(11);   // 81
constexpr int kLocalEcho = NumberOffset(12);            // 85
constexpr int kLastPlanetRec = NumberOffset(14);        // 93
constexpr int kLotteryPlays = NumberOffset(16);         // 101
constexpr int kGenesisPorts = NumberOffset(17);         // 105
constexpr int kXannorHQ = NumberOffset(20);             // 117
constexpr int kMaxHolds = NumberOffset(21);             // 121
constexpr int kFileStamp = NumberOffset(22);            // 125
static_assert(kXannorHQ == 117 && kFileStamp == 125);
}  // namespace config_field

// Player records 2 .. LastPlayerRec.
namespace player_field {
constexpr int kAlias = 0;
constexpr int kLastCallDay = NumberOffset(1);      // 41
constexpr int kKilledBy = NumberOffset(2);         // 45
constexpr int kTurnsLeft = NumberOffset(3);        // 49
constexpr int kShields = NumberOffset(4);          // 53
constexpr int kSector = NumberOffset(5);           // 57
constexpr int kFighters = NumberOffset(6);         // 61
constexpr int kHolds = NumberOffset(7);            // 65
// Cargo c (0 ore, 1 organics, 2 equipment): 69, 73, 77.
constexpr int Cargo(int c) { return NumberOffset(8 + c); }
constexpr int kCredits = NumberOffset(11);         // 81
constexpr int kNameLength = NumberOffset(12);      // 85
constexpr int kTeam = NumberOffset(13);            // 89
constexpr int kSensorRobots = NumberOffset(14);    // 93
constexpr int kMissiles = NumberOffset(15);        // 97
constexpr int kPreviousSector = NumberOffset(16);  // 101
constexpr int kLotteryPlays = NumberOffset(17);    // 105
constexpr int kScore = NumberOffset(18);           // 109
constexpr int kPortsOwned = NumberOffset(20);      // 117
constexpr int kGroundForces = NumberOffset(21);    // 121
constexpr int kCloak = NumberOffset(22);           // 125
constexpr int kMines = NumberOffset(23);           // 129
static_assert(kCredits == 81 && kMines == 129);
}  // namespace player_field

// Sector records LastPlayerRec + 1 .. LastSectorRec.
namespace sector_field {
constexpr int WarpSlot(int slot) { return NumberOffset(slot); }  // slots 1..6: 41..61
constexpr int kWarpSlots = 6;
constexpr int kPort = NumberOffset(7);           // 65
constexpr int kReservedXannorShield = NumberOffset(8);  // 69: above 0 spares the planet from the Xannor
constexpr int kFighters = NumberOffset(11);      // 81
constexpr int kFighterOwner = NumberOffset(12);  // 85
constexpr int kPlanet = NumberOffset(14);        // 93
// Sectors 1-20: sector of Xannor group 1-20; sector 21: last victor over the headquarters.
constexpr int kXannorGroup = NumberOffset(17);   // 105
constexpr int kXannorGroupCount = 20;
constexpr int kMines = NumberOffset(23);         // 129
static_assert(WarpSlot(6) == 61 && kPort == 65 && kXannorGroup == 105);
}  // namespace sector_field

// Team t (1..50) lives in the record of sector t, beside that sector's fields.
namespace team_field {
constexpr int kName = 0;
constexpr int kNameLength = NumberOffset(9);   // 73
constexpr int kCaptain = NumberOffset(10);     // 77
constexpr int kPassword = NumberOffset(19);    // 113: four bytes of text, not a number
constexpr int kPasswordSize = 4;
// Member slots 1..4: 109, 117, 121, 125 (the password sits between slots 1 and 2).
constexpr int MemberSlot(int slot) { return slot == 1 ? NumberOffset(18) : NumberOffset(18 + slot); }
constexpr int kMemberSlots = 4;
constexpr int kTeamCount = 50;
static_assert(MemberSlot(1) == 109 && MemberSlot(2) == 117 && MemberSlot(4) == 125);
}  // namespace team_field

// Port records LastSectorRec + 1 .. LastPortRec.
namespace port_field {
constexpr int kName = 0;
constexpr int kClass = NumberOffset(1);        // 41
constexpr int kRefreshDay = NumberOffset(2);   // 45
// Commodity c: 0 ore, 1 organics, 2 equipment.
constexpr int Units(int c) { return NumberOffset(3 + c); }        // 49, 53, 57
constexpr int Production(int c) { return NumberOffset(6 + c); }   // 61, 65, 69
constexpr int TradeStatus(int c) { return NumberOffset(9 + c); }  // 73, 77, 81
constexpr int kNameLength = NumberOffset(12);  // 85
constexpr int kTreasury = NumberOffset(13);    // 89
constexpr int kSector = NumberOffset(14);      // 93
constexpr int kOwner = NumberOffset(15);       // 97
constexpr int kRefreshMinute = NumberOffset(16);  // 101
static_assert(Units(0) == 49 && TradeStatus(2) == 81 && kRefreshMinute == 101);
}  // namespace port_field

// Planet records LastPortRec + 1 .. LastPlanetRec.
namespace planet_field {
constexpr int kName = 0;
constexpr int kUpdateDay = NumberOffset(1);                      // 41
constexpr int Production(int c) { return NumberOffset(2 + c); }  // 45, 49, 53
constexpr int Stock(int c) { return NumberOffset(5 + c); }       // 57, 61, 65
constexpr int kMissiles = NumberOffset(8);      // 69
constexpr int kOwner = NumberOffset(9);         // 73
constexpr int kGroundForces = NumberOffset(10); // 77
constexpr int kNameLength = NumberOffset(12);   // 85
constexpr int kUpdateMinute = NumberOffset(13); // 89
constexpr int kBank = NumberOffset(20);         // 117
constexpr int kMines = NumberOffset(22);        // 125
constexpr int kFighters = NumberOffset(23);     // 129
static_assert(Stock(0) == 57 && kMissiles == 69 && kBank == 117 && kFighters == 129);
}  // namespace planet_field

// Commodities in the order of every port and planet field.
enum Commodity { kOre = 0, kOrganics = 1, kEquipment = 2 };

}  // namespace kt
