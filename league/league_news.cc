#include "league/league_news.h"

#include "league/packet.h"

namespace kt {

namespace {

constexpr const char* kNewsHeading = "League news from ";
constexpr const char* kNewsIndent = "  > ";
constexpr int kLeagueSenderBase = -1000;

}  // namespace

std::vector<std::string> NotableHeadlines(const std::vector<std::string>& news) {
  std::vector<std::string> notable;
  for (const std::string& raw : news) {
    const std::string line = PacketText(raw, kMaxNewsSize);
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (line.starts_with("-=*=-") || line.starts_with("***") || line.starts_with(kNewsHeading) ||
        line.starts_with(kNewsIndent) || line.find("Maintenance Program Ran") != std::string::npos)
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
  if (bbs < 1 || bbs > 255) return std::nullopt;
  return bbs;
}

}  // namespace kt
