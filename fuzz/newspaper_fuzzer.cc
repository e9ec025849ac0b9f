// The galactic newspaper ktmesg.dat shown to the caller, the way every
// display file is typed (more-prompts answered by the caller's bytes).
#include "door/end_call.h"
#include "door/text_display.h"
#include "fuzz/fuzz_support.h"
#include "gamedata/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::WriteScratchFile(kt::kNewsFileName, kt::fuzz::Text(data, size));
  kt::fuzz::QuietCall call(true, kt::fuzz::Text(data, size % 7));
  try {
    kt::ShowTextFile(call.s, kt::kNewsFileName);
  } catch (const kt::EndCall&) {  // the caller's keys ran out at a more-prompt
  }
  return 0;
}
