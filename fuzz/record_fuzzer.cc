// A damaged 137-byte record read as every record kind: decoding, the numbers'
// text and whole values, and writing the decoded fields back never go wrong.
#include <algorithm>

#include "game/planets/planet_growth.h"
#include "gamedata/config.h"
#include "gamedata/mbf.h"
#include "gamedata/radio_file.h"
#include "gamedata/records.h"
#include "gamedata/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::Record r;
  std::copy_n(data, std::min(size, r.bytes.size()), r.bytes.begin());
  const kt::ConfigRecord config = kt::DecodeConfig(r);
  kt::EncodeConfig(config, r);
  for (int i = 1; i <= kt::kNumberCount; ++i) {
    double v = kt::GetNumber(r, kt::NumberOffset(i));
    kt::NumberText(v), kt::RoundHalfEven(v), config.PortNumber(v), config.PlanetNumber(v);
  }
  kt::EncodePlayer(kt::DecodePlayer(r), r);
  kt::EncodeSector(kt::DecodeSector(r), r);
  kt::EncodeTeam(kt::DecodeTeam(r), r);
  kt::EncodePort(kt::DecodePort(r), r);
  kt::PlanetRecord planet = kt::DecodePlanet(r);
  kt::GrowPlanet(planet, 100, 600.5);
  try {
    kt::EncodePlanet(planet, r);
  } catch (const kt::MbfRangeError&) {  // grown beyond what a field holds: refused
  }
  kt::RadioBytes radio{};
  std::copy_n(r.bytes.begin(), radio.size(), radio.begin());
  kt::EncodeRadio(kt::DecodeRadio(radio));
  return 0;
}
