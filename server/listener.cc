/*
 * Opens a listening socket at a parsed ADDRESS:PORT, then runs an accept loop that forks one child
 * per connection, and each child calls ServeConnection in a session of its own. The parent keeps
 * the pids of live children in a set and reaps ended ones without blocking before it counts them.
 * Once the count reaches the limit, it answers new connections with one line of text and closes
 * them. SIGTERM and SIGINT only set a flag that the loop checks between half-second polls, so
 * stopping closes the listener and leaves running calls alone.
 */
#include "server/listener.h"

#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <set>
#include <string>

#include "server/connection.h"
#include "server/server_log.h"

namespace kt {

namespace {

// Set only by the signal handler and read by the loop; poll's 500 ms timeout means a stop is seen
// within about half a second even with no connections.
volatile sig_atomic_t stop_listening = 0;
extern "C" void StopListening(int) { stop_listening = 1; }

// The socket's own address as "host:port".
std::string LocalAddress(int fd) {
  sockaddr_storage a{};
  socklen_t size = sizeof a;
  char host[NI_MAXHOST], port[NI_MAXSERV];
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0 ||
      ::getnameinfo(reinterpret_cast<sockaddr*>(&a), size, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "?";
  const std::string h = host;
  return (h.find(':') != std::string::npos ? "[" + h + "]" : h) + ":" + port;
}

int OpenListener(const ListenAddress& where, std::ostream& err) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  // An empty host gives getaddrinfo a null node, which with AI_PASSIVE yields the wildcard
  // address; AI_NUMERICSERV keeps the port from being looked up as a service name.
  const int failed = ::getaddrinfo(where.Host.empty() ? nullptr : where.Host.c_str(), where.Port.c_str(), &hints, &found);
  if (failed != 0) {
    err << "KTSERVER: cannot listen at " << where.Host << ":" << where.Port << ": " << ::gai_strerror(failed) << "\n";
    return -1;
  }
  int fd = -1;
  int error = 0;
  // Tries the found addresses in order and stops at the first that both binds and listens; `error`
  // keeps the errno of the last bind or listen failure for the message below.
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
      error = errno;
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) err << "KTSERVER: cannot listen at " << where.Host << ":" << where.Port << ": " << std::strerror(error) << "\n";
  return fd;
}

void Reap(std::set<pid_t>& children) {
  // waitpid(-1, WNOHANG) collects every child that has already ended and returns 0 as soon as none
  // has, so the loop never blocks here.
  for (pid_t pid; (pid = ::waitpid(-1, nullptr, WNOHANG)) > 0;) children.erase(pid);
}

}  // namespace

std::optional<ListenAddress> ParseListenAddress(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  ListenAddress where{text.substr(0, colon), text.substr(colon + 1)};
  if (where.Host.size() >= 2 && where.Host.front() == '[' && where.Host.back() == ']')
    where.Host = where.Host.substr(1, where.Host.size() - 2);
  if (where.Host == "*") where.Host.clear();
  // The length and digit checks come first, so stoi cannot throw or overflow; "70000" passes them
  // and is then refused by the 65535 limit.
  if (where.Port.empty() || where.Port.size() > 5 || where.Port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(where.Port) > 65535)
    return std::nullopt;
  return where;
}

int Listen(const ListenAddress& where, const std::string& kt, int most_connections, std::ostream& out,
           std::ostream& err) {
  const int listener = OpenListener(where, err);
  if (listener < 0) return 1;
  struct sigaction stop = {}, ignore = {};
  stop.sa_handler = StopListening;
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGTERM, &stop, nullptr);
  ::sigaction(SIGINT, &stop, nullptr);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  out << "KTSERVER: listening on " << LocalAddress(listener) << std::endl;
  std::set<pid_t> children;
  while (!stop_listening) {
    Reap(children);
    pollfd p = {listener, POLLIN, 0};
    if (::poll(&p, 1, 500) <= 0) continue;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Reaped again after accept so that children ending during the poll free their places before
    // the count.
    Reap(children);
    if (static_cast<int>(children.size()) >= most_connections) {
      // A flood: the connections already in hand end within seconds.
      LogServer(PeerAddress(fd), "refused: too many connections at once");
      // MSG_DONTWAIT means a peer that reads nothing cannot stall the accept loop on this send.
      const std::string line = std::string(kTooManyAtOnce) + "\r\n";
      ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(fd);
      continue;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      // A session of its own: a Ctrl-C at the listener's terminal ends no call.
      ::setsid();
      ::close(listener);
      // The child gets the default handlers back because only the parent's loop reads
      // stop_listening; SIGTERM then ends a call directly.
      struct sigaction standard = {};
      standard.sa_handler = SIG_DFL;
      ::sigaction(SIGTERM, &standard, nullptr);
      ::sigaction(SIGINT, &standard, nullptr);
      ServeConnection(fd, kt);
      ::_exit(0);
    }
    ::close(fd);
    // When fork fails, the connection is simply closed and nothing is counted; the parent closes
    // `fd` either way because the child holds its own copy.
    if (pid > 0) children.insert(pid);
  }
  ::close(listener);
  out << "KTSERVER: stopped listening; the calls in the game go on." << std::endl;
  return 0;
}

}  // namespace kt
