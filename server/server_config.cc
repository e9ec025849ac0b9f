/*
 * Reads, checks, edits and writes the door server's settings file. ParseServerConfig goes through
 * the text line by line and collects every fault with its line number instead of stopping at the
 * first one. It keeps password lines aside until all bbs lines are read, so the two may come in
 * any order. LoadServerConfig reads the file and passes it to the parser, and ServerConfigFaults
 * adds checks of the file's mode and of BBSes without a password. The With functions rebuild the
 * text line by line, and WriteServerConfig puts the result in place through a temporary file
 * renamed over the old one.
 */
#include "server/server_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "door/drop_file.h"
#include "gamedata/callers_online.h"
#include "gamedata/game_folder.h"
#include "gamedata/guest_name.h"
#include "gamedata/system_error.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {

constexpr size_t kMaxNameSize = 40;
// 1 << 20 is 1,048,576 bytes; this is the limit LoadServerConfig passes to ReadToEnd.
constexpr size_t kMaxConfigBytes = 1 << 20;
constexpr int kMaxNodeNumber = 999;  // the list of callers has three digits for it
constexpr int kMaxHandshakes = 256;
constexpr int kMaxMinutes = 180;  // the door ends every call after three hours
constexpr const char* kPasswordHashPrefix = "$argon2id$";
constexpr const char* kTempName = "ktserver.cfg.tmp";

// Only spaces and tabs are stripped, and a string of nothing but blanks gives "". For example, "
// a b\t" gives "a b".
std::string Trimmed(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return "";
  const size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  size_t i = 0;
  while ((i = s.find_first_not_of(" \t", i)) != std::string_view::npos) {
    // For the last word find_first_of gives npos, and min clamps that to the end of the string.
    const size_t end = std::min(s.find_first_of(" \t", i), s.size());
    words.emplace_back(s.substr(i, end - i));
    i = end;
  }
  return words;
}

// What follows the first `count` words of `s`, trimmed.
std::string AfterWords(std::string_view s, int count) {
  // For example, AfterWords("RUSTY 4 60 Rusty  Nail", 3) gives "Rusty  Nail" with its inner blanks
  // kept. With fewer than `count` words the result is "".
  size_t i = 0;
  for (int w = 0; w < count; ++w) {
    i = s.find_first_not_of(" \t", i);
    if (i == std::string_view::npos) return "";
    i = std::min(s.find_first_of(" \t", i), s.size());
  }
  return Trimmed(s.substr(i));
}

// A whole number of only digits within lo..hi.
std::optional<int> Digits(std::string_view s, int lo, int hi) {
  // A first byte that is not a digit is refused, because from_chars would accept a leading '-'.
  // More than six bytes are refused before parsing. "007" passes the checks and gives 7.
  if (s.empty() || s.size() > 6 || !std::isdigit(static_cast<unsigned char>(s[0]))) return std::nullopt;
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Trailing bytes are refused, so "12a" gives nullopt rather than 12.
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

bool GoodName(const std::string& name) {
  // The size is counted in bytes, and the name must come out of WithoutControlBytes unchanged.
  return !name.empty() && name.size() <= kMaxNameSize && WithoutControlBytes(name) == name;
}

// The door options a sysop may give every guest's call; the server sets the
// line's options (--no-telnet, the character set, --guest) itself.
std::string DoorOptionsFault(const std::vector<std::string>& words) {
  // Each word is matched by its part before '=', so "--web=/srv/www" counts as "--web".
  static const char* const kAllowed[] = {"--music", "--web", "--web-map", "--web-telnet", "--one-caller"};
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const std::string name = w.substr(0, w.find('='));
    if (std::find(std::begin(kAllowed), std::end(kAllowed), name) == std::end(kAllowed))
      return "door-options may hold only --music, --web DIR, --web-map, --web-telnet HOST[:PORT] and --one-caller, not \"" +
             w + "\"";
    // When "--web" or "--web-telnet" stands alone, the next word is its value and is skipped. For
    // {"--web", "/srv/www", "--music"} the directory is never checked as an option name.
    if ((w == "--web" || w == "--web-telnet") && i + 1 < words.size()) ++i;
  }
  std::string error;
  // Once every name is allowed, ParseDoorOptions checks the whole list, and its error gets a
  // "door-options: " prefix.
  ParseDoorOptions(words, error);
  return error.empty() ? "" : "door-options: " + error;
}

