#pragma once
// The local console of the BBS computer: an ANSI screen (the terminal's own
// number of rows, 25 when it tells none; the last row holds the status
// line) and a keyboard. The PC colour numbers of the local screen are turned back into
// ANSI codes; either side may be absent (output dropped, no keys).

#include <deque>
#include <string>
#include <string_view>

#include "door/key_decoder.h"
#include "door/line.h"

namespace kt {

constexpr int kScreenRows = 25;  // rows of a screen that tells no size
constexpr int kScreenColumns = 80;
// How long a lone ESC waits for the rest of a function-key sequence.
constexpr int kEscapeWaitMs = 40;

class Console {
 public:
  // No console at all.
  Console() = default;
  // Descriptors may be -1 (absent) or the same; they are closed on
  // destruction only when `owned`.
  Console(int keyboard_fd, int screen_fd, bool owned = false);
  ~Console();
  Console(Console&& other) noexcept;
  Console& operator=(Console&& other) noexcept;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  bool HasScreen() const { return screen_fd_ >= 0; }
  bool HasKeyboard() const { return keyboard_fd_ >= 0 && !keyboard_closed_; }
  int keyboard_fd() const { return keyboard_fd_; }
  int screen_fd() const { return screen_fd_; }

  // --- screen ---
  // Writes bytes as they are; the cursor column is followed for word wrap.
  // The screen is never waited for: what it does not take at once waits
  // for the next Send, and beyond kScreenQueueLimit waiting bytes the
  // output is dropped (a console nobody reads slows nobody).
  void Write(std::string_view bytes);
  // While held (an action holds the action lock: door/action_scope.h),
  // output is only queued: nothing is written.
  void HoldOutput(bool on) { held_ = on; }
  // Writes what the screen takes now, without waiting.
  void Send();
  // The screen's descriptor, for poll() while output waits; -1 when none waits.
  int ScreenPollFd() const { return queued_.empty() ? -1 : screen_fd_; }
  static constexpr size_t kScreenQueueLimit = 262144;
  void NewLine() { Write("\r\n"); }
  // Local erase: one character back, a blank, back again.
  void Erase() { Write("\b \b"); }
  void Beep() { Write("\a"); }
  // PC colours: foreground 0-15 (+16 blink), background 0-7.
  void SetColour(int pc_fore, int pc_back);
  // 1-based row and column.
  void MoveTo(int row, int column);
  void SaveCursor() {
    Write("\0337");
    saved_column_ = column_;
  }
  void RestoreCursor() {
    Write("\0338");
    column_ = saved_column_;
  }
  void HideCursor() {
    Write("\033[?25l");
    cursor_hidden_ = true;
  }
  void ShowCursor() {
    Write("\033[?25h");
    cursor_hidden_ = false;
  }
  void Clear() { Write("\033[2J\033[H"); column_ = 1; }
  // The screen's rows; the status line is on the last one.
  int Rows() const { return rows_; }
  int StatusRow() const { return rows_; }
  // Reads the terminal's size again (after it changed); true when the
  // status row was reserved and must be drawn again (the cursor is then on
  // a row above the last).
  bool FollowSize();
  // Keeps the rows above the status row scrolling and the last for the status line.
  void ReserveStatusRow();
  // Undoes the screen set-up (scrolling region, colour, cursor); writes
  // nothing when there was none, so that a call refused at its start
  // leaves the screen as it found it.
  void ResetScreen();
  // The column the cursor is at (1-based).
  int Column() const { return column_; }

  // --- keyboard ---
  // Reads what the keyboard has ready, without waiting.
  void Fill();
  // The next key (a byte, a function key or ESC), or kNoKey. A lone ESC is
  // held briefly until it is clear that no sequence follows.
  int TakeKey();
  // A key is waiting (keys are decoded, not consumed).
  bool KeyWaiting();
  // The key TakeKey would give, or kNoKey.
  int PeekKey() { return KeyWaiting() ? keys_.front() : kNoKey; }
  // The keyboard's input ended or failed.
  bool KeyboardClosed() const { return keyboard_closed_; }
  // The descriptor for poll(), or -1.
  int PollFd() const { return HasKeyboard() ? keyboard_fd_ : -1; }

 private:
  void DecodeReady();
  void Close();

  int keyboard_fd_ = -1;
  int screen_fd_ = -1;
  bool owned_ = false;
  bool utf8_ = false;  // the screen wants UTF-8: PC characters are translated
  bool keyboard_closed_ = false;
  int column_ = 1;
  int rows_ = kScreenRows;
  bool status_row_reserved_ = false;
  bool cursor_hidden_ = false;
  int saved_column_ = 1;
  int last_fore_ = -1;
  int last_back_ = -1;
  int escape_state_ = 0;  // 1 after ESC, 2 inside a control sequence being written
  LineKind screen_kind_ = LineKind::kNone;
  bool held_ = false;
  std::string queued_;  // output the screen has not taken yet
  KeyDecoder decoder_;
  std::deque<int> keys_;
};

// The ANSI colour of a PC colour number's low three bits (and back: the map is its own inverse).
int PcToAnsi(int pc_colour);

}  // namespace kt
