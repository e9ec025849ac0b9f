#pragma once
// Every number field of a player record with its name on the sysop's command
// line, its meaning and the values it may hold. One table for the check of
// stored values, the sysop's `player` listing and `set`.

#include <optional>
#include <string>
#include <vector>

#include "gamedata/config.h"

namespace kt {

// The values a field may hold.
enum class FieldRange {
  kCount,        // a whole number from 0 up to kAbsurdCount
  kHolds,        // cargo holds: a whole number from 0 up to the setting's maximum
  kAmount,       // credits and the like: 0 up to kAbsurdAmount, fractions allowed
  kDay,          // a day number, 0 to kLastDay
  kSector,       // 0 (nowhere) or a sector of the universe
  kKiller,       // 0 alive, -1 Xannor, -2 Mercenaries, -98 a deleted player, or a player record
  kTeam,         // 0 or a team number 1 to 50
  kPortCount,    // 0 to the number of ports
  kNameLength,   // 0 (free) to 40
  kCloak,        // below 0 days of cloak energy left; whole, -kLastDay to kLastDay
  kScore,        // whatever the scoreboard wrote: 0 up to kAbsurdAmount
};

// Counts beyond these come from damage, not from play.
constexpr double kAbsurdCount = 1e12;
// The largest count a sysop may type: a record keeps every whole number up
// to it exactly (its numbers are singles, 24 bits of mantissa).
constexpr double kExactCount = 16777216;
constexpr double kAbsurdAmount = 1e15;
constexpr double kLastDay = 100000;

struct PlayerField {
  const char* Name;     // on the command line: "fighters", "killed-by"
  int Offset;           // gamedata/fields.h
  const char* Meaning;  // one line
  FieldRange Range;
  bool Settable;        // the name length frees a record: only `delete` changes it
};

const std::vector<PlayerField>& PlayerFields();
const PlayerField* FindPlayerField(const std::string& name);

// nullopt when `value` is one the field may hold in this universe; else why
// not, with the range ("is below 0 (a whole number 0 to 1000)", "names no
// sector (0 to 1000)"). The consistency check asks it of stored values; KTSYSOP
// set of `typed` ones, where a count must also be a whole number up to
// kExactCount and any value one a record keeps exactly.
std::optional<std::string> FieldValueFault(FieldRange range, double value, const ConfigRecord& config,
                                           bool typed = false);

// A stored number as the sysop reads it: whole values in full, others in the
// shortest text that reads back as the same single.
std::string ValueText(double value);

}  // namespace kt
