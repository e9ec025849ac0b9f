#pragma once
// The output operations: every text goes to the local screen and, in a
// remote call, to the caller's line. Colours, the more-prompt, type-ahead
// during output, Ctrl-X and Ctrl-R are handled here.

#include <string>
#include <string_view>

namespace kt {

struct Session;

// The colour of Fore/Back (with Bright and Blink for this once) on the
// local screen and, only when it changed, to the caller.
void SetColour(Session& s);
// The text and a line end (colour first for an ANSI caller).
void SendLine(Session& s, std::string_view text);
// As SendLine, without the line end.
void PrintText(Session& s, std::string_view text);
// The text padded and cut to `width`.
void PrintField(Session& s, int width, std::string_view text);
// The text right-aligned in `width` (a longer text keeps its right end).
void PrintRight(Session& s, int width, std::string_view text);
// The text centred in 78 columns (the blanks in front rounded half-even).
void PrintCentred(Session& s, std::string_view text);
void PrintBlank(Session& s);

// Emits s.EmitText: takes one key of type-ahead, writes the text, ends the
// line unless StayOnLine, counts the line.
void Emit(Session& s);
void PrintLine(Session& s, std::string_view text);
void PrintLineAfterBlank(Session& s, std::string_view text);
// A highlighted warning; it also cancels stacked commands.
void Alert(Session& s, std::string_view text);
// A question: the time-left warning, then the text with the cursor left on the line.
void Prompt(Session& s, std::string_view text);
// Counts one line; at 23 lines shows the more-prompt.
void CountLine(Session& s);

// --- the local screen and the line directly ---
// Writes to the local screen (dropped when there is none).
void WriteLocal(Session& s, std::string_view text);
// A line on the local screen only.
void LocalLine(Session& s, std::string_view text);
// A message that ends the call: on the local screen, and on the caller's line
// when there is no local screen to show it.
void StopNotice(Session& s, std::string_view text);
// Writes to the caller's line in a remote call.
void WriteRemote(Session& s, std::string_view bytes);
// A beep: the local speaker in a local call, BEL to the caller in a remote call.
void Beep(Session& s);

}  // namespace kt
