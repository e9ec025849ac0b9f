/*
 * Filters this BBS's newspaper down to headlines worth sending to the league, and turns another
 * BBS's headlines back into newspaper lines under a heading that names that BBS. It also maps a
 * BBS number to a radio sender field and back. Lines built by LeagueNewsLines begin with the same
 * heading and indent that NotableHeadlines skips, so news received from the league is never passed
 * on again.
 */
#include "league/league_news.h"

#include <cctype>
#include <string_view>

#include "gamedata/text_file.h"
#include "league/packet.h"

namespace kt {

namespace {

constexpr const char* kNewsHeading = "League news from ";
constexpr const char* kNewsIndent = "  > ";
// A BBS's sender field is this base minus its number: BBS 7 gives -1007, and LeagueRadioBbs(-1007)
// computes -1000 - (-1007) = 7.
constexpr int kLeagueSenderBase = -1000;

// "hh:mm:ss " in front: the programs' own stamped lines (a new universe, a
// maintenance run).
bool Stamped(const std::string& line) {
  // Each '0' of the shape must be a digit and every other character must match exactly, so
  // "12:05:33 Big news" counts as stamped.
  static constexpr std::string_view kShape = "00:00:00 ";
  if (line.size() < kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i)
    if (kShape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != kShape[i]) return false;
  return true;
}

}  // namespace

std::vector<std::string> NotableHeadlines(const std::vector<std::string>& news) {
  std::vector<std::string> notable;
  for (const std::string& raw : news) {
    const std::string line = PacketText(raw, kMaxNewsSize);
    // Lines that are empty or all spaces are dropped before any other test.
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (Stamped(line) || line.starts_with("-=*=-") || line.starts_with("***") || line.starts_with(kNewsHeading) ||
        line.starts_with(kNewsIndent) || line.find("Maintenance Program Ran") != std::string::npos ||
        IsMaintenanceWorkings(line) ||
        line.find("Report:") != std::string::npos || line.find("report:") != std::string::npos)
      continue;
    notable.push_back(line);
  }
  return notable;
}

std::vector<std::string> LeagueNewsLines(const std::string& bbs_name, const std::vector<std::string>& headlines) {
  std::vector<std::string> lines{PacketText(kNewsHeading + bbs_name + ":", kMaxNewsSize)};
  for (const std::string& h : headlines) lines.push_back(PacketText(kNewsIndent + h, kMaxNewsSize));
  return lines;
}

double LeagueRadioSender(int bbs) { return kLeagueSenderBase - bbs; }

std::optional<int> LeagueRadioBbs(int sender) {
  const int bbs = kLeagueSenderBase - sender;
  // Senders that fall outside 1-255 this way belong to the game's own senders, not the league's.
  if (bbs < 1 || bbs > 255) return std::nullopt;
  return bbs;
}

}  // namespace kt
