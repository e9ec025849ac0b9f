#include "game/teams/rankings.h"

#include <exception>
#include <string>

#include "door/input.h"
#include "door/output.h"
#include "door/text_display.h"
#include "game/game.h"
#include "game/teams/scoreboard.h"
#include "web/web_site.h"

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
    UpdateWebSite(g);
    PrintBlank(io);
  }
  ShowTextFile(io, ScoreboardFileName(path));
}

void UpdateWebSite(Game& g) {
  Session& io = g.io;
  if (io.WebDir.empty()) return;
  try {
    FileRecords records(g.data());
    WriteWebSite(records, g.config(), io.clock, {io.WebDir, io.WebMap}, io.BbsName);
  } catch (const std::exception& e) {
    LocalLine(io, std::string("The web pages were not written: ") + e.what());
  }
}

}  // namespace kt
