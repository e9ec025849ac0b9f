#include "game/teams/rankings.h"

#include <exception>
#include <string>

#include "door/input.h"
#include "door/output.h"
#include "door/signals.h"
#include "door/text_display.h"
#include "game/game.h"
#include "game/teams/scoreboard.h"
#include "gamedata/record_source.h"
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
  auto write = [&](const RecordSource& records) {
    try {
      WriteWebSite(records, g.config(), io.clock, {io.WebDir, io.WebMap}, io.BbsName);
    } catch (const std::exception& e) {
      LocalLine(io, std::string("The web pages were not written: ") + e.what());
    }
  };
  // Within an action the pages come from the records as they stand.
  if (g.data().InTransaction()) return write(FileRecords(g.data()));
  // Otherwise from a copy: the pages (the galaxy map above all) are built
  // and written with the action lock let go, one node at a time.
  const SnapshotRecords records(g.data().ReadBytes(1, g.data().RecordCount()));
  OutsideTheActionLock(io, [&] {
    GameLock& lock = g.call.Lock;
    if (!lock.TakeWebTurn([] { return CurrentSignal() == PendingSignal::kNone; })) return;
    write(records);
    lock.ReleaseWebTurn();
  });
}

}  // namespace kt
