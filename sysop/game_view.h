#pragma once
// What the sysop's listings share: names of owners and killers, the date of
// a day number, the callers' real names, where a planet is, and finding a
// player by record number or alias.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "gamedata/alias_file.h"
#include "gamedata/clock.h"
#include "gamedata/config.h"
#include "gamedata/record_source.h"

namespace kt {

// Stored text on the sysop's screen: control bytes (and the 8-bit ones a
// terminal may obey) become "?".
std::string Shown(std::string_view text);

// The alias of player record r, or "" when r is no record in use.
std::string AliasOf(const RecordSource& data, const ConfigRecord& config, double r);
// "alive", "killed by the Xannor", "killed by Nova Star (player 5)", ...
std::string KillerText(const RecordSource& data, const ConfigRecord& config, double killed_by);
// The same for a table column: "alive", "dead (Xannor)", "dead (player 5)", ...
std::string ShortState(double killed_by, int record);
// Who an owner code names: "nobody", "the Xannor", "the Mercenaries", "Nova Star (player 5)".
std::string OwnerText(const RecordSource& data, const ConfigRecord& config, double owner);

// The date of day number `day` counted from base year `base_year` (DayNumber's
// inverse); nullopt for a day before the base year's first.
std::optional<Date> DateOfDay(int base_year, double day);
// "mm-dd-yyyy (day N)", or "never" for day 0.
std::string DayText(int base_year, double day);

// The alias file's entries by alias (the last line of an alias wins, as at login).
std::map<std::string, AliasEntry> CallersByAlias();

// The sector that names planet n, 0 for none.
int PlanetSector(const RecordSource& data, const ConfigRecord& config, int n);
// Planets in use owned by player r.
int PlanetsOwned(const RecordSource& data, const ConfigRecord& config, int r);

// A player given as a record number or an alias (matched without regard to
// case or the blank after a one-word alias). nullopt with the reason in
// `error` when it names no record in use.
std::optional<int> FindPlayer(const RecordSource& data, const ConfigRecord& config, const std::string& which,
                              std::string& error);

// A whole number typed on the command line: digits only (a leading minus
// when `negative` is allowed); nullopt for anything else.
std::optional<long long> WholeArgument(const std::string& text, bool negative = false);

}  // namespace kt
