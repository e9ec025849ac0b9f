#pragma once
// KTREINIT's output: every text goes to the local screen and, while a
// remote caller watches, to the caller's line first, each line there ended
// by a line feed and a carriage return.

#include <ostream>
#include <streambuf>
#include <string_view>

#include "door/line.h"
#include "init/console.h"

namespace kt {

class ReinitScreen {
 public:
  // `local` is the local screen (a stream without a buffer when there is
  // none); `line` the caller's line, or nullptr.
  ReinitScreen(std::ostream& local, Line* line) : local_(local, false), line_(line) {}

  // The text and a line end.
  void ShowLine(std::string_view text = {});
  // The text without a line end.
  void ShowPart(std::string_view text);
  // Ends the line unless the local cursor is at a line start.
  void EndLine();
  // A text in a 14-column print zone. The caller's line has no width of its
  // own: it gets a line end whenever the local cursor is past column 50.
  void ShowInZone(std::string_view text);

  int LocalColumn() const { return local_.Column(); }

 private:
  void SendToCaller(std::string_view bytes);

  PlainConsole local_;
  Line* line_;
  int line_column_ = 0;
};

// The caller's line end.
constexpr std::string_view kCallerLineEnd = "\n\r";
// Past this (1-based) column of the local screen the caller's line is ended.
constexpr int kCallerWrapColumn = 50;

// A stream buffer writing straight to a descriptor it does not own.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  int fd_;
};

}  // namespace kt
