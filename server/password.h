#pragma once
// A BBS's password, kept only as a slow salted hash: Argon2id through
// libsodium (crypto_pwhash_str), a standard encoded string that carries its
// own salt and costs, checked by the library in constant time.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace kt {

// The fewest and most characters of a password; it travels in the rlogin
// handshake, so no control byte.
constexpr size_t kMinPasswordSize = 8;
constexpr size_t kMaxPasswordSize = 128;

// Why `password` cannot be a BBS's password ("" when it can).
std::string PasswordFault(std::string_view password);

// The hash of a new password (a fresh random salt each time). Throws
// std::runtime_error when the library fails (out of memory).
std::string HashPassword(std::string_view password);

// `password` is the one `hash` was made from.
bool PasswordMatches(const std::string& hash, std::string_view password);

// Spends the time of a check against a stored hash, for a tag the server
// does not know: a wrong tag and a wrong password take alike.
void SpendPasswordCheck(std::string_view password);

// KTSERVER passwd: the new password, read twice without echo from the
// terminal `fd` (prompts on `out`), or once from `in` when `fd` is no
// terminal. nullopt (and a line on `out`) when it was not given or the two
// differ.
std::optional<std::string> ReadNewPassword(int fd, std::istream& in, std::ostream& out, const std::string& tag);

}  // namespace kt
