/*
 * Sends each text to the caller's line first, when there is one, and then to the local
 * PlainConsole. The caller's column is tracked apart from the local one. DescriptorBuffer is an
 * unbuffered stream buffer that writes straight to a descriptor.
 */
#include "init/reinit_screen.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace kt {

void ReinitScreen::SendToCaller(std::string_view bytes) {
  if (!line_) return;
  // A caller who hung up misses the rest; the new universe is built all the same.
  line_->Write(bytes);
  // The column is counted from after the last carriage return: "ab\n\rcd" gives 2. With no '\r',
  // "xyz" sent at column 4 gives 7.
  const size_t end = bytes.rfind('\r');
  line_column_ = end == std::string_view::npos ? line_column_ + static_cast<int>(bytes.size())
                                               : static_cast<int>(bytes.size() - end - 1);
}

void ReinitScreen::ShowLine(std::string_view text) {
  SendToCaller(std::string(text) + std::string(kCallerLineEnd));
  local_.Line(text);
}

void ReinitScreen::ShowPart(std::string_view text) {
  SendToCaller(text);
  local_.Print(text);
}

void ReinitScreen::EndLine() {
  if (local_.Column() > 0) ShowLine();
}

void ReinitScreen::ShowInZone(std::string_view text) {
  if (line_) {
    SendToCaller(text);
    // Pads to the next zone edge: at column 14 with 14-column zones, next is 28, so 14 spaces are
    // sent. A text that ends on an edge still gets a whole zone of padding.
    const int next = (line_column_ / kPrintZoneWidth + 1) * kPrintZoneWidth;
    SendToCaller(std::string(static_cast<size_t>(next - line_column_), ' '));
    // The wrap depends on the local cursor before local_ prints this text, since the caller's line
    // has no width of its own.
    if (local_.Column() + 1 > kCallerWrapColumn) SendToCaller(kCallerLineEnd);
  }
  local_.Print(text);
  local_.NextZone();
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  // An eof passed in is answered as success without writing anything.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    ssize_t w = ::write(fd_, s + done, static_cast<size_t>(n - done));
    // A write cut short by a signal is retried. Any other error, or a write of zero bytes, stops
    // the loop, and the short count returned makes the stream fail.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += w;
  }
  return done;
}

}  // namespace kt
