#pragma once
// What the door server's processes share, one process per connection: the
// server's own folder `ktserver/` in the game folder (mode 700), with
//   ktserver.lck  byte locks: which connections are being handshaken, which
//                 nodes are taken and by which BBS; each lock is dropped by
//                 the kernel with its process, however it ends;
//   failures      the recent failed logins, one "ADDRESS SECONDS" line each;
//   nodeN.sys     the drop file of the call on node N.
// The same whether KTSERVER --listen forks the connections or inetd starts
// one KTSERVER --inetd per connection.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/game_folder.h"

namespace kt {

constexpr const char* kServerFolderName = "ktserver";

// The server's folder, made when missing; a link or anything but a folder
// under its name is refused (NotAPlainFileError). Throws std::system_error.
class ServerFolder {
 public:
  ServerFolder();
  ~ServerFolder();
  ServerFolder(const ServerFolder&) = delete;
  ServerFolder& operator=(const ServerFolder&) = delete;

  const GameFolder& folder() const { return folder_; }
  int lock_fd() const { return lock_fd_; }

 private:
  GameFolder folder_;
  int lock_fd_ = -1;
};

// One of the places for connections being handshaken. A newcomer that finds
// them all taken asks the oldest to give its place up: real clients send
// their handshake at once, so the oldest is the likeliest to be a connection
// that never will, and a flood of them cannot keep a real caller out.
class HandshakePlace {
 public:
  // A place among `count`, waiting until `give_up` for one to be given up.
  static std::optional<HandshakePlace> Take(const ServerFolder& server, int count,
                                            std::chrono::steady_clock::time_point give_up);
  HandshakePlace(HandshakePlace&& other) noexcept;
  HandshakePlace& operator=(HandshakePlace&& other) noexcept;
  ~HandshakePlace();
  // A newcomer asks for this place: the connection is to be closed.
  bool Wanted() const;

 private:
  HandshakePlace(int fd, int place) : fd_(fd), place_(place) {}
  int fd_ = -1;
  int place_ = -1;
};

// A node of the server's range held by a call for as long as this object
// (and the process) lives.
class NodeClaim {
 public:
  enum class Refusal { kNone, kBbsFull, kServerFull };
  // The first free node of first..last for a caller of BBS `tag`, unless
  // the BBS has `bbs_nodes` nodes already or every node is taken.
  static NodeClaim Take(const ServerFolder& server, const std::string& tag, int bbs_nodes, int first, int last);
  NodeClaim(NodeClaim&& other) noexcept;
  NodeClaim& operator=(NodeClaim&&) = delete;
  ~NodeClaim();
  int node() const { return node_; }
  Refusal refusal() const { return refusal_; }

 private:
  NodeClaim(int fd, int node, Refusal refusal) : fd_(fd), node_(node), refusal_(refusal) {}
  int fd_ = -1;
  int node_ = 0;
  Refusal refusal_ = Refusal::kNone;
};

// Failed logins: an address that failed kBanFailures times within
// kBanWindowSeconds is refused for kBanSeconds after the last of them.
constexpr int kBanFailures = 5;
constexpr long long kBanWindowSeconds = 60;
constexpr long long kBanSeconds = 600;

// The rule over one address's failure times (seconds, any order): until
// when it is refused, or nullopt when it is not.
std::optional<long long> BannedUntil(std::vector<long long> failures, long long now);

// Until when `address` is refused (seconds since the epoch), or nullopt.
std::optional<long long> AddressBannedUntil(const ServerFolder& server, const std::string& address, long long now);
// Notes a failed login from `address` at `now`.
void NoteFailedLogin(const ServerFolder& server, const std::string& address, long long now);

}  // namespace kt
