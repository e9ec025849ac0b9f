// League packets from other BBSes, and the league's own files: a packet whose
// lines read must sign and read back as the same packet (and not under
// another member's key); the signature check, the settings, the state and
// the outbox take any bytes.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "league/league_config.h"
#include "league/league_state.h"
#include "league/packet.h"
#include "league/signing_key.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kt::SigningKey author = kt::SigningKey::FromSeed(std::string(32, 'a'));
  static const kt::SigningKey other = kt::SigningKey::FromSeed(std::string(32, 'b'));
  const std::string_view bytes = kt::fuzz::Text(data, size);
  auto key_of = [](const kt::SigningKey& k) {
    return [public_key = k.Public()](int) { return std::optional<kt::LeaguePublicKey>(public_key); };
  };
  std::string why;
  kt::ParsePacket(bytes, key_of(author), why);
  if (std::optional<kt::Packet> p = kt::ParsePacketBody(bytes, why)) {
    const std::string signed_bytes = kt::EncodePacket(*p, author);
    std::optional<kt::Packet> back = kt::ParsePacket(signed_bytes, key_of(author), why);
    if (!back || !(*back == *p)) std::abort();
    if (kt::ParsePacket(signed_bytes, key_of(other), why)) std::abort();
  }
  std::vector<std::string> faults;
  kt::ParseLeagueConfig(std::string(bytes), faults);
  if (const std::optional<kt::LeagueState> state = kt::DecodeLeagueState(std::string(bytes), why)) {
    const std::optional<kt::LeagueState> again = kt::DecodeLeagueState(kt::EncodeLeagueState(*state), why);
    if (!again || *again != *state) std::abort();
  }
  const std::vector<kt::OutgoingRadio> outbox = kt::DecodeOutbox(std::string(bytes));
  if (kt::DecodeOutbox(kt::EncodeOutbox(outbox)) != outbox) std::abort();
  return 0;
}
