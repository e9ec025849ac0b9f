#include "server/connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "door/cp437.h"
#include "gamedata/file_names.h"
#include "gamedata/system_error.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "server/password.h"
#include "server/rlogin.h"
#include "server/server_config.h"
#include "server/server_log.h"
#include "server/server_state.h"

namespace kt {

namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A real client sends its handshake as it connects: one that has come whole
// by then needs no place among the connections being handshaken.
constexpr milliseconds kGrace{250};
// How long a connection waits for a place among those being handshaken.
constexpr milliseconds kPlaceWait{2000};
// How often a connection being handshaken looks whether its place is asked for.
constexpr milliseconds kPlaceLook{100};
// The pause before a wrong password or tag is answered.
constexpr milliseconds kDeniedDelay{1000};
// How long a refused connection's last line waits to be read before the close.
constexpr milliseconds kLingerTime{1000};
// Terminal types that show no ANSI colours.
constexpr const char* kPlainTerminals[] = {"dumb", "ascii"};

int Remaining(Steady::time_point until) {
  return static_cast<int>(
      std::max<long long>(0, std::chrono::duration_cast<milliseconds>(until - Steady::now()).count()));
}

void Send(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a client that takes nothing is not waited for
    done += static_cast<size_t>(n);
  }
}

// Closes the connection; a line first when given, left a moment to be read
// (a close with unread input would throw the line away).
void Close(int fd, const std::string& line = "") {
  if (!line.empty()) {
    Send(fd, line + "\r\n");
    ::shutdown(fd, SHUT_WR);
    const Steady::time_point until = Steady::now() + kLingerTime;
    char drain[512];
    for (int left; (left = Remaining(until)) > 0;) {
      pollfd p = {fd, POLLIN, 0};
      if (::poll(&p, 1, left) <= 0) break;
      if (::recv(fd, drain, sizeof drain, 0) <= 0) break;
    }
  }
  ::close(fd);
}

enum class Handshake { kDone, kBad, kTimedOut, kGivenUp, kClosed };

// Waits until `until` for the whole handshake to stand in the socket,
// without taking it: true once it does (or bytes that cannot start one).
bool HandshakeWaiting(int fd, Steady::time_point until) {
  char bytes[3 * (kMaxHandshakeField + 1) + 1];
  for (;;) {
    const ssize_t n = ::recv(fd, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0) return true;  // closed: reading tells
    if (n > 0 && HandshakeReader::CompleteLength(std::string_view(bytes, static_cast<size_t>(n))) != 0) return true;
    const int left = Remaining(until);
    if (left <= 0) return false;
    if (n > 0) {
      std::this_thread::sleep_for(std::min(milliseconds(left), milliseconds(10)));
    } else {
      pollfd p = {fd, POLLIN, 0};
      ::poll(&p, 1, left);
    }
  }
}

