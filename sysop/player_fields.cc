/*
 * Holds the one table of a player record's number fields, each with its command-line name, record
 * offset, meaning, range and whether `set` may change it, plus the checks and text built on it.
 * FindPlayerField looks a name up in that table. FieldValueFault judges a value against a
 * FieldRange, using the universe's settings for the ranges that depend on them. ValueText renders
 * the numbers in its messages and in the sysop's listings. The table's order is the order in which
 * listings and the JSON export show the fields.
 */
#include "sysop/player_fields.h"

#include <cmath>
#include <charconv>
#include <cstdio>

#include "gamedata/fields.h"
#include "gamedata/mbf.h"

namespace kt {

const std::vector<PlayerField>& PlayerFields() {
  using namespace player_field;
  using R = FieldRange;
  // Built once on the first call and never changed afterwards, so the returned reference and the
  // pointers FindPlayerField hands out stay valid. Only name-length is not settable.
  static const std::vector<PlayerField> fields = {
      {"last-call", kLastCallDay, "day number of the last call", R::kDay, true},
      {"killed-by", kKilledBy, "0 alive; -1 Xannor, -2 Mercenaries, -98 a deleted player, else the killer's record", R::kKiller, true},
      {"turns", kTurnsLeft, "turns left today", R::kCount, true},
      {"shields", kShields, "shield units", R::kCount, true},
      {"sector", kSector, "sector the ship is in (0 when dead)", R::kSector, true},
      {"fighters", kFighters, "fighters on board", R::kCount, true},
      {"holds", kHolds, "total cargo holds", R::kHolds, true},
      {"ore", Cargo(kOre), "units of ore in the holds", R::kCount, true},
      {"organics", Cargo(kOrganics), "units of organics in the holds", R::kCount, true},
      {"equipment", Cargo(kEquipment), "units of equipment in the holds", R::kCount, true},
      {"credits", kCredits, "credits", R::kAmount, true},
      {"name-length", kNameLength, "characters of the alias; 0 = free record", R::kNameLength, false},
      {"team", kTeam, "team number; 0 = none", R::kTeam, true},
      {"sensor-robots", kSensorRobots, "sensor robots on board", R::kCount, true},
      {"missiles", kMissiles, "cruise missiles on board", R::kCount, true},
      {"previous-sector", kPreviousSector, "sector the ship came from", R::kSector, true},
      {"lottery-plays", kLotteryPlays, "lottery plays used today", R::kCount, true},
      {"score", kScore, "score at the last scoreboard", R::kScore, true},
      {"ports-owned", kPortsOwned, "number of ports owned", R::kPortCount, true},
      {"ground-forces", kGroundForces, "ground forces on board", R::kCount, true},
      {"cloak", kCloak, "below 0: cloak on with that many days of energy left", R::kCloak, true},
      {"mines", kMines, "sector mines carried", R::kCount, true},
  };
  return fields;
}

const PlayerField* FindPlayerField(const std::string& name) {
  // Exact, case-sensitive match by a linear walk. An unknown name gives nullptr, which callers
  // must test.
  for (const PlayerField& f : PlayerFields())
    if (name == f.Name) return &f;
  return nullptr;
}

std::string ValueText(double v) {
  char text[64];
  // There are three cases. Whole values below 1e15 print all their digits with no point, so 5000
  // gives "5000". Other finite values within a single's range go through to_chars on a float, so
  // 0.1 gives "0.1". The rest, such as 1e300, infinities and NaN, fall to %g, so 1e300 gives
  // "1e+300".
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    std::snprintf(text, sizeof text, "%.0f", v);
  else if (std::isfinite(v) && std::fabs(v) < 3e38)
    // A stored value is a single: its shortest text that reads back the same.
    return std::string(text, std::to_chars(text, text + sizeof text, static_cast<float>(v)).ptr);
  else
    std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::optional<std::string> FieldValueFault(FieldRange range, double v, const ConfigRecord& config, bool typed) {
  // NaN and infinities are refused before any comparison, since every range test below would be
  // false for NaN.
  if (!std::isfinite(v)) return "is not a number";
  const bool whole = v == std::floor(v);
  // Tests lo and hi first, then wholeness, and each message carries the full range. For example,
  // kDay with -3 gives "is below 0 (a whole number 0 to 100000)".
  auto between = [&](double lo, double hi, bool must_be_whole) -> std::optional<std::string> {
    const std::string range = " (" + std::string(must_be_whole ? "a whole number " : "") + ValueText(lo) + " to " +
                              ValueText(hi) + ")";
    if (v < lo) return "is below " + ValueText(lo) + range;
    if (v > hi) return "is above " + ValueText(hi) + range;
    if (must_be_whole && !whole) return "is not a whole number" + range;
    return std::nullopt;
  };
  // A typed amount is stored as it was typed, or refused.
  auto exact = [&](double lo, double hi) -> std::optional<std::string> {
    if (std::optional<std::string> why = between(lo, hi, false)) return why;
    const double kept = AsStored(v);
    // A stored value (typed false) is never refused for precision; only a typed value that
    // AsStored changes is refused.
    if (!typed || kept == v) return std::nullopt;
    char digits[32];  // enough of them to show the difference
    std::snprintf(digits, sizeof digits, "%.9g", kept);
    return "cannot be stored exactly: a record would keep " + (kept == std::floor(kept) ? ValueText(kept) : digits) +
           " (" + ValueText(lo) + " to " +
           ValueText(hi) + "; every whole number up to " + ValueText(kExactCount) + " is kept exactly)";
  };
  switch (range) {
    // The game's own arithmetic in singles leaves counts a hair off whole
    // (5000.0005); a value typed by the sysop is a whole count a record
    // keeps exactly.
    case FieldRange::kCount: return typed ? between(0, kExactCount, true) : between(0, kAbsurdCount, false);
    // Holds are capped by the setting when it is positive, else by kAbsurdCount. Wholeness is
    // demanded only of typed values, so stored fractional holds pass.
    case FieldRange::kHolds: return between(0, config.MaxHolds > 0 ? config.MaxHolds : kAbsurdCount, typed);
    case FieldRange::kAmount: return exact(0, kAbsurdAmount);
    case FieldRange::kScore: return exact(0, kAbsurdAmount);
    case FieldRange::kDay: return between(0, kLastDay, true);
    case FieldRange::kCloak: return between(-kLastDay, kLastDay, true);
    case FieldRange::kNameLength: return between(0, kTextFieldSize - 1, true);
    case FieldRange::kPortCount: return between(0, config.Ports(), true);
    case FieldRange::kTeam:
      if (v < 0 || v > team_field::kTeamCount || !whole) return "names no team (0 to " + ValueText(team_field::kTeamCount) + ")";
      return std::nullopt;
    case FieldRange::kSector:
      if (v < 0 || v > config.Sectors() || !whole) return "names no sector (0 to " + ValueText(config.Sectors()) + ")";
      return std::nullopt;
    case FieldRange::kKiller:
      // Player records start at 2. With a LastPlayerRecord of 100, a killer of 1 or 101 is refused
      // and 57 is accepted.
      if (whole && (v == 0 || v == -1 || v == -2 || v == -98 || (v >= 2 && v <= config.LastPlayerRecord())))
        return std::nullopt;
      return "names no killer (0, -1, -2, -98 or a player record 2 to " + ValueText(config.LastPlayerRecord()) + ")";
  }
  // Reached only for a value outside the listed enumerators, which then passes.
  return std::nullopt;
}

}  // namespace kt
