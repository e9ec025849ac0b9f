#pragma once
// The side files a maintenance run changes: the galactic newspaper, the
// radio messages, the alias file and the scoreboard bulletin. The run works
// on them in memory; at its end they join ktdata.dat in one file set, so the
// old files or the new ones are the game, never a mix.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/file_set.h"
#include "gamedata/radio_file.h"

namespace kt {

class SideFiles {
 public:
  // Reads the newspaper and the radio file (missing ones are empty).
  void Load();

  void AppendNews(const std::string& line) { news_.push_back(line); }
  void SendRadio(int to, int from, const std::string& text);
  // Compresses the message base: radio messages with counter 0 are dropped;
  // a newspaper of more than 40 lines keeps its last 41, cut to 79 characters.
  void Compress();
  // Marks every radio message to or from a player whose number `gone`
  // holds as read (counter 0), in one pass.
  void ForgetPlayers(const std::function<bool(double)>& gone);
  // Removes the player's line from the alias file when the files are written.
  void RemoveAlias(const std::string& alias) { removed_aliases_.push_back(alias); }

  // The bulletin the run wrote, for the file `path`.
  void SetScoreboard(const std::string& path, std::vector<std::string> lines) {
    scoreboard_path_ = path;
    scoreboard_ = std::move(lines);
  }

  // Writes the new files into the set: the radio file as compressed with
  // the run's messages after it, the newspaper, the alias file without the
  // deleted players (when any were deleted) and the bulletin (when made).
  void AddTo(FileSet& set) const;

  const std::vector<std::string>& News() const { return news_; }
  const std::vector<RadioBytes>& OldRadio() const { return radio_; }
  const std::vector<RadioBytes>& NewRadio() const { return sent_; }

 private:
  std::vector<std::string> news_;
  std::vector<RadioBytes> radio_;  // the file as read
  std::vector<RadioBytes> sent_;   // messages of this run
  std::vector<std::string> removed_aliases_;
  std::string scoreboard_path_;
  std::vector<std::string> scoreboard_;
};

}  // namespace kt
