/*
 * Turns stored values into the text the sysop's listings print, and finds players and planets in
 * the records. Owner and killer codes map 0 and a few fixed codes to words and anything else to a
 * player's alias through AliasOf, which accepts only whole record numbers from 2 to the last
 * player record. Day numbers become calendar dates by counting whole years, then months, from the
 * two-digit base year. Aliases pass through Shown before printing, and command-line arguments
 * through WholeArgument and FindPlayer.
 */
#include "sysop/game_view.h"

#include <cctype>
#include <cmath>

#include "gamedata/fields.h"
#include "gamedata/records.h"
#include "gamedata/text.h"
#include "sysop/player_fields.h"

namespace kt {

std::string Shown(std::string_view text) {
  std::string out;
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Bytes 128 to 159 are the C1 control range; bytes from 160 on pass unchanged.
    out += (c < 32 || c == 127 || (c >= 128 && c < 160)) ? '?' : ch;
  }
  return out;
}

std::string AliasOf(const RecordSource& data, const ConfigRecord& config, double r) {
  // Example: 3.5, 1 or a value past the last player record gives an empty alias, and a NaN fails
  // every comparison and does too.
  if (!(r >= 2 && r <= config.LastPlayerRecord() && r == std::floor(r))) return "";
  PlayerRecord p = DecodePlayer(data.ReadRecord(static_cast<int>(r)));
  return p.IsFree() ? "" : p.Alias;
}

namespace {

std::string Named(const RecordSource& data, const ConfigRecord& config, double r) {
  const std::string alias = AliasOf(data, config, r);
  // A free or out-of-range record is still named by its number, so the listing never shows an
  // empty name.
  if (alias.empty()) return "player record " + ValueText(r) + " (free or no record)";
  return Shown(alias) + " (player " + ValueText(r) + ")";
}

}  // namespace

std::string KillerText(const RecordSource& data, const ConfigRecord& config, double k) {
  if (k == 0) return "alive";
  if (k == -1) return "killed by the Xannor";
  if (k == -2) return "killed by the Mercenaries";
  if (k == -98) return "killed by a deleted player";
  return "killed by " + Named(data, config, k);
}

std::string ShortState(double k, int record) {
  if (k == 0) return "alive";
  if (k == -1) return "dead (Xannor)";
  if (k == -2) return "dead (Mercenaries)";
  if (k == -98) return "dead (deleted player)";
  // A killer code equal to the player's own record means he killed himself.
  if (k == record) return "dead (himself)";
  return "dead (player " + ValueText(k) + ")";
}

std::string OwnerText(const RecordSource& data, const ConfigRecord& config, double owner) {
  if (owner == 0) return "nobody";
  if (owner == -1) return "the Xannor";
  if (owner == -2) return "the Mercenaries";
  return Named(data, config, owner);
}

std::optional<Date> DateOfDay(int base_year, double stored) {
  if (!(stored >= 1 && stored <= kLastDay)) return std::nullopt;
  int day = static_cast<int>(stored);
  // The two-digit base year: from 70 on the last century, else this one.
  int year = base_year + (base_year >= 70 ? 1900 : 2000);
  auto leap = [](int y) { return y % 4 == 0; };  // DayNumber's rule: every fourth year
  while (day > (leap(year) ? 366 : 365)) day -= leap(year) ? 366 : 365, ++year;
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 1;
  // Example: day 60 of a leap year is 29 after January, which February's 29 days hold, giving
  // February 29.
  for (int m = 0; m < 12; ++m) {
    const int days = kMonthDays[m] + (m == 1 && leap(year) ? 1 : 0);
    if (day <= days) break;
    day -= days;
    ++month;
  }
  return Date{year, month, day};
}

std::string DayText(int base_year, double day) {
  if (day == 0) return "never";
  std::optional<Date> d = DateOfDay(base_year, day);
  if (!d) return "day " + ValueText(day);
  return DateText(*d);
}

std::map<std::string, AliasEntry> CallersByAlias() {
  std::map<std::string, AliasEntry> callers;
  // Later entries with the same alias overwrite earlier ones.
  for (const AliasEntry& e : ReadAliases()) callers[e.Alias()] = e;
  return callers;
}

int PlanetSector(const RecordSource& data, const ConfigRecord& config, int n) {
  // Every sector is scanned and the first one naming the planet wins; 0 when none does.
  for (int s = 1; s <= config.Sectors(); ++s)
    if (GetNumber(data.ReadRecord(config.SectorRecord(s)), sector_field::kPlanet) == n) return s;
  return 0;
}

int PlanetsOwned(const RecordSource& data, const ConfigRecord& config, int r) {
  int owned = 0;
  for (int n = 1; n <= config.Planets(); ++n) {
    PlanetRecord p = DecodePlanet(data.ReadRecord(config.PlanetRecord(n)));
    if (!p.IsFree() && p.Owner == r) ++owned;
  }
  return owned;
}

std::optional<long long> WholeArgument(const std::string& text, bool negative) {
  size_t at = negative && !text.empty() && text[0] == '-' ? 1 : 0;
  // At most 12 digits keeps stoll in range; example: "-42" gives -42 with negative allowed and
  // nullopt without, and "" or "-" gives nullopt.
  if (text.size() == at || text.size() - at > 12) return std::nullopt;
  for (size_t i = at; i < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  return std::stoll(text);
}

std::optional<int> FindPlayer(const RecordSource& data, const ConfigRecord& config, const std::string& which,
                              std::string& error) {
  const int last = config.LastPlayerRecord();
  // Up to 12 digits are taken as a record number, never as an alias, so an alias made only of
  // digits is found only by its record.
  if (std::optional<long long> n = WholeArgument(which)) {
    if (*n < 2 || *n > last) {
      error = "player record " + which + " is outside 2 to " + std::to_string(last);
      return std::nullopt;
    }
    if (DecodePlayer(data.ReadRecord(static_cast<int>(*n))).IsFree()) {
      error = "player record " + which + " is free";
      return std::nullopt;
    }
    return static_cast<int>(*n);
  }
  auto key = [](std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return UpperCased(text);
  };
  for (int r = 2; r <= last; ++r) {
    PlayerRecord p = DecodePlayer(data.ReadRecord(r));
    if (!p.IsFree() && key(p.Alias) == key(which)) return r;
  }
  error = "no player has the alias \"" + Shown(which) + "\"";
  return std::nullopt;
}

}  // namespace kt
