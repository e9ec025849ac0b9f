/*
 * Builds league.html from the league's configuration, its stored state and a computed table: a
 * heading and lead line, a table of traders, a table of teams and a table of each member's last
 * packet, all wrapped by PageDocument. Every stored text goes through PageText or EscapeHtml
 * before it reaches the markup. Each cell carries a class and a data-label, so the style sheet can
 * turn rows into labelled cards on a narrow screen.
 */
#include "web/league_page.h"

#include "web/html.h"

namespace kt {

namespace {

// A table cell with its style class and the caption the phone layout prints before it; nothing
// here escapes `text`, so callers pass page-ready text.
std::string Td(const std::string& text, const char* cls, const char* label) {
  return "<td class=\"" + std::string(cls) + "\" data-label=\"" + label + "\">" + text + "</td>";
}

// Scores are shown as the bulletin's 18-position field shows them, grouped by threes and with the
// padding blanks dropped, so 1234567 becomes "1,234,567".
std::string Number(long long n) { return BulletinNumber(static_cast<double>(n), 18, 0, true); }

std::string Head(std::initializer_list<const char*> columns) {
  std::string h = "<thead><tr>";
  for (const char* c : columns) h += "<th scope=\"col\">" + std::string(c) + "</th>";
  return h + "</tr></thead>\n<tbody>\n";
}

}  // namespace

std::string LeaguePage(const SiteFacts& facts, const LeagueConfig& config, const LeagueState& state,
                       const LeagueTable& table) {
  std::string body = "<h1>League: " + PageText(config.League) + "</h1>\n";
  // The count adds one to config.Members, so this BBS is counted on top of the members listed
  // there.
  body += "<p class=\"lead\">" + PageText(config.Name) + " is BBS " + std::to_string(config.Bbs) + " of " +
          std::to_string(config.Members.size() + 1) + " in the league.</p>\n<h2>Traders</h2>\n";
  if (table.Traders.empty()) {
    body += "<p>No traders yet.</p>\n";
  } else {
    body += "<table class=\"ranks\" id=\"league-traders\">\n" +
            Head({"Rank", "BBS", "Trader", "Score", "Ports", "Planets", "Team"});
    for (const LeagueTraderRow& r : table.Traders)
      body += "<tr>" + Td(std::to_string(r.Rank), "n rank", "Rank") + Td(PageText(r.BbsName), "name", "BBS") +
              Td(PageText(r.Trader.Alias), "name", "Trader") + Td(Number(r.Trader.Score), "n", "Score") +
              Td(std::to_string(r.Trader.Ports), "n", "Ports") + Td(std::to_string(r.Trader.Planets), "n", "Planets") +
              Td(r.Trader.Team ? std::to_string(r.Trader.Team) : "None", "n", "Team") + "</tr>\n";
    body += "</tbody>\n</table>\n";
  }
  body += "<h2>Teams</h2>\n";
  if (table.Teams.empty()) {
    body += "<p>No team has a score yet.</p>\n";
  } else {
    body += "<table class=\"ranks\" id=\"league-teams\">\n" + Head({"Rank", "BBS", "Team", "Team Name", "Score"});
    for (const LeagueTeamRow& r : table.Teams)
      body += "<tr>" + Td(std::to_string(r.Rank), "n rank", "Rank") + Td(PageText(r.BbsName), "name", "BBS") +
              Td(std::to_string(r.Team.Number), "n", "Team") + Td(PageText(r.Team.Name), "name", "Team Name") +
              Td(Number(r.Team.Score), "n", "Score") + "</tr>\n";
    body += "</tbody>\n</table>\n";
  }
  body += "<h2>Members' last packets</h2>\n<table class=\"ranks\" id=\"league-members\">\n" +
          Head({"BBS", "Name", "Address", "Game day", "Applied"});
  for (const LeagueMember& m : config.Members) {
    // A member with no standing yet still gets a row, showing "-" for its game day and "none yet"
    // for its packet.
    const MemberStanding* s = state.Find(m.Bbs);
    body += "<tr>" + Td(std::to_string(m.Bbs), "n", "BBS") + Td(PageText(m.Name), "name", "Name") +
            Td(EscapeHtml(m.Address.Text()), "name", "Address") +
            Td(s ? std::to_string(s->Day) : "-", "n", "Game day") +
            Td(s ? PageText(s->Received) : "none yet", "name", "Applied") + "</tr>\n";
  }
  body += "</tbody>\n</table>\n";
  return PageDocument(facts, "League", body);
}

}  // namespace kt
