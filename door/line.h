#pragma once
// The caller's line: a terminal device (serial port or pseudo-terminal), a
// socket or a pipe, given as an input and an output descriptor. It reports
// the carrier: the device's carrier-detect line where it has one, otherwise
// a hang-up, the end of input or a failed write.

#include <cstddef>
#include <optional>
#include <sys/types.h>
#include <string>
#include <string_view>

#include "door/key_decoder.h"
#include "door/telnet.h"

namespace kt {

enum class LineKind { kNone, kTerminal, kSocket, kPipe };

// The rate reported for a socket or a pipe, which have none of their own.
constexpr int kStreamLineRate = 38400;
// How long a telnet client has to report its terminal type.
constexpr int kTerminalTypeWaitMs = 1000;
// How long a lone ESC from the caller waits for the rest of a key's sequence.
constexpr int kLineEscapeWaitMs = 100;
// A line that takes no byte of the output for this long has hung up.
constexpr double kLineStallSeconds = 60;
// Output waiting for the line from this much on: the door reads no further
// keys of the caller until the line has taken it below this again.
constexpr size_t kLineOutputCap = 16384;
// The most typed bytes read ahead of the game: the rest waits on the line.
constexpr size_t kLineInputLimit = 256;
// How long the end of a call waits at most for its last output to reach the
// caller (LetGo).
constexpr double kLetGoSeconds = 1;

class Line {
 public:
  // No line: a local call.
  Line() = default;
  // The descriptors are not owned; they may be one and the same.
  Line(int in_fd, int out_fd);

  bool IsOpen() const { return in_fd_ >= 0; }
  LineKind kind() const { return kind_; }
  int in_fd() const { return in_fd_; }
  int out_fd() const { return out_fd_; }

  // The rate the line already runs at: the terminal's output speed (0 for a
  // hung-up terminal), kStreamLineRate for a socket or pipe.
  int Rate() const;

  // Queues the bytes (in UTF-8 when so set, with 255 doubled for a telnet
  // client) and, unless the output is held, sends what the line takes at
  // once, never waiting for it; the rest goes out at the waits (Send) or
  // with Flush. False (and the carrier counts as lost) once the line failed.
  bool Write(std::string_view bytes);
  // While held (an action holds the action lock: door/action_scope.h), the
  // output, telnet's replies included, is only queued: nothing is written.
  void HoldOutput(bool on) { held_ = on; }
  // Sends what the line takes now, without waiting.
  void Send();
  // Bytes queued and not yet taken by the line.
  size_t Queued() const { return out_.size(); }
  // So much waits for the line (kLineOutputCap) that no further key is read.
  bool Backlogged() const { return out_.size() >= kLineOutputCap; }
  // Output waits, here or in the descriptor's own queue (a socket's or a
  // terminal's, TIOCOUTQ), and the far end has taken none of it for
  // `stall_seconds`: the caller is gone (the carrier counts as lost). True
  // when so. Looked at every wait.
  bool Stalled(double stall_seconds = kLineStallSeconds);
  // Sends what is queued, waiting for the line as long as it takes some of
  // it (the end of the call: no lock is held then). A line that takes
  // nothing for `stall_seconds` is dropped (the carrier counts as lost). A
  // signal stops the wait, the rest kept. True when all of it went out.
  bool Flush(double stall_seconds = kLineStallSeconds);
  // The output descriptor, for poll() while output waits; -1 when none waits.
  int OutputPollFd() const { return out_.empty() || lost_ ? -1 : out_fd_; }

  // The line is the BBS's (the handle a DOOR32.SYS names): the BBS takes
  // the caller back when the door ends, so LetGo leaves it open.
  void SetLent(bool lent) { lent_ = lent; }

