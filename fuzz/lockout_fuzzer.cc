// The sysop's lockout list lockout.dat, checked against the caller's name.
#include "door/end_call.h"
#include "door/lockout.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::WriteScratchFile(kt::kLockoutFileName, kt::fuzz::Text(data, size));
  kt::fuzz::QuietCall call(false);
  try {
    kt::CheckLockout(call.s);
  } catch (const kt::EndCall&) {  // locked out
  }
  return 0;
}
