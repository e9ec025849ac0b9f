#pragma once
// The side files a maintenance run changes: the galactic newspaper, the
// radio messages and the alias file. The run works on them in memory and
// writes them out around the replacement of ktdata.dat, in an order that a
// run cut short between any two files leaves nothing the game cannot read.

#include <string>
#include <vector>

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
  // Marks every radio message to or from player p as read (counter 0).
  void ForgetPlayer(int p);
  // Removes the player's line from the alias file when the files are written.
  void RemoveAlias(const std::string& alias) { removed_aliases_.push_back(alias); }

  // Before ktdata.dat is replaced: the radio file as compressed, with the
  // messages of deleted players marked read (safe with the old universe too).
  void WriteBeforeData();
  // After ktdata.dat is replaced: the alias file without the deleted players,
  // the run's radio messages appended, the newspaper replaced.
  void WriteAfterData();

  const std::vector<std::string>& News() const { return news_; }
  const std::vector<RadioBytes>& OldRadio() const { return radio_; }
  const std::vector<RadioBytes>& NewRadio() const { return sent_; }

 private:
  std::vector<std::string> news_;
  std::vector<RadioBytes> radio_;  // the file as read
  std::vector<RadioBytes> sent_;   // messages of this run
  std::vector<std::string> removed_aliases_;
};

}  // namespace kt
