/*
 * Tells the sysop what a new universe will cost and copies the old game's files aside before it is
 * built. MeasureOldGame reads the data file's config record and counts the player and planet
 * records in use. WhatWillBeLostLines turns that count, or its absence, into the lines shown
 * before the question. BackUpOldGame makes a new dated folder inside the game folder, copies each
 * game file it finds into it and syncs both folders. BackedUpLine then names that folder.
 */
#include "init/old_game_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

#include "gamedata/alias_file.h"
#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/file_names.h"
#include "gamedata/folder_checks.h"
#include "gamedata/game_folder.h"
#include "gamedata/radio_file.h"
#include "gamedata/records.h"
#include "gamedata/system_error.h"
#include "gamedata/text_file.h"

namespace kt {

// Any failure to open or decode the file, or bounds that do not fit it, gives nullopt instead of a
// throw, so a damaged game can still be offered for replacement.
std::optional<OldGameSize> MeasureOldGame() {
  try {
    DataFile file;
    file.OpenExisting(kDataFileName);
    const ConfigRecord c = DecodeConfig(file.ReadRecord(1));
    // Player records run from 2, after the config record; planet records must lie inside the file,
    // and the planet count cannot be negative.
    if (c.LastPlayerRecord() < 2 || c.LastPlanetRecord() > file.RecordCount() || c.Planets() < 0) return std::nullopt;
    OldGameSize size;
    // A player record counts unless it is free, so LastPlayerRec 5 with one free record gives 3
    // players.
    for (int r = 2; r <= c.LastPlayerRecord(); ++r) size.Players += DecodePlayer(file.ReadRecord(r)).IsFree() ? 0 : 1;
    // Each planet is reached through PlanetRecord(n), not read as a run of records.
    for (int n = 1; n <= c.Planets(); ++n)
      size.Planets += DecodePlanet(file.ReadRecord(c.PlanetRecord(n))).IsFree() ? 0 : 1;
    return size;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<std::string> WhatWillBeLostLines() {
  std::vector<std::string> lines;
  if (const std::optional<OldGameSize> old = MeasureOldGame())
    lines.push_back("The game in this folder has " + std::to_string(old->Players) + " player(s) and " +
                    std::to_string(old->Planets) + " planet(s); they will be lost.");
  else
    lines.push_back("The game in this folder cannot be read as a whole; it will be replaced.");
  lines.push_back("Its files are copied into a folder backup-YYYYMMDD-HHMMSS here first.");
  return lines;
}

std::string BackedUpLine(const std::string& folder) {
  return "The old game's files were copied into " + CurrentFolder() + "/" + folder + "/";
}

std::string BackupFolderName(const Date& date, double seconds_since_midnight) {
  // The fraction is dropped: 52205.9 seconds becomes 52205, which is 14:30:05 (52205 / 3600 = 14,
  // 52205 / 60 % 60 = 30, 52205 % 60 = 5).
  const int s = static_cast<int>(seconds_since_midnight);
  char name[64];
  std::snprintf(name, sizeof name, "backup-%04d%02d%02d-%02d%02d%02d", date.year, date.month, date.day, s / 3600,
                s / 60 % 60, s % 60);
  return name;
}

std::string BackUpOldGame(const Date& date, double seconds_since_midnight) {
  const GameFolder game(".");
  const std::string base = BackupFolderName(date, seconds_since_midnight);
  std::string folder = base;
  // A new folder or none: never one that was there, never through a link.
  // Made by root, it gets the game folder's owner.
  for (int n = 2; !game.MakeNewFolder(folder); ++n) {
    // Every failed attempt moves on to the next name: base, then base-2 up to base-99. After those
    // 99 names it gives up, with errno set so that the error reads as a name already taken.
    if (n > 99) {
      errno = EEXIST;
      ThrowErrno("cannot create the folder " + folder);
    }
    folder = base + "-" + std::to_string(n);
  }
  const GameFolder backup = game.Folder(folder);
  // The copy keeps the name as it was found in the folder, case included; a file that cannot be
  // read, such as an absent radio file, is skipped.
  for (const char* name : {kDataFileName, kAliasFileName, kNewsFileName, kRadioFileName}) {
    const std::string found = game.FindIgnoringCase(name);
    const std::optional<std::string> bytes = game.Read(found);
    if (!bytes) continue;
    const ScopedFd copy{backup.CreateNew(found, O_WRONLY | O_CLOEXEC)};
    if (copy.fd < 0) ThrowErrno("cannot create " + backup.PathOf(found));
    WriteWhole(copy.fd, bytes->data(), bytes->size(), 0, backup.PathOf(found));
    // Each copy is flushed before the next file is read, so a copy that is reported done is on
    // disk.
    if (::fsync(copy.fd) != 0) ThrowErrno("cannot write " + backup.PathOf(found));
  }
  // Syncing the backup folder and then the game folder makes the new entries themselves durable,
  // not only the files' contents.
  backup.Sync();
  game.Sync();
  return folder;
}

}  // namespace kt