// Reads the handshake a byte at a time until `deadline`; gives up its place
// when a newer connection asks for it.
Handshake ReadHandshake(int fd, HandshakeReader& reader, Steady::time_point deadline,
                        const std::optional<HandshakePlace>& place) {
  for (;;) {
    if (place && place->Wanted()) return Handshake::kGivenUp;
    const int left = Remaining(deadline);
    if (left <= 0) return Handshake::kTimedOut;
    pollfd p = {fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, std::min<int>(left, static_cast<int>(kPlaceLook.count())));
    if (ready < 0 && errno != EINTR) return Handshake::kClosed;
    if (ready <= 0) continue;
    char byte;
    const ssize_t n = ::recv(fd, &byte, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Handshake::kClosed;
    switch (reader.Take(byte)) {
      case HandshakeReader::Step::kDone: return Handshake::kDone;
      case HandshakeReader::Step::kBad: return Handshake::kBad;
      case HandshakeReader::Step::kMore: break;
    }
  }
}

std::string TimeOfDay(long long epoch_seconds) {
  const std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm local{};
  ::localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// DOOR32.SYS for the call: the socket as the line (handle 0, the door's
// standard input), the caller's BBS, his name, the account's minutes, the node.
std::string DropFileText(const BbsAccount& bbs, const std::string& name, bool ansi, int speed, int node) {
  std::string text;
  for (const std::string& line :
       {std::string("2"), std::string("0"), std::to_string(speed), bbs.Name, std::string("0"), name, name,
        std::string("10"), std::to_string(bbs.Minutes), std::string(ansi ? "1" : "0"), std::to_string(node)})
    text += line + kLineEnd;
  return text;
}

// The line speed of terminal/speed, 38400 when none is given.
int SpeedOf(const std::string& terminal_speed) {
  const size_t slash = terminal_speed.find('/');
  if (slash == std::string::npos) return 38400;
  const std::string digits = terminal_speed.substr(slash + 1);
  if (digits.empty() || digits.size() > 7 || digits.find_first_not_of("0123456789") != std::string::npos) return 38400;
  return std::stoi(digits);
}

// The caller's call: kt on the socket as its standard input and output, in
// a session of its own (no terminal of the server's becomes its console).
// Returns kt's exit status (128 + signal, -1 when it could not start).
int RunCall(int fd, const std::string& kt, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(kt.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fd);
    return -1;
  }
  if (pid == 0) {
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    if (::dup2(fd, 0) < 0 || ::dup2(fd, 1) < 0 || null < 0 || ::dup2(null, 2) < 0) ::_exit(127);
    ::close_range(3, ~0U, 0);
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    for (int sig : {SIGPIPE, SIGHUP, SIGTERM, SIGINT, SIGCHLD}) ::sigaction(sig, &standard, nullptr);
    ::execv(kt.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace

std::string PeerAddress(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return "unknown";
  char text[INET6_ADDRSTRLEN] = "unknown";
  if (peer.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, text, sizeof text);
  } else if (peer.ss_family == AF_INET6) {
    const in6_addr& a = reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&a)) ::inet_ntop(AF_INET, &a.s6_addr[12], text, sizeof text);
    else ::inet_ntop(AF_INET6, &a, text, sizeof text);
  }
  return text;
}

std::string DoorProgramPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return FindFileIgnoringCase((self.parent_path() / "kt").string()).value_or("");
}