bool SameTag(std::string_view a, std::string_view b) {
  return UpperCased(std::string(a)) == UpperCased(std::string(b));
}

// The tag a `bbs` or `password` line is about (upper case), or "".
std::string LineTag(const std::string& raw) {
  // The key's case is ignored, and the editing functions use this to find a BBS's lines. For
  // example, "  BBS = rusty 4 60 Rusty Nail" gives "RUSTY", while comments, other keys and empty
  // values give "".
  const std::string line = Trimmed(raw);
  const size_t eq = line.find('=');
  if (line.empty() || line[0] == '#' || eq == std::string::npos) return "";
  std::string key = Trimmed(line.substr(0, eq));
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return std::tolower(ch); });
  if (key != "bbs" && key != "password") return "";
  const std::vector<std::string> words = Words(line.substr(eq + 1));
  return words.empty() ? "" : UpperCased(words[0]);
}

// The key must match exactly as written, and only blanks may stand between it and '='. So
// "passwords = X" does not count as key "password".
bool IsKey(const std::string& raw, const char* key) {
  const std::string line = Trimmed(raw);
  return line.compare(0, std::string(key).size(), key) == 0 &&
         Trimmed(line.substr(std::string(key).size())).starts_with("=");
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  // Every line, the last included, ends with kLineEnd.
  for (const std::string& line : lines) text += line + kLineEnd;
  return text;
}

}  // namespace

// A linear search in file order; the first tag equal to `tag` after both are upper-cased wins.
const BbsAccount* ServerConfig::Bbs(std::string_view tag) const {
  for (const BbsAccount& b : Bbses)
    if (SameTag(b.Tag, tag)) return &b;
  return nullptr;
}

// The values it writes match ServerConfig's defaults, and it has no bbs lines, so parsing it
// yields no BBSes.
std::string NewServerConfigText() {
  return JoinLines({
      "# Korvex Trader's door server, KTSERVER: other BBSes send their callers in over rlogin.",
      "# Keep this file to yourself (mode 600): it holds the BBSes' password hashes.",
      "# The node numbers of the server's callers (the most in the game at once: 32):",
      "nodes = 101-132",
      "# The most connections being handshaken at once:",
      "handshakes = 16",
      "# Door options kt gets for every guest (--web DIR, --web-map, --web-telnet HOST[:PORT], --music):",
      "door-options =",
      "# One line per BBS: bbs = TAG NODES MINUTES NAME (KTSERVER add TAG NAME writes one),",
      "# and its password = TAG HASH (KTSERVER passwd TAG sets it).",
  });
}

