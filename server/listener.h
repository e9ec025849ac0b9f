#pragma once
// KTSERVER --listen ADDRESS:PORT: accepts connections itself and serves
// each in a process of its own (as inetd would start KTSERVER --inetd).

#include <iosfwd>
#include <optional>
#include <string>

namespace kt {

// ADDRESS:PORT as a host and a port: "[::1]:513" is {"::1", "513"}, a
// host of "" or "*" any address. nullopt unless PORT is 0 to 65535.
struct ListenAddress {
  std::string Host;  // "" for any address
  std::string Port;
};
std::optional<ListenAddress> ParseListenAddress(const std::string& text);

// Listens at `where` and serves connections until SIGTERM or SIGINT, with
// the game door `kt`. Says on `out` where it listens (the port chosen for
// port 0), once it does. The exit status: 1 when it cannot listen.
int Listen(const ListenAddress& where, const std::string& kt, int most_connections, std::ostream& out,
           std::ostream& err);

}  // namespace kt
