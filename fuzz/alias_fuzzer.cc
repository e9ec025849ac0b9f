// The alias file ktname.dat: every line parsed, every entry written out again.
#include "fuzz/fuzz_support.h"
#include "gamedata/alias_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::WriteScratchFile(kt::kAliasFileName, kt::fuzz::Text(data, size));
  for (const kt::AliasEntry& e : kt::ReadAliases()) {
    kt::ParseAliasLine(kt::FormatAliasLine(e));
    e.Alias();
  }
  return 0;
}
