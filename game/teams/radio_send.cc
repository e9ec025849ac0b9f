/*
 * Sends a sub-space radio message. SendRadioMessage first resolves the addressee: a league trader,
 * the caller's team, everybody, or a local player chosen through FindPlayer. WriteMessage then
 * reads the lines, the sender confirms, and the lines go out. They are queued for the league,
 * added to the news for a broadcast, and transmitted line by line to each local recipient. The
 * message log and the newspaper are thin calls into CheckRadio and the text file display.
 */
#include "game/teams/radio_send.h"

#include <string>
#include <vector>

#include "door/input.h"
#include "door/output.h"
#include "door/text_display.h"
#include "game/game.h"
#include "game/play/presence.h"
#include "game/teams/radio.h"
#include "game/teams/radio_check.h"
#include "game/play/sector_display.h"
#include "game/teams/teams.h"
#include "gamedata/mbf.h"
#include "gamedata/radio_file.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "gamedata/whole_number.h"
#include "league/league_state.h"
#include "league/league_table.h"

namespace kt {

namespace {

constexpr size_t kMaxLines = 10;
constexpr size_t kLineSize = kRadioTextSize;  // 74
constexpr size_t kKeptOfLongLine = kLineSize - 1;

// The player whose name holds `search` and whom the sender confirms; 0 when
// none is chosen. Free records keep an old name and are searched too.
int FindPlayer(Game& g, const std::string& search) {
  Session& io = g.io;
  // The first match the sender accepts ends the search; refusing a name moves on to the next
  // record that matches.
  for (int r = 2; r <= g.config().LastPlayerRecord(); ++r) {
    Record rec = g.data().ReadRecord(r);
    // std::string::find makes this match case-sensitive over the raw name field, so it depends on
    // the ProperName form the caller passes.
    if (GetText(rec, kTextFieldSize).find(search) == std::string::npos) continue;
    std::string answer = AskYesNo(io, ShownName(DecodePlayer(rec).Alias) + " [Y]? ");
    // A bare Enter counts as yes.
    if (answer == "Y" || answer.empty()) return r;
  }
  PrintLine(io, "Not found.");
  return 0;
}

// Reads the message's lines; an empty line ends them early.
std::vector<std::string> WriteMessage(Game& g) {
  Session& io = g.io;
  std::vector<std::string> lines;
  for (;;) {
    PrintLineAfterBlank(io, "    Due to the distances involved, lines are limited to 74 chars.");
    PrintLine(io, "    [" + std::string(72, '-') + "]");
    for (;;) {
      Prompt(io, "-=> ");
      std::string line = ReadLine(io);
      if (line.size() > kLineSize) {
        Alert(io, "Too Long!");
        // Offered again as typed input, to be finished or shortened.
        io.CommandStack = line.substr(0, kKeptOfLongLine);
        // Leaving only the inner loop makes the heading and ruler print again; lines already saved
        // are kept.
        break;
      }
      // An empty first line returns no lines, and the caller then sends nothing.
      if (line.empty()) return lines;
      lines.push_back(line);
      // The warning comes with the ninth line; the tenth returns at once, without the "Line Saved"
      // prompt.
      if (lines.size() == kMaxLines - 1) SendLine(io, "LAST LINE!");
      if (lines.size() == kMaxLines) {
        Alert(io, "Message Full!");
        return lines;
      }
      PrintLine(io, "Line Saved. Press [ENTER] to SEND.");
    }
  }
}

}  // namespace

void SendRadioMessage(Game& g) {
  Session& io = g.io;
  PrintLineAfterBlank(io, "Warming up sub-space radio.");
  PrintBlank(io);
  Prompt(io, "Send a message to who? (search string) or 'ALL' or 'TEAM'? ");
  std::string answer = ReadLine(io);
  if (answer.empty()) return;
  // alias@N: a trader on BBS N of the league, reached through the next packet.
  const std::optional<LeagueAddressee> remote = FindLeagueAddressee(answer);
  // The league lookup above has already seen the raw answer; the "All" and "Team" tests below
  // compare the ProperName result.
  ProperName(answer);
  std::vector<int> recipients;
  // An answer taken as a league address is never a broadcast.
  const bool broadcast = !remote && answer == "All";
  if (remote) {
    if (!remote->Known) {
      PrintLine(io, "Not found.");
      return;
    }
  } else if (answer == "Team") {
    LoadPlayer(g);
    int team = ClampedInt(g.Ship.Team, Rounding::kHalfEven);
    if (team == 0) {
      Alert(io, "You Don't belong to a team!");
      return;
    }
    LoadedTeam t = LoadTeam(g, team);
    // Every slot is copied, empty ones as 0; zeros are skipped both when tuning in and when
    // transmitting.
    recipients.assign(t.Slots.begin(), t.Slots.end());
  } else if (broadcast) {
    PrintLineAfterBlank(io, "This will be a broadcast message to ALL players");
    recipients = {kEveryone};
  } else {
    int r = FindPlayer(g, answer);
    if (r == 0) return;
    recipients = {r};
  }
  // For a league addressee `recipients` stays empty, so only the league queue below carries the
  // message.
  if (remote) {
    PrintBlank(io);
    PrintLine(io, "Tuning in to " + remote->Alias + " on " + remote->BbsName + "'s frequency.");
  } else if (!broadcast) {
    PrintBlank(io);
    for (int r : recipients)
      if (r != 0) PrintLine(io, "Tuning in to " + PlayerAlias(g, r) + "'s frequency.");
  }
  std::vector<std::string> lines = WriteMessage(g);
  if (lines.empty()) return;
  PrintBlank(io);
  SendLine(io, "Listing..");
  PrintBlank(io);
  for (const std::string& line : lines) SendLine(io, line);
  PrintBlank(io);
  // Only an explicit N cancels; any other answer sends.
  if (AskYesNo(io, "OK to send? ([Y]/n) ?") == "N") return;
  PrintLineAfterBlank(io, "Activating Transmitter...");
  if (remote) QueueLeagueRadio(remote->Bbs, remote->Alias, g.PlayerName, lines);
  // A broadcast reaches the news as a sender line followed by each text line. `recipients` then
  // holds only kEveryone, so each line is added once.
  if (broadcast) AppendNews("*** Message from: " + g.PlayerName);
  for (int r : recipients) {
    if (r == 0) continue;
    for (const std::string& line : lines) {
      if (broadcast) AppendNews("*** " + line);
      TransmitRadio(g, r, g.PlayerRec, line);
    }
  }
  Alert(io, "Message Transmitted!");
}

void RadioMessageLog(Game& g) { CheckRadio(g, g.PlayerRec, true); }

void ReadNewspaper(Game& g) { ShowTextFile(g.io, kNewsFileName); }

}  // namespace kt
