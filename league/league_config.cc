/*
 * Turns the text of ktleague.cfg into a LeagueConfig and collects every problem as one line in
 * `faults` instead of stopping at the first. ParseLeagueConfig trims each line, lowercases its
 * key, refuses control characters and repeated keys, and acts on the key. Member lines are split
 * into three words plus a name and checked with ParseFtnAddress, ParsePublicKey and GoodName.
 * After the last line it checks the required keys and the rules that join members to this BBS, and
 * any fault added during the call yields nullopt. LoadLeagueConfig finds and reads the file before
 * parsing, and LeagueConfigFaults keeps only the faults.
 */
#include "league/league_config.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "gamedata/file_names.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "league/league_files.h"

namespace kt {

namespace {

constexpr size_t kMaxNameSize = 40;

// Only spaces and tabs are cut: "  ab \t" gives "ab", and an all-blank string gives "".
std::string Trimmed(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return "";
  const size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// A whole number of only digits within lo..hi.
std::optional<int> Digits(std::string_view s, int lo, int hi) {
  // More than six characters is refused before converting, which keeps from_chars well inside int.
  if (s.empty() || s.size() > 6) return std::nullopt;
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole view must be consumed, so "12a" fails, and the value must lie within lo..hi.
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
  // from_chars accepts a leading '-', so "-0" would pass the range 0..32767; this check refuses
  // it.
  if (!std::isdigit(static_cast<unsigned char>(s[0]))) return std::nullopt;
  return v;
}

// A name to show: printable, at most kMaxNameSize characters.
bool GoodName(const std::string& name) {
  // Removing control bytes must change nothing, so a name holding any control byte is refused.
  return !name.empty() && name.size() <= kMaxNameSize && WithoutControlBytes(name) == name;
}

}  // namespace

// The point is left out when it is 0: {1, 2, 3, 0} gives "1:2/3", and {1, 2, 3, 4} gives
// "1:2/3.4".
std::string FtnAddress::Text() const {
  std::string t = std::to_string(Zone) + ":" + std::to_string(Net) + "/" + std::to_string(Node);
  if (Point != 0) t += "." + std::to_string(Point);
  return t;
}

std::optional<FtnAddress> ParseFtnAddress(const std::string& text) {
  // The colon must come before the slash. A second colon, as in "1:2:3/4", leaves "2:3" as the
  // net, which Digits refuses.
  const size_t colon = text.find(':'), slash = text.find('/');
  if (colon == std::string::npos || slash == std::string::npos || slash < colon) return std::nullopt;
  // The dot is looked for only after the slash. In "1:2/3.4.5" the point text is "4.5", which
  // fails.
  const size_t dot = text.find('.', slash);
  FtnAddress a;
  auto zone = Digits(std::string_view(text).substr(0, colon), 1, 32767);
  auto net = Digits(std::string_view(text).substr(colon + 1, slash - colon - 1), 0, 32767);
  auto node = Digits(std::string_view(text).substr(slash + 1, (dot == std::string::npos ? text.size() : dot) - slash - 1),
                     0, 32767);
  // Starting at 0 lets an address with no dot pass the check below with point 0.
  std::optional<int> point = 0;
  if (dot != std::string::npos) point = Digits(std::string_view(text).substr(dot + 1), 0, 32767);
  if (!zone || !net || !node || !point) return std::nullopt;
  a.Zone = *zone, a.Net = *net, a.Node = *node, a.Point = *point;
  return a;
}

// Returns the first member with this number. The pointer is into Members and is valid only while
// that vector is not changed.
const LeagueMember* LeagueConfig::Member(int bbs) const {
  for (const LeagueMember& m : Members)
    if (m.Bbs == bbs) return &m;
  return nullptr;
}

std::optional<LeaguePublicKey> LeagueConfig::KeyOf(int bbs) const {
  if (const LeagueMember* m = Member(bbs)) return m->Key;
  return std::nullopt;
}

std::string LeagueConfig::BbsName(int bbs) const {
  // This BBS's own number is checked before the members.
  if (bbs == Bbs) return Name;
  if (const LeagueMember* m = Member(bbs)) return m->Name;
  return "BBS " + std::to_string(bbs);
}

std::optional<LeagueConfig> ParseLeagueConfig(const std::string& text, std::vector<std::string>& faults) {
  LeagueConfig c;
  // Only faults added by this call count, so a caller may pass a vector that already holds some.
  const size_t faults_before = faults.size();
  std::vector<std::string> seen;
  int n = 0;
  for (const std::string& raw : SplitTextLines(text)) {
    // n counts every line SplitTextLines yields, blank and comment ones too, so the numbers in
    // messages match the file.
    ++n;
    const std::string where = "line " + std::to_string(n) + ": ";
    std::string line = Trimmed(raw);
    // '#' starts a comment only at the start of a trimmed line; later on it is part of the value.
    if (line.empty() || line[0] == '#') continue;
    // Only the first '=' splits, so a value may itself contain '='.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      faults.push_back(where + "not \"key = value\"");
      continue;
    }
    std::string key = Trimmed(line.substr(0, eq));
    const std::string value = Trimmed(line.substr(eq + 1));
    // Keys are matched without regard to case; values keep their case, so "flavour = Crash" is a
    // fault.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (WithoutControlBytes(value) != value) {
      faults.push_back(where + key + " holds control characters");
      continue;
    }
    // Member lines repeat by design. Every other key is recorded even when its value is later
    // refused, so a second line reports "set twice" and the check after the loop does not also say
    // "not set".
    if (key != "member") {
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
        faults.push_back(where + key + " is set twice");
        continue;
      }
      seen.push_back(key);
    }
    if (key == "league" || key == "name") {
      if (!GoodName(value)) faults.push_back(where + key + " must be 1 to 40 characters");
      else (key == "league" ? c.League : c.Name) = value;
    } else if (key == "bbs" || key == "hub") {
      auto v = Digits(value, 1, 255);
      if (!v) faults.push_back(where + key + " must be a number from 1 to 255, not \"" + value + "\"");
      else (key == "bbs" ? c.Bbs : c.Hub) = *v;
    } else if (key == "address") {
      auto a = ParseFtnAddress(value);
      if (!a) faults.push_back(where + "address must be zone:net/node or zone:net/node.point, not \"" + value + "\"");
      else c.Address = *a;
    } else if (key == "secret") {
      // Any secret line is a fault, whatever its value.
      faults.push_back(where + "secret is no longer used: each BBS signs its packets with its own key (KTLEAGUE "
                               "keygen), and the member lines carry the members' public keys");
    } else if (key == "outbound" || key == "inbound") {
      if (value.empty()) faults.push_back(where + key + " names no folder");
      else (key == "outbound" ? c.Outbound : c.Inbound) = value;
    } else if (key == "flavour" || key == "flavor") {
      if (value == "crash") c.Crash = true;
      else if (value != "normal") faults.push_back(where + "flavour must be normal or crash, not \"" + value + "\"");
    } else if (key == "member") {
      // NUMBER ADDRESS PUBLIC-KEY NAME: three words, then the rest of the line.
      std::vector<std::string> words;
      // `at` ends just past the last word taken. For "5 1:2/3.4 KEY Some BBS" the words are 5,
      // 1:2/3.4 and KEY, and the name is "Some BBS". A line ending after the third word leaves
      // `at` at npos and the name "", which GoodName refuses.
      size_t at = 0;
      while (words.size() < 3) {
        const size_t start = value.find_first_not_of(" \t", at);
        if (start == std::string::npos) break;
        const size_t end = value.find_first_of(" \t", start);
        words.push_back(value.substr(start, end == std::string::npos ? std::string::npos : end - start));
        at = end;
        if (end == std::string::npos) break;
      }
      const std::string name = at == std::string::npos ? "" : Trimmed(value.substr(at));
      std::optional<int> bbs = words.size() >= 1 ? Digits(words[0], 1, 255) : std::nullopt;
      std::optional<FtnAddress> a = words.size() >= 2 ? ParseFtnAddress(words[1]) : std::nullopt;
      // Number and address are checked before the key, so a member line with no key gets its own
      // message.
      if (!bbs || !a) {
        faults.push_back(where + "member must be \"NUMBER ADDRESS PUBLIC-KEY NAME\" (number 1 to 255), not \"" + value +
                         "\"");
        continue;
      }
      std::optional<LeaguePublicKey> k = words.size() >= 3 ? ParsePublicKey(words[2]) : std::nullopt;
      if (!k) {
        faults.push_back(where + "member " + words[0] +
                         " has no public key: \"member = NUMBER ADDRESS PUBLIC-KEY NAME\", the key as 64 hex "
                         "digits (the member's KTLEAGUE keygen prints it)");
        continue;
      }
      LeagueMember m{*bbs, *a, *k, name};
      if (!GoodName(m.Name)) {
        faults.push_back(where + "the member's name must be 1 to 40 characters");
      } else if (c.Member(m.Bbs)) {
        faults.push_back(where + "member " + std::to_string(m.Bbs) + " is named twice");
      } else {
        // One key speaks for one member only.
        for (const LeagueMember& other : c.Members)
          if (other.Key == m.Key)
            faults.push_back(where + "member " + std::to_string(m.Bbs) + " has the public key of member " +
                             std::to_string(other.Bbs));
        c.Members.push_back(m);
      }
    } else {
      faults.push_back(where + "unknown setting \"" + key + "\"");
    }
  }
  for (const char* key : {"league", "bbs", "name", "address", "outbound", "inbound"})
    if (std::find(seen.begin(), seen.end(), key) == seen.end()) faults.push_back(std::string(key) + " is not set");
  // Bbs is 0 when it was not set or was refused, and then there is nothing to compare.
  if (c.Bbs != 0 && c.Member(c.Bbs)) faults.push_back("member " + std::to_string(c.Bbs) + " is this BBS's own number");
  if (c.Hub != 0 && !c.Member(c.Hub)) faults.push_back("hub " + std::to_string(c.Hub) + " is not a member");
  // A config with no member is refused even when every line was valid.
  if (c.Members.empty()) faults.push_back("no member is named");
  if (faults.size() != faults_before) return std::nullopt;
  return c;
}

bool LeagueConfigExists() { return FindFileIgnoringCase(kLeagueConfigName).has_value(); }

std::optional<LeagueConfig> LoadLeagueConfig(std::vector<std::string>& faults) {
  std::optional<std::string> path = FindFileIgnoringCase(kLeagueConfigName);
  if (!path) {
    faults.push_back(kNoLeagueSettings);
    return std::nullopt;
  }
  // Files over 1 MiB (1,048,576 bytes) are not read and are reported as "cannot be read".
  std::optional<std::string> text = ReadSmallFile(*path, 1 << 20);
  if (!text) {
    faults.push_back("cannot be read");
    return std::nullopt;
  }
  return ParseLeagueConfig(*text, faults);
}


// Any config that was read is thrown away; only the faults are returned.
std::vector<std::string> LeagueConfigFaults() {
  std::vector<std::string> faults;
  LoadLeagueConfig(faults);
  return faults;
}

}  // namespace kt
