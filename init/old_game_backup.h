#pragma once
// Before KT-INIT (or KTREINIT run by hand) builds a new universe over a
// game: what will be lost, and a copy of the old game's files in a dated
// folder inside the game folder.

#include <optional>
#include <string>
#include <vector>

#include "gamedata/clock.h"

namespace kt {

// What the game in the current directory holds; nullopt when its data file
// cannot be read as a game.
struct OldGameSize {
  int Players = 0;  // player records in use, dead or alive
  int Planets = 0;  // planets that exist
};
std::optional<OldGameSize> MeasureOldGame();

// What the sysop is told before he answers: the players and planets the
// game holds, and where its files will be copied.
std::vector<std::string> WhatWillBeLostLines();

// "backup-20261213-143005" for that moment.
std::string BackupFolderName(const Date& date, double seconds_since_midnight);

// Copies the game's files (data, aliases, newspaper, radio) into a new
// folder named by BackupFolderName inside the current directory ("-2",
// "-3", ... appended when that name is taken). The folder and the copies
// are created exclusively, no link followed (a link in the game folder is
// refused, never copied); the copies are flushed to disk. Returns the
// folder's name. Throws std::system_error when any of it fails.
std::string BackUpOldGame(const Date& date, double seconds_since_midnight);

// What the sysop is told once the copy is made into `folder`.
std::string BackedUpLine(const std::string& folder);

}  // namespace kt
