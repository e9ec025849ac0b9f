#pragma once
// The fixed layout of a game's ktdata.dat, checked by every program but the
// initialisation programs before it reads or writes anything: record 1's
// bounds must name at least one player record, 1000 sectors, 300 ports and
// 75 planets, its start year must be a two-digit year, and the file must
// hold exactly those records. A file that does
// not fit is damaged and is refused with one line, never used or repaired.

#include <optional>
#include <string>

#include "gamedata/data_file.h"

namespace kt {

constexpr int kLayoutSectors = 1000;
constexpr int kLayoutPorts = 300;
constexpr int kLayoutPlanets = 75;
constexpr int kLastStartYear = 99;

// nullopt when the open file fits; else what is wrong, as one line
// ("ktdata.dat is damaged: ...").
std::optional<std::string> CheckDataFile(const DataFile& file);

}  // namespace kt
