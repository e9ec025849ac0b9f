/*
 * Item 4. Anything but O rebuilds the scoreboard bulletin with WriteScoreboard first, printing a
 * dot per progress step and a local notice for each damaged record. The bulletin file is shown in
 * either case.
 */
#include "game/teams/rankings.h"

#include <string>

#include "door/input.h"
#include "door/output.h"
#include "door/text_display.h"
#include "game/game.h"
#include "game/teams/scoreboard.h"

namespace kt {

void ShowRankings(Game& g) {
  Session& io = g.io;
  io.StopFlag.clear();
  PrintBlank(io);
  Prompt(io, "Enter 'O' to see OLD scoreboard or press [ENTER] for UPDATED one. -=>");
  std::string answer = ReadLineUpper(io);
  io.LineCount = 0;
  PrintBlank(io);
  const std::string& path = g.config().ScoreboardPath;
  if (answer != "O") {
    Prompt(io, "P l a y e r  R a n k i n g s");
    WriteScoreboard(g.data(), g.config(), path, io.clock, [&io] { PrintText(io, "."); },
                    [&io](int record) { LocalLine(io, DamagedScoreNotice(record)); });
    g.Callers.PagesDue = true;  // written at the next wait, outside the action lock
    PrintBlank(io);
  }
  // With O, or after the rebuild, the bulletin as it stands on disk is shown.
  ShowTextFile(io, ScoreboardFileName(path));
}

}  // namespace kt
