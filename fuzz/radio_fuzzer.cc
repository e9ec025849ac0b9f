// The radio file ktrmsg.dat: every message read, its numbers as whole
// numbers and text, and written back in place.
#include "fuzz/fuzz_support.h"
#include "gamedata/mbf.h"
#include "gamedata/radio_file.h"
#include "gamedata/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::WriteScratchFile(kt::kRadioFileName, kt::fuzz::Text(data, size));
  kt::RadioFile file;
  file.Open();
  for (int n = 1; n <= file.Count() + 1; ++n) {
    kt::RadioMessage m = file.Read(n);
    for (double v : {m.Counter, m.Recipient, m.Sender}) kt::NumberText(v), kt::RoundHalfEven(v);
    if (n <= file.Count()) file.Write(n, m);
  }
  return 0;
}
