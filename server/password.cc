#include "server/password.h"

#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <istream>
#include <ostream>
#include <stdexcept>

#include "gamedata/text.h"

namespace kt {

namespace {

// Argon2id with 19 MiB and two passes, the floor OWASP recommends: a login
// takes a few tens of milliseconds, and twenty logins at once under 400 MiB.
constexpr unsigned long long kHashPasses = 2;
constexpr size_t kHashMemory = 19 * 1024 * 1024;

void StartSodium() {
  if (::sodium_init() < 0) throw std::runtime_error("the password library (libsodium) cannot start");
}

// A line typed on the terminal `fd` without echo; nullopt at the end of input.
std::optional<std::string> ReadHidden(int fd, std::istream& in, std::ostream& out, const std::string& prompt) {
  out << prompt << std::flush;
  termios saved{};
  const bool terminal = ::tcgetattr(fd, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  std::string line;
  const bool got = static_cast<bool>(std::getline(in, line));
  if (terminal) ::tcsetattr(fd, TCSAFLUSH, &saved);
  if (!got) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::string PasswordFault(std::string_view password) {
  if (password.size() < kMinPasswordSize) return "A password needs at least 8 characters.";
  if (password.size() > kMaxPasswordSize) return "A password may have at most 128 characters.";
  if (WithoutControlBytes(password) != password) return "A password cannot hold control characters.";
  return "";
}

std::string HashPassword(std::string_view password) {
  StartSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (::crypto_pwhash_str(hash, password.data(), password.size(), kHashPasses, kHashMemory) != 0)
    throw std::runtime_error("the password could not be hashed (out of memory)");
  return hash;
}

bool PasswordMatches(const std::string& hash, std::string_view password) {
  StartSodium();
  return ::crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void SpendPasswordCheck(std::string_view password) {
  // Hashing costs what a check costs: the same passes over the same memory.
  HashPassword(password);
}

std::optional<std::string> ReadNewPassword(int fd, std::istream& in, std::ostream& out, const std::string& tag) {
  const bool terminal = ::isatty(fd);
  std::optional<std::string> first =
      terminal ? ReadHidden(fd, in, out, "New password for BBS " + tag + ": ") : ReadHidden(-1, in, out, "");
  if (!first) {
    out << "No password was given; nothing was changed.\n";
    return std::nullopt;
  }
  if (const std::string fault = PasswordFault(*first); !fault.empty()) {
    out << fault << " Nothing was changed.\n";
    return std::nullopt;
  }
  if (terminal) {
    std::optional<std::string> again = ReadHidden(fd, in, out, "The same again: ");
    if (!again || *again != *first) {
      out << "The two passwords differ; nothing was changed.\n";
      return std::nullopt;
    }
  }
  return first;
}

}  // namespace kt
