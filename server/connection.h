#pragma once
// One connection to the door server, from the handshake to the end of the
// call: the checks at the door, then the caller's kt call on the socket
// with a node of the server's range and a drop file the server writes.

#include <string>

namespace kt {

// How long a connection has to complete its handshake.
constexpr int kHandshakeSeconds = 10;

// The texts a refused connection is sent (a line each, then it is closed).
constexpr const char* kAccessDenied = "Access denied.";
constexpr const char* kAddressBanned = "Too many failed logins from your address; please try again later.";
constexpr const char* kTooManyAtOnce = "Too many connections at once; please try again in a moment.";
constexpr const char* kServerFull = "The game is full right now; please try again later.";
constexpr const char* kBbsFull = "The game is full for callers of your BBS right now; please try again later.";
constexpr const char* kNameRefused = "That name cannot be used in the game; please ask your sysop.";
constexpr const char* kServerClosed = "The game cannot take callers right now; please try again later.";

// Serves the connection on `fd` (a socket, closed at the end) in the game
// folder that is the current directory; returns when the call or the
// refusal is over. `kt` is the game door's program.
void ServeConnection(int fd, const std::string& kt);

// The address of the other end of socket `fd`, as text ("unknown" when it
// has none); an IPv4 address mapped into IPv6 is shown as IPv4.
std::string PeerAddress(int fd);

// The game door's program beside this one ("" when it is not there).
std::string DoorProgramPath();

}  // namespace kt
