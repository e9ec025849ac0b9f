#pragma once
// The door server's settings, ktserver.cfg in the game folder: text lines of
// `key = value`, `#` starting a comment. One `bbs = TAG NODES MINUTES NAME`
// line per BBS whose callers the server takes, and one `password = TAG HASH`
// line per BBS, the password kept only as a slow salted hash (Argon2id). The
// file is the sysop's alone (mode 600): KTSERVER writes it so.
//
//   nodes = 101-132          the node numbers of the server's callers
//   handshakes = 16          connections being handshaken at once
//   door-options = --web /srv/www/korvex
//   bbs = RUSTY 4 60 Rusty Nail
//   password = RUSTY $argon2id$v=19$m=19456,t=2,p=1$...

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

constexpr const char* kServerConfigName = "ktserver.cfg";

// A BBS whose callers the server takes.
struct BbsAccount {
  std::string Tag;           // 1 to 8 letters or digits, upper case
  std::string Name;          // shown beside its callers' names
  int Nodes = 0;             // the most of its callers in the game at once
  int Minutes = 0;           // each call's time
  std::string PasswordHash;  // "" until KTSERVER passwd sets one
};

struct ServerConfig {
  int FirstNode = 101;
  int LastNode = 132;
  int Handshakes = 16;
  // Door options kt gets for every call (--web DIR and the like).
  std::vector<std::string> DoorOptions;
  std::vector<BbsAccount> Bbses;  // in file order

  int NodeCount() const { return LastNode - FirstNode + 1; }
  // The BBS with `tag` (any case); nullptr when there is none.
  const BbsAccount* Bbs(std::string_view tag) const;
};

// The defaults a new ktserver.cfg is written with.
std::string NewServerConfigText();

// Reads the settings; every fault is one line in `faults` ("line 4: ...").
// nullopt when any fault was found.
std::optional<ServerConfig> ParseServerConfig(const std::string& text, std::vector<std::string>& faults);

// ktserver.cfg of the current folder; nullopt (and the reason in `faults`,
// without the file's name) when it is missing, cannot be read or has faults.
bool ServerConfigExists();
std::optional<ServerConfig> LoadServerConfig(std::vector<std::string>& faults);

// What KTSYSOP check reports of ktserver.cfg: every fault LoadServerConfig
// finds, a file other users may read, and each BBS without a password.
std::vector<std::string> ServerConfigFaults();

// The settings' text with one BBS's lines changed, every other line kept
// as it is: `account` added at the end, or its password line set (added
// after its bbs line), or its lines removed.
std::string WithBbsAdded(const std::string& text, const BbsAccount& account);
std::string WithPassword(const std::string& text, std::string_view tag, const std::string& hash);
std::string WithBbsRemoved(const std::string& text, std::string_view tag);

// Writes ktserver.cfg anew (beside it first, then renamed over it), for
// its owner alone. Throws std::system_error.
void WriteServerConfig(const std::string& text);

}  // namespace kt
