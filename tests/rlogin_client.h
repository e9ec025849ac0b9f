#pragma once
// A BBS's rlogin door client, as the tests' caller of the door server: a
// TCP connection to the loopback port, the handshake bytes, then keys sent
// and the game's output read like PtyProcess.

#include <string>

#include "tests/patience.h"

namespace kt::testing {

class RloginClient {
 public:
  explicit RloginClient(int port);  // connects to 127.0.0.1:port
  ~RloginClient();
  RloginClient(const RloginClient&) = delete;
  RloginClient& operator=(const RloginClient&) = delete;

  // A zero byte, then client-user, server-user and terminal/speed, each ended by a zero byte.
  void Handshake(const std::string& password, const std::string& server_user, const std::string& terminal = "dumb/38400");
  void Send(const std::string& bytes);
  // Waits until `text` has come since the last Expect; false after `timeout_ms`.
  bool Expect(const std::string& text, int timeout_ms = kPatienceMs);
  // Waits for the server's zero byte that takes the call, as the first byte.
  bool ExpectAccepted(int timeout_ms = kPatienceMs);
  // Waits until the server closes the connection; false after `timeout_ms`.
  bool ExpectClosed(int timeout_ms = kPatienceMs);
  void Close();
  const std::string& Output() const { return output_; }

 private:
  // Reads what comes within `timeout_ms`; false once the connection is closed.
  bool ReadSome(int timeout_ms);
  int fd_ = -1;
  bool closed_ = false;
  std::string output_;
  size_t expect_from_ = 0;
};

}  // namespace kt::testing
