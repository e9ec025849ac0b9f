#include "init/new_game_files.h"

#include "gamedata/file_names.h"
#include "gamedata/file_set.h"
#include "gamedata/alias_file.h"
#include "gamedata/data_file.h"
#include "gamedata/radio_file.h"
#include "gamedata/text_file.h"

namespace kt {

NewGameFiles NewGameFiles::InFolder() {
  return {GameFilePath(kDataFileName), GameFilePath(kNewsFileName), GameFilePath(kAliasFileName),
          GameFilePath(kRadioFileName)};
}

void PutNewGameInPlace(const NewGameFiles& files) {
  FileSet set;
  for (const std::string* path : {&files.Data, &files.News, &files.Alias, &files.Radio}) set.Add(*path);
  set.Commit();
}

}  // namespace kt
