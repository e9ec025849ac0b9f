#pragma once
// How the league's news and radio appear in the game's own files: other
// BBSes' headlines in the newspaper under their BBS's name, and radio
// messages from traders on other BBSes marked with their BBS.

#include <optional>
#include <string>
#include <vector>

namespace kt {

// The newspaper lines worth telling the league: not the log-ons, the
// maintenance stamp and workings, radio broadcasts or other BBSes' news.
std::vector<std::string> NotableHeadlines(const std::vector<std::string>& news);

// The newspaper lines for the headlines of BBS `bbs_name` (as this BBS's
// settings name the member, never as a packet does).
std::vector<std::string> LeagueNewsLines(const std::string& bbs_name, const std::vector<std::string>& headlines);

// The sender field of a radio message from a trader on BBS `bbs` (1-255):
// below every sender of the game's own (players, the Xannor, the Mercenaries).
double LeagueRadioSender(int bbs);
// The BBS of a radio message's sender field, when it is one of the league's.
std::optional<int> LeagueRadioBbs(int sender);

}  // namespace kt