std::optional<ServerConfig> ParseServerConfig(const std::string& text, std::vector<std::string>& faults) {
  ServerConfig c;
  // `faults` may already hold entries from the caller, so success is judged only by whether this
  // call added any.
  const size_t faults_before = faults.size();
  // Keys other than bbs and password may each appear once; a later repeat is a fault and the first
  // value stays.
  std::vector<std::string> seen;
  struct Password {
    std::string where, tag, hash;
  };
  // Password lines wait until every bbs line is read, so a password may come before its bbs line.
  std::vector<Password> passwords;
  int n = 0;
  for (const std::string& raw : SplitTextLines(text)) {
    ++n;
    // Blank and comment lines are counted too, so the numbers match the file's own line numbers.
    const std::string where = "line " + std::to_string(n) + ": ";
    const std::string line = Trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      faults.push_back(where + "not \"key = value\"");
      continue;
    }
    std::string key = Trimmed(line.substr(0, eq));
    const std::string value = Trimmed(line.substr(eq + 1));
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return std::tolower(ch); });
    // Only the value is checked for control bytes; the key is not.
    if (WithoutControlBytes(value) != value) {
      faults.push_back(where + key + " holds control characters");
      continue;
    }
    if (key != "bbs" && key != "password") {
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
        faults.push_back(where + key + " is set twice");
        continue;
      }
      seen.push_back(key);
    }
    const std::vector<std::string> words = Words(value);
    if (key == "nodes") {
      // The value is split at its first '-'. For example, "101-132" gives first 101 and last 132,
      // which is 32 nodes.
      const size_t dash = value.find('-');
      std::optional<int> first, last;
      if (dash != std::string::npos) {
        first = Digits(Trimmed(value.substr(0, dash)), 1, kMaxNodeNumber);
        last = Digits(Trimmed(value.substr(dash + 1)), 1, kMaxNodeNumber);
      }
      // "132-101" is refused because last < first, and "5" with no dash leaves both empty. The
      // count must also fit kCallerListSlots.
      if (!first || !last || *last < *first || *last - *first + 1 > kCallerListSlots)
        faults.push_back(where + "nodes must be FIRST-LAST, node numbers from 1 to 999 (at most 250 nodes), not \"" +
                         value + "\"");
      else
        c.FirstNode = *first, c.LastNode = *last;
    } else if (key == "handshakes") {
      if (auto v = Digits(value, 1, kMaxHandshakes)) c.Handshakes = *v;
      else faults.push_back(where + "handshakes must be a number from 1 to 256, not \"" + value + "\"");
    } else if (key == "door-options") {
      if (const std::string fault = DoorOptionsFault(words); !fault.empty()) faults.push_back(where + fault);
      else c.DoorOptions = words;
    } else if (key == "bbs") {
      BbsAccount b;
      std::optional<int> nodes, minutes;
      // Four words are needed: tag, nodes, minutes and at least one word of name. The name is
      // taken from the raw value, so its inner spacing stays.
      if (words.size() >= 4) {
        nodes = Digits(words[1], 1, kMaxNodeNumber);
        minutes = Digits(words[2], 1, kMaxMinutes);
        b.Name = AfterWords(value, 3);
      }
      if (words.size() < 4 || !IsBbsTag(words[0]) || !nodes || !minutes) {
        faults.push_back(where + "bbs must be \"TAG NODES MINUTES NAME\" (a tag of 1 to 8 letters or digits, "
                                 "nodes 1 to 999, minutes 1 to 180), not \"" + value + "\"");
        continue;
      }
      // The tag is stored upper case, so password matching and the duplicate check compare like
      // with like.
      b.Tag = UpperCased(words[0]), b.Nodes = *nodes, b.Minutes = *minutes;
      // A second bbs line with the same tag in any case is a fault, and the first line is kept.
      if (!GoodName(b.Name)) faults.push_back(where + "the BBS's name must be 1 to 40 characters");
      else if (c.Bbs(b.Tag)) faults.push_back(where + "BBS " + b.Tag + " is named twice");
      else c.Bbses.push_back(b);
    } else if (key == "password") {
      // The hash is checked only for its "$argon2id$" prefix and a length of at most 256 bytes.
      if (words.size() != 2 || !IsBbsTag(words[0]) || !words[1].starts_with(kPasswordHashPrefix) ||
          words[1].size() > 256) {
        faults.push_back(where + "password must be \"TAG HASH\" as KTSERVER passwd writes it");
        continue;
      }
      passwords.push_back({where, UpperCased(words[0]), words[1]});
    } else {
      faults.push_back(where + "unknown setting \"" + key + "\"");
    }
  }
  // Tags are unique by now, so at most one BBS matches each password.
  for (const Password& p : passwords) {
    BbsAccount* b = nullptr;
    for (BbsAccount& named : c.Bbses)
      if (named.Tag == p.tag) b = &named;
    // A second password for one BBS is reported as a fault instead of replacing the first.
    if (!b) faults.push_back(p.where + "password for BBS " + p.tag + ", which has no bbs line");
    else if (!b->PasswordHash.empty()) faults.push_back(p.where + "BBS " + p.tag + " has two passwords");
    else b->PasswordHash = p.hash;
  }
  // Any fault from this call throws the whole result away; no partial settings are returned.
  if (faults.size() != faults_before) return std::nullopt;
  return c;
}

bool ServerConfigExists() {
  const GameFolder folder(".");
  return folder.Stat(folder.FindIgnoringCase(kServerConfigName)).has_value();
}

std::optional<ServerConfig> LoadServerConfig(std::vector<std::string>& faults) {
  std::optional<std::string> text;
  try {
    const GameFolder folder(".");
    // A negative descriptor is reported as a missing file. Anything the folder calls throw becomes
    // a fault through what().
    ScopedFd fd{folder.OpenExisting(folder.FindIgnoringCase(kServerConfigName), O_RDONLY)};
    if (fd.fd < 0) {
      faults.push_back("is missing: KTSERVER add TAG NAME makes it");
      return std::nullopt;
    }
    text = ReadToEnd(fd.fd, kMaxConfigBytes);
  } catch (const std::exception& e) {
    faults.push_back(e.what());
    return std::nullopt;
  }
  // ReadToEnd giving nothing is reported only as "cannot be read".
  if (!text) {
    faults.push_back("cannot be read");
    return std::nullopt;
  }
  return ParseServerConfig(*text, faults);
}

