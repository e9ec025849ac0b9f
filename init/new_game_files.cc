#include "init/new_game_files.h"

#include <signal.h>

#include "gamedata/alias_file.h"
#include "gamedata/data_file.h"
#include "gamedata/file_names.h"
#include "gamedata/game_folder.h"
#include "gamedata/radio_file.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {

// Holds back, while it lives, the signals with which a sysop or his terminal
// ends a program (Ctrl-C, Ctrl-\, a closed terminal, kill): one that comes
// while the new game is put in place acts once it stands.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + kLineEnd;
  return bytes;
}

}  // namespace

NewGameFiles NewGameFiles::InFolder() {
  return {GameFilePath(kDataFileName), GameFilePath(kNewsFileName), GameFilePath(kAliasFileName),
          GameFilePath(kRadioFileName)};
}

void PutNewGameInPlace(const NewGame& game) {
  const HeldSignals held;
  const NewGameFiles files = NewGameFiles::InFolder();
  // A journal the old game left unsettled (its data file could not be
  // opened) would be replayed into the new data file: it goes first.
  const GameFolder folder(".");
  if (folder.Remove(folder.FindIgnoringCase(JournalPath(kDataFileName)))) folder.Sync();
  FileSet set;
  set.Write(files.Data, game.DataBytes());
  set.Write(files.News, Lines(game.News));
  set.Write(files.Alias, Lines(game.Aliases));
  if (game.Radio.empty()) {
    set.Remove(files.Radio);
  } else {
    std::string radio;
    for (const RadioMessage& m : game.Radio) {
      const RadioBytes b = EncodeRadio(m);
      radio.append(b.begin(), b.end());
    }
    set.Write(files.Radio, radio);
  }
  set.Commit();
}

}  // namespace kt
