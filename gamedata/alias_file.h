#pragma once
// The alias file ktname.dat: one caller per line, four comma-separated fields
// (real first name, real last name, alias first word, alias rest).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

constexpr const char* kAliasFileName = "ktname.dat";

struct AliasEntry {
  std::string RealFirst;
  std::string RealLast;
  std::string AliasFirst;
  std::string AliasRest;

  // The alias shown in the game: first word + " " + rest.
  std::string Alias() const { return AliasFirst + " " + AliasRest; }
};

// Parses one line; nullopt for a line of other than four fields (such a
// line matches nobody: more than four can only come from a name whose
// commas were written unquoted, and would let it speak for another caller).
std::optional<AliasEntry> ParseAliasLine(const std::string& line);
// The four fields joined by commas; a field holding a comma is written in
// double quotes, so that the line reads back as the same four fields.
std::string FormatAliasLine(const AliasEntry& e);
// A line FormatAliasLine would write again unchanged (four fields, no quote,
// no blank at a field's ends): true, with its alias's two parts, read in
// place. False for any other line (ParseAliasLine then reads it).
bool PlainAliasLine(std::string_view line, std::string_view& alias_first, std::string_view& alias_rest);

// Every well-formed entry; a missing file has none.
std::vector<AliasEntry> ReadAliases(const std::string& path = kAliasFileName);
void AppendAlias(const AliasEntry& e, const std::string& path = kAliasFileName);

}  // namespace kt
