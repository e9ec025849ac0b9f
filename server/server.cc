/*
 * Dispatches KTSERVER's command line. add, passwd and remove edit ktserver.cfg: each gets the
 * file's text and parsed settings through ConfigToChange, checks the request against the settings,
 * and writes back the text as changed by WithBbsAdded, WithPassword or WithBbsRemoved. A file that
 * fails to parse is refused before any edit is made. --listen first checks the folder, the
 * settings and the door program with ReadyToServe and then listens. --inetd serves the single
 * connection on standard input.
 */
#include "server/server.h"

#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <istream>
#include <ostream>

#include "gamedata/folder_checks.h"
#include "gamedata/game_folder.h"
#include "gamedata/guest_name.h"
#include "gamedata/text.h"
#include "server/connection.h"
#include "server/listener.h"
#include "server/password.h"
#include "server/server_config.h"

namespace kt {

namespace {

constexpr int kDefaultBbsNodes = 4;
constexpr int kDefaultMinutes = 60;
constexpr size_t kMaxBbsName = 40;
// Room for the connections of the calls and of a flood's handshakes being cut short.
constexpr int kSpareConnections = 64;

constexpr const char* kUsage[] = {
    "Korvex Trader's door server: other BBSes send their callers into the game over rlogin.",
    "Usage: KTSERVER --listen ADDRESS:PORT   accept connections (e.g. 0.0.0.0:2513, [::]:2513)",
    "       KTSERVER --inetd                 serve the connection on standard input (xinetd,",
    "                                        a systemd socket unit with Accept=yes)",
    "       KTSERVER add TAG NAME [--nodes N] [--minutes M]",
    "                                        take the callers of a BBS (4 nodes, 60 minutes)",
    "       KTSERVER passwd TAG              set the BBS's password (asked for without echo,",
    "                                        or one line of standard input)",
    "       KTSERVER remove TAG              take no more callers of the BBS",
    "Run in the game folder; the BBSes are kept in ktserver.cfg, every call and refusal",
    "is a line in ktserver.log. KTSYSOP check reports faults of ktserver.cfg.",
};

// The usage goes to `out` for --help and to `err` for a bad command line, with the matching
// status.
int Usage(std::ostream& out, int status) {
  for (const char* line : kUsage) out << line << "\n";
  return status;
}

// Always returns 1, so callers can write `return Refuse(...)`.
int Refuse(std::ostream& err, const std::string& text) {
  err << "KTSERVER: " << text << "\n";
  return 1;
}

// ktserver.cfg's text and settings for a change; nullopt (and the faults on
// `err`) when it has faults. A missing file is a new one.
std::optional<std::pair<std::string, ServerConfig>> ConfigToChange(bool create, std::ostream& err) {
  std::string text;
  try {
    const GameFolder folder(".");
    std::optional<std::string> read = folder.Read(folder.FindIgnoringCase(kServerConfigName));
    // Only add passes `create`; for passwd and remove a missing file is refused, while add starts
    // from NewServerConfigText.
    if (!read && !create) {
      Refuse(err, std::string(kServerConfigName) + " is missing: KTSERVER add TAG NAME makes it");
      return std::nullopt;
    }
    text = read.value_or(NewServerConfigText());
  } catch (const std::exception& e) {
    Refuse(err, e.what());
    return std::nullopt;
  }
  std::vector<std::string> faults;
  std::optional<ServerConfig> config = ParseServerConfig(text, faults);
  if (!config) {
    // Faults pass through WithoutControlBytes so that no control byte from the file reaches the
    // terminal.
    for (const std::string& f : faults) err << kServerConfigName << ": " << WithoutControlBytes(f) << "\n";
    Refuse(err, std::string(kServerConfigName) + " has faults; mend them first. Nothing was changed.");
    return std::nullopt;
  }
  // Both are kept because the checks use the parsed settings while the edit rewrites the text.
  return std::make_pair(text, *config);
}

// Returns 0 or Refuse's 1, so callers can stop with `if (const int status = Write(...)) return
// status`.
int Write(const std::string& text, std::ostream& err) {
  try {
    WriteServerConfig(text);
    return 0;
  } catch (const std::exception& e) {
    return Refuse(err, std::string(e.what()) + ". Nothing was changed.");
  }
}

std::optional<int> Count(const std::string& text, int low, int high) {
  // At most four digits keeps stoi in range; "0999" is 999, and "10000" fails on length before the
  // range check.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int v = std::stoi(text);
  return v >= low && v <= high ? std::optional<int>(v) : std::nullopt;
}

int AddCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  BbsAccount bbs{"", "", kDefaultBbsNodes, kDefaultMinutes, ""};
  std::vector<std::string> name;
  // Options may come anywhere; the first other word is the tag and the rest is the name: "add ab1
  // My BBS --nodes 8" gives tag AB1, name "My BBS" and 8 nodes.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--nodes" || args[i] == "--minutes") {
      // An option with no value after it counts as a bad number and is refused.
      std::optional<int> v = i + 1 < args.size() ? Count(args[i + 1], 1, args[i] == "--nodes" ? 999 : 180) : std::nullopt;
      if (!v) return Refuse(err, args[i] == "--nodes" ? "--nodes takes a number from 1 to 999"
                                                      : "--minutes takes a number from 1 to 180");
      (args[i] == "--nodes" ? bbs.Nodes : bbs.Minutes) = *v;
      ++i;
    } else if (bbs.Tag.empty() && name.empty()) {
      bbs.Tag = args[i];
    } else {
      name.push_back(args[i]);
    }
  }
  // The name's words are joined with single spaces, however they were split on the command line.
  for (const std::string& word : name) bbs.Name += (bbs.Name.empty() ? "" : " ") + word;
  if (!IsBbsTag(bbs.Tag)) return Refuse(err, "a BBS's tag is 1 to 8 letters or digits: KTSERVER add TAG NAME");
  bbs.Tag = UpperCased(bbs.Tag);
  if (bbs.Name.empty() || bbs.Name.size() > kMaxBbsName || WithoutControlBytes(bbs.Name) != bbs.Name)
    return Refuse(err, "a BBS's name is 1 to 40 characters: KTSERVER add TAG NAME");
  auto current = ConfigToChange(true, err);
  if (!current) return 1;
  // The tag is upper-cased before this lookup; a tag already present is refused before anything is
  // written.
  if (current->second.Bbs(bbs.Tag)) return Refuse(err, "BBS " + bbs.Tag + " is there already. Nothing was changed.");
  if (const int status = Write(WithBbsAdded(current->first, bbs), err)) return status;
  out << "BBS " << bbs.Tag << " (" << bbs.Name << ") added: " << bbs.Nodes << " nodes, " << bbs.Minutes
      << " minutes a call.\nSet its password with KTSERVER passwd " << bbs.Tag << ".\n";
  return 0;
}

int PasswdCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return Refuse(err, "passwd takes the BBS's tag: KTSERVER passwd TAG");
  auto current = ConfigToChange(false, err);
  if (!current) return 1;
  // From here on the stored account's Tag, not the text typed, names the BBS in the edit and the
  // messages.
  const BbsAccount* bbs = current->second.Bbs(args[1]);
  if (!bbs) return Refuse(err, "no BBS has the tag " + WithoutControlBytes(args[1]) + ": KTSERVER add TAG NAME first");
  const std::string tag = bbs->Tag;
  std::optional<std::string> password = ReadNewPassword(STDIN_FILENO, in, out, tag);
  if (!password) return 1;
  std::string hash;
  // HashPassword throws when libsodium fails, and that becomes a refusal with the file unchanged.
  try {
    hash = HashPassword(*password);
  } catch (const std::exception& e) {
    return Refuse(err, std::string(e.what()) + ". Nothing was changed.");
  }
  if (const int status = Write(WithPassword(current->first, tag, hash), err)) return status;
  out << "The password of BBS " << tag << " is set.\n";
  return 0;
}

int RemoveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return Refuse(err, "remove takes the BBS's tag: KTSERVER remove TAG");
  auto current = ConfigToChange(false, err);
  if (!current) return 1;
  const BbsAccount* bbs = current->second.Bbs(args[1]);
  if (!bbs) return Refuse(err, "no BBS has the tag " + WithoutControlBytes(args[1]) + ". Nothing was changed.");
  const std::string tag = bbs->Tag;
  if (const int status = Write(WithBbsRemoved(current->first, tag), err)) return status;
  // Only the entry in ktserver.cfg goes; the game's data is not touched here.
  out << "BBS " << tag << " removed: its callers are refused from now on (its players stay in the game).\n";
  return 0;
}

// What serving needs: a game, usable settings and the door beside KTSERVER.
std::optional<ServerConfig> ReadyToServe(const std::string& kt, std::ostream& err) {
  // The checks run in order, and the first failure ends serving with status 1.
  if (!FolderHoldsGame()) {
    Refuse(err, NoGameText());
    return std::nullopt;
  }
  std::vector<std::string> faults;
  std::optional<ServerConfig> config = LoadServerConfig(faults);
  // Faults are printed whether or not the settings load; only a nullopt stops serving.
  for (const std::string& f : faults) err << kServerConfigName << ": " << WithoutControlBytes(f) << "\n";
  if (!config) return std::nullopt;
  // DoorProgramPath gives "" when the door program is not beside KTSERVER.
  if (kt.empty()) {
    Refuse(err, "the game door kt is not beside KTSERVER");
    return std::nullopt;
  }
  return config;
}

}  // namespace

int ServerMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, 1);
  const std::string& command = args[0];
  if (command == "--help" && args.size() == 1) return Usage(out, 0);
  if (command == "add") return AddCommand(args, out, err);
  if (command == "passwd") return PasswdCommand(args, in, out, err);
  if (command == "remove") return RemoveCommand(args, out, err);
  if (command == "--listen" && args.size() == 2) {
    const std::optional<ListenAddress> where = ParseListenAddress(args[1]);
    if (!where) return Refuse(err, "--listen takes ADDRESS:PORT (e.g. 0.0.0.0:2513 or [::]:2513)");
    const std::string kt = DoorProgramPath();
    const std::optional<ServerConfig> config = ReadyToServe(kt, err);
    if (!config) return 1;
    // The child limit is the nodes plus twice the handshake setting plus the spare room: 8 nodes
    // and Handshakes 4 give 8 + 8 + 64 = 80.
    return Listen(*where, kt, config->NodeCount() + 2 * config->Handshakes + kSpareConnections, out, err);
  }
  if (command == "--inetd" && args.size() == 1) {
    // The connection is standard input; what the server would say on its
    // other outputs must not reach the caller (xinetd hands him all three).
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // When /dev/null cannot be opened, both outputs are left as they are.
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    // No ReadyToServe check runs here; ServeConnection gets the door path even when it is "".
    ServeConnection(STDIN_FILENO, DoorProgramPath());
    return 0;
  }
  // The unknown word goes through WithoutControlBytes before it is echoed on `err`.
  err << "KTSERVER: unknown command or option \"" << WithoutControlBytes(command) << "\"\n";
  return Usage(err, 1);
}

}  // namespace kt
