#include "tests/rlogin_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace kt::testing {

namespace {

int MsLeft(std::chrono::steady_clock::time_point deadline) {
  return static_cast<int>(std::max<long long>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count()));
}

}  // namespace

RloginClient::RloginClient(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
    throw std::runtime_error("cannot connect to the door server");
}

RloginClient::~RloginClient() { Close(); }

void RloginClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void RloginClient::Handshake(const std::string& password, const std::string& server_user, const std::string& terminal) {
  Send(std::string(1, '\0') + password + '\0' + server_user + '\0' + terminal + '\0');
}

void RloginClient::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && fd_ >= 0) {
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

bool RloginClient::ReadSome(int timeout_ms) {
  if (closed_ || fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return true;
  char buf[4096];
  const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
  if (n <= 0) {
    closed_ = true;
    return false;
  }
  output_.append(buf, static_cast<size_t>(n));
  return true;
}

bool RloginClient::Expect(const std::string& text, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const size_t at = output_.find(text, expect_from_);
    if (at != std::string::npos) {
      expect_from_ = at + text.size();
      return true;
    }
    const int left = MsLeft(deadline);
    if (left <= 0 || !ReadSome(std::min(left, 100))) return output_.find(text, expect_from_) != std::string::npos;
  }
}

bool RloginClient::ExpectAccepted(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (output_.empty() && MsLeft(deadline) > 0 && ReadSome(std::min(MsLeft(deadline), 100))) {
  }
  if (output_.empty() || output_[0] != '\0') return false;
  expect_from_ = std::max<size_t>(expect_from_, 1);
  return true;
}

bool RloginClient::ExpectClosed(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (MsLeft(deadline) > 0)
    if (!ReadSome(std::min(MsLeft(deadline), 100))) return true;
  return closed_;
}

}  // namespace kt::testing
