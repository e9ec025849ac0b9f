// The door server's outside input: the rlogin handshake a connection sends
// (and the names and terminal in it), and ktserver.cfg as a sysop may edit it.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "server/rlogin.h"
#include "server/server_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(kt::fuzz::Text(data, size));
  kt::HandshakeReader reader;
  kt::HandshakeReader::Step step = kt::HandshakeReader::Step::kMore;
  for (size_t i = 0; i < bytes.size() && step == kt::HandshakeReader::Step::kMore; ++i) step = reader.Take(bytes[i]);
  if (step == kt::HandshakeReader::Step::kDone) {
    if (std::optional<kt::GuestUser> guest = kt::ParseServerUser(reader.handshake().ServerUser))
      kt::IsUsableGuestName(guest->Name);
    kt::TerminalTypeOf(reader.handshake().TerminalSpeed);
  }
  std::vector<std::string> faults;
  kt::ParseServerConfig(bytes, faults);
  return 0;
}
