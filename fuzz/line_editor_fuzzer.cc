// The caller's key stream through the line editor (stacked and saved
// commands, Ctrl-R, backspace, number and yes/no answers) and the sysop's
// keyboard (function keys, chat) until the line ends. The first byte says
// how many of the bytes after it are typed on the local keyboard.
#include "door/end_call.h"
#include "door/input.h"
#include "fuzz/fuzz_support.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t keyboard = std::min<size_t>(data[0], size - 1);
  kt::fuzz::QuietCall call(true, kt::fuzz::Text(data + 1 + keyboard, size - 1 - keyboard),
                           kt::fuzz::Text(data + 1, keyboard));
  try {
    for (;;) {
      kt::NumberText(kt::NumericValue(kt::ReadNumberText(call.s)));
      kt::AskYesNo(call.s, "Sure? ");
      kt::ReadLine(call.s);
    }
  } catch (const kt::EndCall&) {  // the line ended
  }
  return 0;
}
