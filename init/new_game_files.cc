#include "init/new_game_files.h"

#include "gamedata/file_names.h"
#include "gamedata/alias_file.h"
#include "gamedata/data_file.h"
#include "gamedata/radio_file.h"
#include "gamedata/text_file.h"

namespace kt {

NewGameFiles NewGameFiles::InFolder() {
  return {GameFilePath(kDataFileName), GameFilePath(kNewsFileName), GameFilePath(kAliasFileName),
          GameFilePath(kRadioFileName)};
}

}  // namespace kt