  // The end of the call, after the last Flush: what was sent reaches the
  // caller before the program exits, within `bound_seconds` at most.
  // - A pseudo-terminal: its output queue drained, the program lets go of
  //   every descriptor of it (the server behind it then reads the rest and
  //   sees the end), and waits for the server to close it (the hang-up
  //   signal) or to go (a new parent process).
  // - A TCP connection of the door's own (standard input and output): the
  //   sending side is shut down behind the last output, and what the caller
  //   still sends is read until he closes, so closing resets nothing.
  // - A lent TCP connection: waits until the caller has acknowledged the output.
  // - A serial line or a lent terminal: its output queue drained.
  // Nothing is waited for once the line is gone or a signal came.
  void LetGo(double bound_seconds = kLetGoSeconds);

  // Speaks telnet from now on: telnet commands are taken out of the input
  // and answered, and the door asks for character mode with its own echo.
  // `known_client`: the line is known to lead to a telnet client (a TCP
  // socket); otherwise the request is wiped off the screen of a terminal
  // that shows it, and 255 is doubled only once the caller answered in
  // telnet.
  void StartTelnet(bool known_client);
  bool SpeaksTelnet() const { return telnet_output_; }
  // The display files' PC characters are sent in UTF-8.
  void SetUtf8Output(bool on) { utf8_output_ = on; }
  bool Utf8Output() const { return utf8_output_; }

  // On a telnet line: asks the client for its terminal type and waits at
  // most `wait_ms` for the answer, keeping whatever the caller types
  // meanwhile. The reported type ("" when the client refused to tell), or
  // nullopt when it did not answer in time (or the line is no telnet line).
  std::optional<std::string> AskTerminalType(int wait_ms);

  // Reads what the descriptor has ready without waiting; notes a hang-up.
  void Fill();
  // A character is waiting (reads ahead without waiting when none is
  // buffered). The escape sequences of the caller's arrow, function and
  // editing keys are taken out, since the game has no use for them; a lone
  // ESC is an ESC once kLineEscapeWaitMs passed without the rest of a
  // sequence (EscapeWaitMs: how long is left; the input wait waits that long).
  bool CharWaiting();
  // Milliseconds until a lone ESC counts as a key; -1 when none waits.
  int EscapeWaitMs() const;
  // The next waiting character (0-255), or -1.
  int TakeChar();

  // False once the line hung up, its input ended or a write failed, or when
  // the device reports carrier-detect off.
  bool CarrierPresent();
  // Marks the carrier lost (the hang-up signal).
  void DropCarrier() { lost_ = true; }
  // The input descriptor, for poll(); -1 once the line is gone.
  int PollFd() const { return lost_ ? -1 : in_fd_; }

 private:
  int in_fd_ = -1;
  int out_fd_ = -1;
  LineKind kind_ = LineKind::kNone;
  bool lost_ = false;
  bool lent_ = false;
  bool modem_lines_ = true;  // the device answers for its carrier-detect line
  bool WriteRaw(std::string_view bytes);
  bool held_ = false;
  // Writes what the line takes now; false once the line failed.
  bool Push();
  std::string out_;  // output the line has not taken yet
  long long written_ = 0;       // bytes the descriptor took
  long long taken_seen_ = 0;    // of those, what the far end had taken at the last look
  long long progress_ms_ = -1;  // when it last took some, or nothing waited (steady clock)
  long long escape_since_ms_ = -1;  // when a lone ESC began waiting (steady clock), or -1
  // Turns what the caller typed into characters, escape sequences dropped.
  void DecodeTyped();

  KeyDecoder typed_;     // what the caller typed, until decoded
  std::string pending_;  // characters ready to be taken
  bool telnet_input_ = false;   // telnet commands are filtered from the input
  bool telnet_output_ = false;  // the caller is a telnet client: 255 is doubled
  bool utf8_output_ = false;
  TelnetFilter telnet_;
};

// The descriptor is a TCP socket (a telnet or similar client).
bool IsTcpSocket(int fd);

// The kind of descriptor: terminal, socket or pipe (files count as pipes).
LineKind KindOfDescriptor(int fd);

// One write that never waits: what `fd` takes now (a socket is asked not to
// block, other descriptors are made non-blocking for the moment of the write).
ssize_t WriteWithoutWaiting(int fd, LineKind kind, const char* data, size_t size);

}  // namespace kt
