// A packet's texts as they may be stored and shown, apart from the packets
// and their signatures: the game and the maintenance show league texts and
// so do not link the cryptography.
#include "league/packet.h"

#include "gamedata/text.h"

namespace kt {

std::string PacketText(std::string_view text, size_t size) {
  std::string t = WithoutControlBytes(text);
  if (t.size() > size) t.resize(size);
  return t;
}

}  // namespace kt
