/*
 * Converts bytes to lowercase hex text and back, and parses a member's public key from its hex
 * form. ParsePublicKey needs exactly two digits per key byte before HexBytes decodes them, then
 * copies the bytes into the key's array.
 */
#include "league/league_key.h"

namespace kt {

std::string HexText(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // The high four bits come first: byte 0xA7 gives "a7".
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

// Accepts digits in either case. Odd length or any non-hex character gives nullopt, and "" gives
// an empty string.
std::optional<std::string> HexBytes(std::string_view hex) {
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = value(hex[i]), lo = value(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return bytes;
}

std::string LeaguePublicKey::Hex() const {
  return HexText(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
}

std::optional<LeaguePublicKey> ParsePublicKey(std::string_view hex) {
  // Checking the length first makes sure the decoded string holds exactly kPublicKeySize bytes for
  // the copy below.
  if (hex.size() != 2 * kPublicKeySize) return std::nullopt;
  std::optional<std::string> bytes = HexBytes(hex);
  if (!bytes) return std::nullopt;
  LeaguePublicKey key;
  for (size_t i = 0; i < kPublicKeySize; ++i) key.Bytes[i] = static_cast<unsigned char>((*bytes)[i]);
  return key;
}

}  // namespace kt
