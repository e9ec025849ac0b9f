// A caller's line through the telnet filter, fed in pieces, with the door's
// opening sent midway: what is typed is never more than went in, the
// answers stay within a bound of it (a 3-byte WILL TERMINAL-TYPE earns
// DO TERMINAL-TYPE and a 6-byte SEND), and text without a carriage return,
// escaped for telnet, comes back as it was.
#include <algorithm>
#include <string>

#include "door/telnet.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::TelnetFilter filter;
  std::string typed, replies;
  for (size_t i = 0; i < size; i += 1 + data[i] % 16) {
    filter.Receive(kt::fuzz::Text(data + i, std::min<size_t>(1 + data[i] % 16, size - i)), typed, replies);
    if (i >= size / 2) filter.Opening();
  }
  if (typed.size() > size || replies.size() > 3 * size) __builtin_trap();
  std::string plain(kt::fuzz::Text(data, size));
  std::erase(plain, '\r');
  kt::TelnetFilter fresh;
  std::string back, answers;
  fresh.Receive(kt::EscapeTelnetOutput(plain), back, answers);
  if (back != plain || !answers.empty()) __builtin_trap();
  return 0;
}