void ServeConnection(int fd, const std::string& kt) {
  const Steady::time_point start = Steady::now();
  const Steady::time_point deadline = start + std::chrono::seconds(kHandshakeSeconds);
  const std::string address = PeerAddress(fd);
  std::vector<std::string> faults;
  const std::optional<ServerConfig> config = LoadServerConfig(faults);
  if (!config || kt.empty()) {
    LogServer(address, "refused: " + (config ? std::string("the game door kt is not beside KTSERVER")
                                             : std::string(kServerConfigName) + ": " + faults.front()));
    Close(fd, kServerClosed);
    return;
  }
  std::optional<ServerFolder> server;
  try {
    server.emplace();
  } catch (const std::exception& e) {
    LogServer(address, std::string("refused: ") + e.what());
    Close(fd, kServerClosed);
    return;
  }
  const long long now = std::time(nullptr);
  if (std::optional<long long> until = AddressBannedUntil(*server, address, now)) {
    LogServer(address, "refused: " + std::to_string(kBanFailures) + " failed logins, shut out until " + TimeOfDay(*until));
    Close(fd, kAddressBanned);
    return;
  }

  // The handshake: at once for a real client; else with a place among the
  // connections being handshaken, for at most kHandshakeSeconds in all.
  std::optional<HandshakePlace> place;
  if (!HandshakeWaiting(fd, start + kGrace)) {
    place = HandshakePlace::Take(*server, config->Handshakes, std::min(deadline, Steady::now() + kPlaceWait));
    if (!place) {
      LogServer(address, "refused: too many connections being handshaken at once");
      Close(fd, kTooManyAtOnce);
      return;
    }
  }
  HandshakeReader reader;
  switch (ReadHandshake(fd, reader, deadline, place)) {
    case Handshake::kDone: break;
    case Handshake::kBad:
      LogServer(address, "refused: not an rlogin handshake");
      Close(fd);
      return;
    case Handshake::kTimedOut:
      LogServer(address, "closed: handshake not completed within " + std::to_string(kHandshakeSeconds) + " seconds");
      Close(fd);
      return;
    case Handshake::kGivenUp:
      LogServer(address, "closed: handshake not completed, its place taken by a newer connection");
      Close(fd);
      return;
    case Handshake::kClosed:
      LogServer(address, "closed: the connection ended within the handshake");
      Close(fd);
      return;
  }
  place.reset();
  const RloginHandshake& h = reader.handshake();

  // The BBS and its password.
  const std::optional<GuestUser> guest = ParseServerUser(h.ServerUser);
  const BbsAccount* bbs = guest ? config->Bbs(guest->Tag) : nullptr;
  const std::string who = guest ? "[" + guest->Tag + "]" + LoggedText(guest->Name) : "\"" + LoggedText(h.ServerUser) + "\"";
  std::string denied;
  if (!guest) {
    denied = "server-user is not [TAG]Name";
  } else if (!bbs) {
    denied = "no BBS has the tag " + guest->Tag;
  } else if (bbs->PasswordHash.empty()) {
    denied = "BBS " + bbs->Tag + " has no password yet (KTSERVER passwd " + bbs->Tag + ")";
  }
  bool matches = false;
  if (denied.empty()) matches = PasswordMatches(bbs->PasswordHash, h.ClientUser);
  else SpendPasswordCheck(h.ClientUser);
  if (!matches) {
    if (denied.empty()) denied = "wrong password";
    NoteFailedLogin(*server, address, std::time(nullptr));
    LogServer(address, "refused " + who + ": " + denied);
    std::this_thread::sleep_for(kDeniedDelay);
    Close(fd, kAccessDenied);
    return;
  }
  if (!IsUsableGuestName(guest->Name)) {
    LogServer(address, "refused " + who + ": the name cannot be used (empty, too long, or a character the game cannot keep)");
    Close(fd, kNameRefused);
    return;
  }

  // A node of the server's range, within the BBS's share.
  NodeClaim node = NodeClaim::Take(*server, bbs->Tag, bbs->Nodes, config->FirstNode, config->LastNode);
  if (node.refusal() != NodeClaim::Refusal::kNone) {
    const bool bbs_full = node.refusal() == NodeClaim::Refusal::kBbsFull;
    LogServer(address, "refused " + who + ": " +
                           (bbs_full ? "BBS " + bbs->Tag + " has all its " + std::to_string(bbs->Nodes) + " nodes in use"
                                     : std::string("every node of the server is in use")));
    Close(fd, bbs_full ? kBbsFull : kServerFull);
    return;
  }
  const std::optional<std::string> terminal = TerminalTypeOf(h.TerminalSpeed);
  bool ansi = true;
  for (const char* plain : kPlainTerminals) ansi = ansi && terminal != plain;
  const std::string drop_name = "node" + std::to_string(node.node()) + ".sys";
  try {
    server->folder().Replace(drop_name, drop_name + ".tmp",
                             DropFileText(*bbs, guest->Name, ansi, SpeedOf(h.TerminalSpeed), node.node()), false);
  } catch (const std::exception& e) {
    LogServer(address, "refused " + who + ": " + e.what());
    Close(fd, kServerClosed);
    return;
  }
  // The call is taken: the zero byte, then the game speaks. The line is the
  // client's bytes as they are: no telnet, 255 is a byte like any other.
  Send(fd, std::string(1, '\0'));
  std::vector<std::string> args = {"--no-telnet", TelnetCallerWantsUtf8(terminal) ? "--utf8" : "--cp437", "--guest",
                                   bbs->Tag};
  args.insert(args.end(), config->DoorOptions.begin(), config->DoorOptions.end());
  args.push_back(server->folder().PathOf(drop_name));
  LogServer(address, "call " + who + " of " + bbs->Name + " on node " + std::to_string(node.node()));
  const Steady::time_point began = Steady::now();
  const int status = RunCall(fd, kt, args);
  const long long minutes = std::chrono::duration_cast<std::chrono::minutes>(Steady::now() - began).count();
  LogServer(address, "end " + who + " on node " + std::to_string(node.node()) + " after " + std::to_string(minutes) +
                         " min (" + (status < 0 ? std::string("kt did not start") : "status " + std::to_string(status)) +
                         ")");
  try {
    server->folder().Remove(drop_name);
  } catch (const std::exception&) {
    // written anew by the node's next call
  }
}

}  // namespace kt
