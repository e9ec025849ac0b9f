/*
 * Lists radio messages from the radio file in file order. It prints a "to/from" heading only when
 * the pair changes and pauses after every 22 lines. Outside the log, each message shown has its
 * counter lowered and written back, so the counter is shared by every player who sees it.
 */
#include "game/teams/radio_check.h"

#include "door/input.h"
#include "door/output.h"
#include "game/game.h"
#include "game/play/sector_display.h"
#include "gamedata/mbf.h"
#include "gamedata/radio_file.h"
#include "gamedata/whole_number.h"
#include "league/league_news.h"
#include "league/league_table.h"

namespace kt {

namespace {

constexpr int kLinesBeforePause = 22;

}  // namespace

std::string RadioSenderName(Game& g, int sender) {
  if (sender > 0) return PlayerAlias(g, sender);
  if (sender == -1) return "The Xannor";
  // A negative sender other than -1 may name a league BBS; 0, -2 and any other sender fall through
  // to the Mercenaries.
  if (std::optional<int> bbs = LeagueRadioBbs(sender)) return LeagueBbsName(*bbs);
  return "The Mercenaries";
}

void CheckRadio(Game& g, int player, bool log) {
  Session& io = g.io;
  SendLine(io, "");
  SendLine(io, log ? "Log of messages sent/recieved." : "Checking for Radio Messages.");
  RadioFile file;
  file.Open();
  int lines = 0;
  int last_recipient = 0, last_sender = 0;
  bool shown = false;
  const int count = file.Count();
  for (int n = 1; n <= count; ++n) {
    RadioMessage m = file.Read(n);
    int recipient = ClampedInt(m.Recipient, Rounding::kHalfEven);
    int sender = ClampedInt(m.Sender, Rounding::kHalfEven);
    // A counter above 1 marks a broadcast shown to everyone. Outside the log, a message to this
    // player shows only while its counter is 1. The log shows messages to or from him at any
    // counter.
    bool show = m.Counter > 1 ||
                ((recipient == player || (log && sender == player)) && (log || m.Counter == 1));
    if (!show) continue;
    shown = true;
    if (recipient != last_recipient || sender != last_sender) {
      std::string to = recipient > 0 ? PlayerAlias(g, recipient) : "All";
      SendLine(io, "");
      SendLine(io, "Message to: " + to + " * From: " + RadioSenderName(g, sender));
      lines += 2;
    }
    last_recipient = recipient;
    last_sender = sender;
    SendLine(io, m.Text);
    ++lines;
    if (lines > kLinesBeforePause) {
      PrintText(io, "[Pause]");
      Pause(io, 99);
      SendLine(io, "");
      lines = 0;
    }
    if (!log) {
      // A broadcast drops by 2 per showing, so 30 is seen 15 times in all (30, 28, …, 2) before it
      // reaches 0; a personal message goes from 1 to 0 after one reading.
      m.Counter = m.Counter > 1 ? m.Counter - 2 : 0;
      file.Write(n, m);
    }
  }
  if (!shown) SendLine(io, "None Found.");
}

}  // namespace kt