// The mode check runs even when loading failed. The password check needs parsed settings.
std::vector<std::string> ServerConfigFaults() {
  std::vector<std::string> faults;
  const std::optional<ServerConfig> config = LoadServerConfig(faults);
  const GameFolder folder(".");
  if (std::optional<struct stat> st = folder.Stat(folder.FindIgnoringCase(kServerConfigName));
      st && S_ISREG(st->st_mode) && (st->st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st->st_mode & 0777));
    faults.push_back(std::string("may be read by other users (mode ") + mode + "): chmod 600 " + kServerConfigName +
                     " keeps the BBSes' password hashes");
  }
  if (config)
    for (const BbsAccount& b : config->Bbses)
      if (b.PasswordHash.empty())
        faults.push_back("BBS " + b.Tag + " has no password, so its callers are refused: KTSERVER passwd " + b.Tag);
  return faults;
}

// The line goes at the end with no check for an existing tag. All lines are joined again with
// kLineEnd.
std::string WithBbsAdded(const std::string& text, const BbsAccount& account) {
  std::vector<std::string> lines = SplitTextLines(text);
  lines.push_back("bbs = " + account.Tag + " " + std::to_string(account.Nodes) + " " + std::to_string(account.Minutes) +
                  " " + account.Name);
  return JoinLines(lines);
}

// Every password line for the tag is dropped, and the new one goes right after the last bbs line
// for that tag, or at the end when there is none. For example, [bbs = RUSTY …, password = RUSTY
// old, # c] becomes [bbs = RUSTY …, password = RUSTY new, # c].
std::string WithPassword(const std::string& text, std::string_view tag, const std::string& hash) {
  const std::string wanted = UpperCased(std::string(tag));
  std::vector<std::string> lines;
  size_t after_bbs = std::string::npos;
  for (const std::string& line : SplitTextLines(text)) {
    if (IsKey(line, "password") && LineTag(line) == wanted) continue;
    lines.push_back(line);
    if (IsKey(line, "bbs") && LineTag(line) == wanted) after_bbs = lines.size();
  }
  const std::string password = "password = " + wanted + " " + hash;
  if (after_bbs == std::string::npos) lines.push_back(password);
  else lines.insert(lines.begin() + static_cast<long>(after_bbs), password);
  return JoinLines(lines);
}

// LineTag answers only for bbs and password lines, so both of the BBS's lines go and every other
// line stays.
std::string WithBbsRemoved(const std::string& text, std::string_view tag) {
  const std::string wanted = UpperCased(std::string(tag));
  std::vector<std::string> lines;
  for (const std::string& line : SplitTextLines(text))
    if (LineTag(line) != wanted) lines.push_back(line);
  return JoinLines(lines);
}

void WriteServerConfig(const std::string& text) {
  const GameFolder folder(".");
  const std::string name = folder.FindIgnoringCase(kServerConfigName);
  folder.Remove(kTempName);  // left by a killed run
  try {
    ScopedFd fd{folder.CreateNew(kTempName, O_WRONLY, name)};
    if (fd.fd < 0) ThrowErrno("cannot create " + folder.PathOf(kTempName));
    // The password hashes are the sysop's alone, whatever the folder allows,
    // from before the first byte is written.
    if (::fchmod(fd.fd, S_IRUSR | S_IWUSR) != 0) ThrowErrno("cannot keep " + folder.PathOf(kTempName) + " private");
    // The rename comes only after the whole text is written and flushed, so the old file stays
    // whole until it is replaced.
    WriteWhole(fd.fd, text.data(), text.size(), 0, folder.PathOf(kTempName));
    if (::fsync(fd.fd) != 0) ThrowErrno("cannot write " + folder.PathOf(kTempName));
    folder.Rename(kTempName, name);
  } catch (...) {
    folder.Remove(kTempName);
    throw;
  }
  // This runs after the rename and outside the try, so a failure here leaves the new file already
  // in place.
  folder.Sync();
}

}  // namespace kt
