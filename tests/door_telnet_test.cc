// Telnet on the caller's line: the filter's table of inputs, and a line over
// a real TCP connection with the UTF-8 option.

#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <signal.h>
#include <termios.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <thread>

#include "door/line.h"
#include "door/signals.h"
#include "door/telnet.h"
#include "tests/door_fixture.h"
#include "tests/patience.h"

namespace kt::testing {
namespace {

std::string Bytes(std::initializer_list<int> codes) {
  std::string out;
  for (int c : codes) out += static_cast<char>(c);
  return out;
}

TEST(TelnetFilterTest, CommandsLeaveTheInputAndRequestsAreAnswered) {
  struct Case {
    const char* what;
    std::string in, typed, replies;
  } cases[] = {
      {"plain text", "abc\r", "abc\r", ""},
      {"IAC IAC is a 255 byte", Bytes({'a', 255, 255, 'b'}), Bytes({'a', 255, 'b'}), ""},
      {"CR NUL, CR LF and a lone CR are one Enter", Bytes({'\r', 0, 'a', '\r', '\n', '\r', 'b', '\r'}), "\ra\r\rb\r", ""},
      {"window size report", Bytes({'x', 255, 250, 31, 0, 80, 0, 24, 255, 240, 'y'}), "xy", ""},
      {"255 inside a subnegotiation", Bytes({255, 250, 31, 0, 255, 255, 0, 24, 255, 240, 'z'}), "z", ""},
      {"NOP, AYT, IP, BRK", Bytes({255, 241, 'a', 255, 246, 255, 244, 255, 243, 'b'}), "ab", ""},
      {"refused offers; an offered terminal type is asked for",
       Bytes({255, 251, 31, 255, 251, 24, 255, 253, 5}), "",
       Bytes({255, 254, 31, 255, 253, 24, 255, 250, 24, 1, 255, 240, 255, 252, 5})},
      {"refused only once", Bytes({255, 251, 31, 255, 251, 31}), "", Bytes({255, 254, 31})},
      {"accepted offers", Bytes({255, 251, 3, 255, 253, 1, 255, 253, 0}),
       "", Bytes({255, 253, 3, 255, 251, 1, 255, 251, 0})},
      {"already on: no answer", Bytes({255, 251, 3, 255, 251, 3}), "", Bytes({255, 253, 3})},
      {"switched off", Bytes({255, 253, 1, 255, 254, 1, 255, 254, 1}), "", Bytes({255, 251, 1, 255, 252, 1})},
  };
  for (const Case& c : cases) {
    TelnetFilter filter;
    std::string typed, replies;
    // Byte by byte as well as at once: a command may be split between reads.
    filter.Receive(c.in, typed, replies);
    EXPECT_EQ(typed, c.typed) << c.what;
    EXPECT_EQ(replies, c.replies) << c.what;
    TelnetFilter split;
    std::string typed2, replies2;
    for (char ch : c.in) split.Receive(std::string_view(&ch, 1), typed2, replies2);
    EXPECT_EQ(typed2, c.typed) << c.what;
    EXPECT_EQ(replies2, c.replies) << c.what;
  }
}

TEST(TelnetFilterTest, OurRequestsAreAskedOnceAndTheirAnswersNotAnswered) {
  TelnetFilter filter;
  EXPECT_EQ(filter.Opening(), Bytes({255, 251, 1, 255, 251, 3}));
  EXPECT_EQ(filter.Opening(), "");
  EXPECT_FALSE(filter.PeerSpeaksTelnet());
  std::string typed, replies;
  // A client that a host already negotiated with may answer again or not at all.
  filter.Receive(Bytes({255, 253, 1, 255, 253, 3, 255, 253, 1}), typed, replies);
  EXPECT_EQ(replies, "");
  EXPECT_TRUE(filter.PeerSpeaksTelnet());
  // A client that refuses our echo is not asked again.
  TelnetFilter refused;
  refused.Opening();
  refused.Receive(Bytes({255, 254, 1, 255, 254, 1}), typed, replies);
  EXPECT_EQ(replies, "");
}

// RFC 1091: DO TERMINAL-TYPE, then SEND once the client agrees; its IS
// answer is kept in lower case, printable only; WONT is an answer too.
TEST(TelnetFilterTest, TerminalTypeIsAskedForAndRead) {
  const struct {
    std::string answer;
    std::optional<std::string> type;
    std::string replies;
  } cases[] = {
      {Bytes({255, 251, 24, 255, 250, 24, 0}) + "XTERM-256color" + Bytes({255, 240}), "xterm-256color",
       Bytes({255, 250, 24, 1, 255, 240})},
      {Bytes({255, 251, 24, 255, 250, 24, 0}) + "ANSI\x1b[2J-bbs" + Bytes({255, 240}), "ansi[2j-bbs",
       Bytes({255, 250, 24, 1, 255, 240})},
      {Bytes({255, 252, 24}), "", ""},
      {Bytes({255, 251, 24}), std::nullopt, Bytes({255, 250, 24, 1, 255, 240})},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    for (bool split : {false, true}) {
      TelnetFilter filter;
      EXPECT_EQ(filter.AskTerminalType(), Bytes({255, 253, 24}));
      EXPECT_EQ(filter.AskTerminalType(), "");
      std::string typed, replies;
      if (split) {
        for (char ch : c.answer) filter.Receive(std::string_view(&ch, 1), typed, replies);
      } else {
        filter.Receive(c.answer, typed, replies);
      }
      EXPECT_EQ(filter.TerminalType(), c.type) << c.answer;
      EXPECT_EQ(replies, c.replies) << c.answer;
      EXPECT_EQ(typed, "");
    }
  }
}

TEST(TelnetFilterTest, OutputDoublesEvery255) {
  EXPECT_EQ(EscapeTelnetOutput(Bytes({'a', 255, 'b', 255, 255})), Bytes({'a', 255, 255, 'b', 255, 255, 255, 255}));
}

// Both ends of a TCP connection on the loopback: {the door's, the client's}.
std::pair<int, int> TcpConnection() {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::listen(listener, 1), 0);
  EXPECT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int door = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ::close(listener);
  return {door, client};
}

TEST(TelnetLineTest, TcpLineSpeaksTelnetAtOnceOtherLinesOnceTheCallerAnswers) {
  auto [door, client] = TcpConnection();
  EXPECT_TRUE(IsTcpSocket(door));
  Line line(door, door);
  line.StartTelnet(true);
  EXPECT_EQ(Drain(client, 200), Bytes({255, 251, 1, 255, 251, 3}));
  line.SetUtf8Output(true);
  line.Write("\xb0\xdb" "A");  // PC block characters on a UTF-8 terminal
  EXPECT_EQ(Drain(client, 200), "\u2591\u2588A");
  line.SetUtf8Output(false);
  line.Write("\xff");
  EXPECT_EQ(Drain(client, 200), Bytes({255, 255}));
  ::close(door);
  ::close(client);

  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  EXPECT_FALSE(IsTcpSocket(pair[0]));
  Line other(pair[0], pair[0]);
  other.StartTelnet(false);
  // The request, wiped off a screen that shows it; 255 is sent as it is until the caller answers.
  EXPECT_EQ(Drain(pair[1], 200), Bytes({255, 251, 1, 255, 251, 3}) + "\r      \r");
  other.Write("\xff");
  EXPECT_EQ(Drain(pair[1], 200), Bytes({255}));
  ASSERT_EQ(::write(pair[1], "\xff\xfd\x01" "a", 4), 4);
  EXPECT_EQ(other.TakeChar(), 'a');
  EXPECT_TRUE(other.SpeaksTelnet());
  other.Write("\xff");
  EXPECT_EQ(Drain(pair[1], 200), Bytes({255, 255}));
  ::close(pair[0]);
  ::close(pair[1]);
}

// The end of a call: the goodbye reaches the caller before the program
// could exit. On a TCP connection of the door's own the caller sees the end
// behind the goodbye at once, though he had typed ahead (which a plain
// close would answer with a reset); on a pseudo-terminal the door lets go of
// every descriptor of it, so the server reads the goodbye and then the end.
TEST(LetGoTest, TheGoodbyeAndThenTheEndReachTheOtherSide) {
  {
    auto [door, client] = TcpConnection();
    ASSERT_EQ(::write(client, "typed ahead", 11), 11);
    Line line(door, door);
    line.Write("Returning to Test BBS...\r\n");
    std::string seen;
    std::thread caller([&, client = client] {
      char buf[256];
      ssize_t n = -1;
      pollfd p = {client, POLLIN, 0};
      while (::poll(&p, 1, kPatienceMs) > 0 && (n = ::read(client, buf, sizeof buf)) > 0)
        seen.append(buf, static_cast<size_t>(n));
      seen += n == 0 ? "<end>" : n < 0 && errno == ECONNRESET ? "<reset>" : "<no end>";
      ::close(client);  // as a telnet client does at the end
    });
    line.LetGo(kPatienceMs / 1000.0);
    caller.join();
    EXPECT_EQ(seen, "Returning to Test BBS...\r\n<end>");
    ::close(door);
  }
  {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(slave, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
    Line line(slave, slave);
    line.Write("Returning to Test BBS...\r\n");
    // The server reads only after the door is done writing, as a busy one may.
    std::thread door([&] { line.LetGo(0.5); });
    std::string seen;
    char buf[256];
    ssize_t n;
    while ((n = ::read(master, buf, sizeof buf)) > 0) seen.append(buf, static_cast<size_t>(n));
    EXPECT_EQ(errno, EIO);  // every descriptor of the terminal was let go
    door.join();
    EXPECT_EQ(seen, "Returning to Test BBS...\r\n");
    EXPECT_EQ(::fcntl(slave, F_GETFD), -1);
    ::close(master);
  }
}

// The host hangs up the terminal the door let go of whenever it gets to it,
// which on a busy machine may be after the door's signal handling ended: the
// program still ends as it would have, never by that SIGHUP.
TEST(LetGoTest, AHangUpAfterTheCallsEndDoesNotKillTheProgram) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    { SignalGuard signals; }
    ::raise(SIGHUP);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

}  // namespace
}  // namespace kt::testing
