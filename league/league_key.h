#pragma once
// A league member's public key as its settings hold it (64 hex digits), and
// the hex text the league's files use. No cryptography here: reading the
// settings and the league's state needs none (signing_key.h signs and checks).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kt {

constexpr size_t kPublicKeySize = 32;
constexpr size_t kSignatureSize = 64;

// A member's public key.
struct LeaguePublicKey {
  std::array<unsigned char, kPublicKeySize> Bytes{};
  // 64 lowercase hex digits.
  std::string Hex() const;
  bool operator==(const LeaguePublicKey&) const = default;
};
// The key written as 64 hex digits (either case); nullopt for anything else.
std::optional<LeaguePublicKey> ParsePublicKey(std::string_view hex);

// `bytes` as lowercase hex digits, and back (nullopt unless all hex).
std::string HexText(std::string_view bytes);
std::optional<std::string> HexBytes(std::string_view hex);

}  // namespace kt
