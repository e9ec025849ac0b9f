/*
 * Runs a call in-process. The constructor joins a Session to one end of a socketpair and opens the
 * universe's data. Every clock reading then drains the game's output and offers the next scripted
 * answer. Run writes the typed keys, then runs a step with action checks on and returns an
 * EndCall's reason. Output returns and clears what was received, with colour codes removed.
 */
#include "tests/game_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "gamedata/action_checks.h"
#include "gamedata/config.h"

namespace kt::testing {

GameHarness::GameHarness(const UniverseSize& size) {
  universe_ = std::make_unique<FixtureUniverse>(size);
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw std::runtime_error("socketpair");
  game_fd_ = fds[0];
  caller_fd_ = fds[1];
  ::fcntl(caller_fd_, F_SETFL, O_NONBLOCK);
  session_ = std::make_unique<Session>(clock_, random_);
  Session& s = *session_;
  s.line = Line(game_fd_, game_fd_);
  s.LocalMode = 0;
  s.LocalEcho = 0;
  s.AnsiUser = 0;
  // Ten hours of call time, matching the 600 minutes shown, so the time limit never ends a test.
  s.EndTime = s.Now() + 10 * 3600;
  s.TimeLeftText = " 600";
  s.LastMinuteShown = 600;
  // Always readable and never drained: waiting for input never blocks.
  wake_[0] = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
  if (wake_[0] < 0) throw std::runtime_error("/dev/zero");
  s.wake_fd = wake_[0];
  s.FirstName = "John";
  s.LastName = "Smith";
  s.BbsName = "Test BBS";
  s.SysopFirst = "Sam";
  s.SysopLast = "Sysop";
  call_.Data.Open();
  call_.Config = LoadConfig(call_.Data, Program::kGame);
  call_.Today = DayNumber(call_.Config.BaseYear(), clock_.Today());
  game_ = std::make_unique<Game>(s, call_);
  game_->Map.Load(call_.Data, call_.Config);
  clock_.on_read = [this] {
    Drain();
    OfferAnswer();
  };
}

GameHarness::~GameHarness() {
  // The hook is cleared first, so no clock reading during teardown touches the session or sockets
  // being released.
  clock_.on_read = nullptr;
  game_.reset();
  session_.reset();
  if (game_fd_ >= 0) ::close(game_fd_);
  if (caller_fd_ >= 0) ::close(caller_fd_);
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
}

void GameHarness::PlayAs(int record) {
  game_->PlayerRec = record;
  LoadPlayer(*game_);
  game_->PlayerName = game_->Ship.Alias;
  game_->Detected.clear();
  game_->Map.Load(call_.Data, call_.Config);
}

void GameHarness::Type(const std::string& keys) { pending_keys_ += keys; }

void GameHarness::TypeAnswers(const std::string& keys) {
  size_t start = 0;
  while (start < keys.size()) {
    // Each answer runs through its carriage return, and a trailing piece without one is kept as a
    // last answer: "Y\rN" gives "Y\r" and "N".
    size_t end = keys.find('\r', start);
    end = end == std::string::npos ? keys.size() : end + 1;
    answers_.push_back(keys.substr(start, end - start));
    start = end;
  }
}

void GameHarness::OfferAnswer() {
  if (answers_.empty() || !session_) return;
  Session& s = *session_;
  // The answer is held back while queued commands or unread keys remain, so it is only sent when
  // the game waits on an empty line.
  if (!s.CommandStack.empty() || s.line.CharWaiting()) return;
  const std::string& answer = answers_.front();
  if (::write(caller_fd_, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
    throw std::runtime_error("answer");
  answers_.pop_front();
}

std::optional<EndReason> GameHarness::Run(const std::function<void()>& step) {
  size_t sent = 0;
  while (sent < pending_keys_.size()) {
    ssize_t n = ::write(caller_fd_, pending_keys_.data() + sent, pending_keys_.size() - sent);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  pending_keys_.clear();
  // The step's writes are checked as the game's own: every action all or
  // nothing. The test's own setting up and looking are not.
  struct ActionChecks {
    // The guard switches checks off again whether the step returns or throws.
    explicit ActionChecks(bool on) { SetActionChecks(on); }
    ~ActionChecks() { SetActionChecks(false); }
  } checks(check_actions);
  try {
    step();
  } catch (const EndCall& end) {
    return end.reason();
  }
  return std::nullopt;
}

void GameHarness::Drain() {
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(caller_fd_, buf, sizeof buf);
    if (n <= 0) break;
    received_.append(buf, static_cast<size_t>(n));
  }
}

std::string GameHarness::Output() {
  Drain();
  std::string out;
  out.swap(received_);
  // Strips colour sequences such as ESC[1;32m.
  static const std::regex kColour("\x1b\\[[0-9;]*m");
  return std::regex_replace(out, kColour, "");
}

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines) {
  size_t from = 0;
  for (const std::string& line : lines) {
    size_t at = text.find(line, from);
    ASSERT_NE(at, std::string::npos) << "\"" << line << "\" missing or out of order in:\n" << text;
    // Searching resumes after the end of each match, so a repeated line must occur again later in
    // the text.
    from = at + line.size();
  }
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Restarting one past each match counts overlapping occurrences: "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace kt::testing
