// The local keyboard's bytes decoded to keys, fed in pieces: every call on
// an idle keyboard takes at least one byte, so decoding always ends.
#include "door/key_decoder.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::KeyDecoder decoder;
  for (size_t i = 0; i < size; i += 1 + data[i] % 8) {
    decoder.Feed(kt::fuzz::Text(data + i, std::min<size_t>(1 + data[i] % 8, size - i)));
    decoder.Next(data[i] & 1);
  }
  while (!decoder.Empty()) {
    size_t before = decoder.Pending();
    int key = decoder.Next(true);
    if (decoder.Pending() >= before || key < kt::kNoKey || key > kt::kKeyF12) __builtin_trap();
  }
  return 0;
}
