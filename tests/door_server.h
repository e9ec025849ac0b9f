#pragma once
// The real KTSERVER --listen on a loopback port chosen by the system, in the
// current directory (a game folder), for the door server's whole-call tests.

#include <string>
#include <vector>

namespace kt::testing {

class DoorServer {
 public:
  // Starts `program` --listen 127.0.0.1:0 and waits until it listens.
  explicit DoorServer(const std::string& program);
  // Stops the listener, then waits (bounded) for every process it started
  // for a connection to end: their clients are gone by then.
  ~DoorServer();
  DoorServer(const DoorServer&) = delete;
  DoorServer& operator=(const DoorServer&) = delete;

  int port() const { return port_; }
  // The lines of ktserver.log so far.
  std::vector<std::string> Log() const;
  // Waits until a line of ktserver.log holds `text`; false after the patience.
  bool LogHas(const std::string& text) const;

 private:
  int pid_ = -1;
  int port_ = 0;
  std::string folder_;
};

}  // namespace kt::testing
