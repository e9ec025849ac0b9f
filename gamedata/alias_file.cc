#include "gamedata/alias_file.h"

#include "gamedata/text_file.h"

namespace kt {

std::optional<AliasEntry> ParseAliasLine(const std::string& line) {
  std::vector<std::string> f = SplitFields(line);
  if (f.size() != 4) return std::nullopt;
  return AliasEntry{f[0], f[1], f[2], f[3]};
}

namespace {

// A field read from quotes may hold commas (and then no quote).
std::string Field(const std::string& text) {
  return text.find(',') == std::string::npos ? text : "\"" + text + "\"";
}

}  // namespace

std::string FormatAliasLine(const AliasEntry& e) {
  return Field(e.RealFirst) + "," + Field(e.RealLast) + "," + Field(e.AliasFirst) + "," + Field(e.AliasRest);
}

std::vector<AliasEntry> ReadAliases(const std::string& path) {
  std::vector<AliasEntry> entries;
  for (const std::string& line : ReadTextLines(path).value_or(std::vector<std::string>{})) {
    if (auto e = ParseAliasLine(line)) entries.push_back(*e);
  }
  return entries;
}

void AppendAlias(const AliasEntry& e, const std::string& path) { AppendLine(path, FormatAliasLine(e)); }

}  // namespace kt
