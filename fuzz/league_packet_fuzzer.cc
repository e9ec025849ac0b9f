// League packets from other BBSes, and the league's own files: a packet whose
// lines read must sign and read back as the same packet; the signature
// check, the settings, the state and the outbox take any bytes.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "league/league_config.h"
#include "league/league_state.h"
#include "league/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = kt::fuzz::Text(data, size);
  std::string why;
  kt::ParsePacket(bytes, "fuzzing-secret", why);
  if (std::optional<kt::Packet> p = kt::ParsePacketBody(bytes, why)) {
    std::optional<kt::Packet> back = kt::ParsePacket(kt::EncodePacket(*p, "fuzzing-secret"), "fuzzing-secret", why);
    if (!back || !(*back == *p)) std::abort();
  }
  std::vector<std::string> faults;
  kt::ParseLeagueConfig(std::string(bytes), faults);
  const kt::LeagueState state = kt::DecodeLeagueState(std::string(bytes));
  if (kt::DecodeLeagueState(kt::EncodeLeagueState(state)) != state) std::abort();
  const std::vector<kt::OutgoingRadio> outbox = kt::DecodeOutbox(std::string(bytes));
  if (kt::DecodeOutbox(kt::EncodeOutbox(outbox)) != outbox) std::abort();
  return 0;
}
