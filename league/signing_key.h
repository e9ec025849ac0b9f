#pragma once
// Each BBS of the league signs its own packets: an Ed25519 key pair, the
// private key in ktleague.key in the game folder (PKCS#8 PEM, mode 600,
// made by KTLEAGUE keygen), the public key in every other member's settings
// as 64 lowercase hex digits.

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/file_names.h"
#include "league/league_key.h"

namespace kt {

// This BBS's private key.
class SigningKey {
 public:
  // A new key from the system's random source. Throws std::runtime_error.
  static SigningKey Generate();
  // The key of 32 seed bytes (the tests and the fuzzer: a fixed key).
  static SigningKey FromSeed(std::string_view seed);
  // The key of a PKCS#8 PEM text; nullopt (and why) when it holds none.
  static std::optional<SigningKey> FromPem(const std::string& pem, std::string& why);

  std::string Pem() const;
  LeaguePublicKey Public() const;
  // The 64-byte signature of `bytes`.
  std::string Sign(std::string_view bytes) const;

 private:
  explicit SigningKey(EVP_PKEY* key) : key_(key, EVP_PKEY_free) {}
  std::shared_ptr<EVP_PKEY> key_;
};

// Whether `signature` (64 bytes) is `key`'s signature of `bytes`.
bool SignatureHolds(const LeaguePublicKey& key, std::string_view bytes, std::string_view signature);

// Creates ktleague.key in the current folder, exclusively and readable by
// its owner only; the new key. nullopt when the file exists. Throws
// std::system_error.
std::optional<SigningKey> CreateLeagueKeyFile();
// This BBS's key from ktleague.key (found without regard to case). Throws
// std::runtime_error naming the file and the fault (missing, unreadable,
// no key in it).
SigningKey LoadLeagueKey();
// What KTSYSOP check reports of ktleague.key: missing, unreadable, not a
// key, or readable by other users.
std::vector<std::string> LeagueKeyFaults();

}  // namespace kt
