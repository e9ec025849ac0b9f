/*
 * Reads, writes and recognizes alias-file lines. ParseAliasLine splits a line with SplitFields and
 * keeps only four-field lines. FormatAliasLine writes each field back, quoting any that holds a
 * comma, and PlainAliasLine checks in place whether a line needs no unquoting.
 */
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
  // A field with no comma is written as it is, and one with a comma is wrapped in quotes. For
  // example, Smith, Jr becomes "Smith, Jr".
  return text.find(',') == std::string::npos ? text : "\"" + text + "\"";
}

}  // namespace

std::string FormatAliasLine(const AliasEntry& e) {
  return Field(e.RealFirst) + "," + Field(e.RealLast) + "," + Field(e.AliasFirst) + "," + Field(e.AliasRest);
}

bool PlainAliasLine(std::string_view line, std::string_view& alias_first, std::string_view& alias_rest) {
  if (line.find('"') != std::string_view::npos) return false;
  std::string_view fields[4];
  size_t from = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = line.find(',', from);
    // Each of the first three fields must end at a comma and the fourth must not. "a,b,c" fails
    // when the third field finds no comma, and "a,b,c,d,e" fails when the fourth finds one.
    if ((comma == std::string_view::npos) != (i == 3)) return false;
    fields[i] = line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    // A field with a blank at either end is refused here, and ParseAliasLine reads that line
    // instead.
    if (!fields[i].empty() && (fields[i].front() == ' ' || fields[i].back() == ' ')) return false;
    from = comma + 1;
  }
  alias_first = fields[2];
  alias_rest = fields[3];
  return true;
}

std::vector<AliasEntry> ReadAliases(const std::string& path) {
  std::vector<AliasEntry> entries;
  // A missing or unreadable file gives an empty list through value_or.
  for (const std::string& line : ReadTextLines(path).value_or(std::vector<std::string>{})) {
    if (auto e = ParseAliasLine(line)) entries.push_back(*e);
  }
  return entries;
}

void AppendAlias(const AliasEntry& e, const std::string& path) { AppendLine(path, FormatAliasLine(e)); }

}  // namespace kt
