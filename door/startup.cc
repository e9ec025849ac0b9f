#include "door/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "door/action_scope.h"
#include "door/cp437.h"
#include "door/end_call.h"
#include "door/error_trap.h"
#include "door/input.h"
#include "door/output.h"
#include "door/status.h"
#include "door/text_display.h"
#include "gamedata/alias_file.h"
#include "gamedata/data_file_check.h"
#include "gamedata/file_names.h"
#include "gamedata/folder_checks.h"
#include "gamedata/radio_file.h"
#include "gamedata/text_file.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

constexpr int kOpeningScreenPauseSeconds = 3;

// kt --help.
constexpr const char* kUsageText[] = {
    "Korvex Trader, the game door.",
    "Usage: kt [door options] DROPFILE",
    "  DROPFILE     the BBS's drop file for this call, one argument (blanks and all), told by",
    "               its content whatever its name:",
    "               DOOR.SYS or DORINFOn.DEF with the caller's line on standard input and",
    "               output, or DOOR32.SYS naming the line's inherited handle;",
    "               local logon: COM0: / COM0 / comm type 0",
    "Door options:",
    "  --music      ANSI music for every ANSI caller from the start (else N turns it on)",
    "  --utf8       the display files' PC characters in UTF-8 for the caller's terminal",
    "  --cp437      the PC characters as they are (code page 437) for the caller's terminal",
    "               (without either: told by the terminal type a telnet client reports,",
    "               or by TERM and the locale on a pseudo-terminal)",
    "  --no-telnet  the line is passed through untouched (the BBS does the telnet work)",
    "  --stdio      standard input and output are the line even when DOOR32.SYS names a handle",
    "  --one-caller one caller at a time (the others are told someone is in the game)",
    "  --guest TAG  the caller is a guest of the door server (KTSERVER) from the BBS with tag TAG",
    "  --web DIR    write the game's web pages into DIR at the start and end of every call",
    "  --web-map    with --web: the galaxy map page too (it shows the whole universe)",
    "  --web-telnet HOST[:PORT]  with --web: the front page tells callers to telnet there",
    "  --help, -h   this text",
    "Run in the game folder. Exit status: 0 a call that ended normally, 1 a refused start",
    "(its line also in ERRORS.DOR),",
    "the game in use by another program or the caller already in it on another node,",
    "2 an end by the error trap (see ERRORS.DOR).",
};

bool IsOpenDescriptor(int fd) { return fd >= 0 && ::fcntl(fd, F_GETFD) != -1; }

// The descriptor is this session's controlling terminal.
bool IsControllingTerminal(int fd) { return fd >= 0 && ::isatty(fd) && ::tcgetsid(fd) == ::getsid(0); }

}  // namespace

namespace {

// A refused start's line in ERRORS.DOR, with the date and time.
void LogRefusedStart(Session& s, const std::string& line) {
  try {
    AppendLine(kErrorLogName, DateText(s.clock.Today()) + " " + TimeText(s.clock.SecondsSinceMidnight()) + " " + line);
  } catch (const std::exception&) {
    // A folder that cannot be written: the screens are all there is.
  }
}

}  // namespace

void RefuseStart(Session& s, std::string_view text) {
  const std::string line = WithoutControlBytes(text);
  LogRefusedStart(s, line);
  // The screens are written with no lock held.
  if (s.locks) s.locks->ReleaseAction();
  if (s.Remote()) s.line.Write(line + "\r\n");
  if (!s.Remote() || (s.console.HasScreen() && s.console.screen_fd() != s.line.out_fd())) {
    LocalLine(s, line);
  } else if (!s.console.HasScreen()) {
    Console local = ControllingTerminal(s.line);
    local.Write(line);
    local.NewLine();
  }
  throw EndCall(EndReason::kRefused);
}

Console ControllingTerminal(const Line& line) {
  if (IsControllingTerminal(line.in_fd()) || IsControllingTerminal(line.out_fd())) return Console();
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Console();
  if (::tcgetpgrp(fd) != ::getpgrp()) {
    ::close(fd);
    return Console();
  }
  return Console(fd, fd, true);
}

LineSettings LineSettingsOf(const std::string& port_settings) {
  // "COMn:rate,P,D,1,..."
  LineSettings settings;
  size_t colon = port_settings.find(':');
  size_t comma = port_settings.find(',', colon);
  if (comma != std::string::npos && comma + 1 < port_settings.size()) {
    char parity = port_settings[comma + 1];
    settings.parity = parity == 'N' ? Parity::kNone : parity == 'E' ? Parity::kEven : Parity::kOdd;
    size_t data = port_settings.find(',', comma + 1);
    if (data != std::string::npos && data + 1 < port_settings.size()) settings.data_bits = port_settings[data + 1] == '7' ? 7 : 8;
  }
  return settings;
}

namespace {

// A pseudo-terminal: a telnet client may sit behind it (a server that passes
// the client's bytes through), unlike behind a serial device.
bool IsPseudoTerminal(int fd) {
  const char* name = ::isatty(fd) ? ::ttyname(fd) : nullptr;
  return name && std::string_view(name).starts_with("/dev/pts/");
}

// Telnet on the line: at once for a TCP socket or a DOOR32.SYS telnet line;
// on other sockets, pipes and pseudo-terminals the door asks, and speaks
// telnet once the caller answers; never on a serial line.
void StartTelnet(Session& s, const DropFile& drop, bool door32_handle) {
  const int fd = s.line.in_fd();
  const bool door32 = drop.Kind == DropFileKind::kDoor32;
  if (door32 && drop.CommType == comm_type::kSerial) return;
  const bool known = IsTcpSocket(fd) || (door32_handle && drop.CommType == comm_type::kTelnet);
  if (!known && s.line.kind() == LineKind::kTerminal && !IsPseudoTerminal(fd)) return;
  s.line.StartTelnet(known);
}

// The caller's character set: as the sysop's option says; else from the
// terminal type a telnet client reports (a client that does not answer in a
// moment gets the PC characters); else, on a pseudo-terminal, from TERM and
// the locale the host set; else the PC characters, as BBS terminals expect.
bool CallerWantsUtf8(Line& line, const DoorOptions& options) {
  if (options.Utf8 || options.Cp437) return options.Utf8;
  if (line.SpeaksTelnet()) return TelnetCallerWantsUtf8(line.AskTerminalType(kTerminalTypeWaitMs));
  if (IsPseudoTerminal(line.in_fd())) return PtyCallerWantsUtf8();
  return false;
}

void RunHook(Session& s, const std::function<void(Session&)>& hook) {
  if (hook) hook(s);
}

}  // namespace

CallerLineFds CallerLine(const DropFile& drop, const DoorOptions& options, int in_fd, int out_fd) {
  CallerLineFds fds{in_fd, out_fd, false};
  if (drop.Kind == DropFileKind::kDoor32 && PortNumber(drop.Port) != 0 && !options.Stdio) {
    fds.in_fd = fds.out_fd = LineHandleNumber(drop.LineHandle);
    fds.door32_handle = true;
  }
  return fds;
}

void OpenCall(Session& s, const DropFile& drop, const StartUpDevices& devices, const DoorOptions& options) {
  const int port = PortNumber(drop.Port);
  const CallerLineFds fds = CallerLine(drop, options, devices.in_fd, devices.out_fd);
  const int in_fd = fds.in_fd;
  const int out_fd = fds.out_fd;
  const bool door32_handle = fds.door32_handle;
  s.BbsName = drop.BbsName;
  s.SysopFirst = drop.SysopFirst;
  s.SysopLast = drop.SysopLast;
  s.FirstName = drop.FirstName;
  s.LastName = drop.LastName;
  s.NameFiltered = drop.NameFiltered;
  s.Node = drop.Node;
  int rate = 0;
  if (port == 1 || port == 2) {
    if (door32_handle && !IsOpenDescriptor(in_fd))
      RefuseStart(s, "The drop file " + drop.Path + " (DOOR32.SYS) names handle " + std::to_string(in_fd) +
                         " on line 2, which kt was not handed open: the BBS must pass the caller's line to the door "
                         "(or run kt with --stdio on its standard input and output).");
    if (!IsOpenDescriptor(in_fd) || !IsOpenDescriptor(out_fd))
      RefuseStart(s, "The caller's line, kt's standard input and output, is not open.");
    rate = Line(in_fd, out_fd).Rate();
  }
  s.AnsiUser = GraphicsValue(drop.Graphics);  // any value but 0 means ANSI
  s.EndTime = ComputeEndTime(s.Now(), drop.MinutesLeft);
  s.TimeLeftText = drop.MinutesLeft;
  s.PortSettings = PortSettingsText(drop.Port, rate, drop.LineSettings);
  if (rate == 0 || port == 0) s.LocalMode = 1;
  if (s.LocalMode != 1) {
    s.line = Line(in_fd, out_fd);
    s.line.SetLent(door32_handle);
    LineSettings settings = LineSettingsOf(s.PortSettings);
    if (!s.raw_mode.Add(in_fd, settings) || !s.raw_mode.Add(out_fd, settings))
      RefuseStart(s, std::string("The caller's line (") +
                         (door32_handle ? "handle " + std::to_string(in_fd) + " of DOOR32.SYS" : "kt's standard input") +
                         ") refused its settings: " + std::strerror(errno));
    if (options.Telnet) StartTelnet(s, drop, door32_handle);
    s.line.SetUtf8Output(CallerWantsUtf8(s.line, options));
    // The sysop's console comes in once the call really starts (it may be
    // shared with a call on another node that this one must not disturb).
    s.console = Console();
    s.LocalSound = 0;
    Pause(s, 1);
    s.LocalEcho = 1;
    CheckCarrier(s);
  } else {
    s.line = Line();
    s.console = Console(devices.in_fd, devices.out_fd);
    s.raw_mode.Add(devices.in_fd);
    s.LocalSound = -1;
  }
  // ANSI music shows as garbage on most of today's clients: a remote ANSI
  // caller turns it on with N, unless the sysop's option turns it on for all.
  s.RemoteSound = s.Remote() && s.AnsiUser && !options.AnsiMusic ? 0 : -1;
}

void StartUp(Session& s, const std::vector<std::string>& args, const StartUpDevices& devices, const GameHooks& hooks,
             CallData& call) {
  s.VersionText = kVersionText;
  s.random.Reseed(s.clock.SecondsSinceMidnight());
  // Until the line is open, the only screen is the program's output.
  s.console = Console(-1, devices.out_fd);

  std::string option_error;
  const DoorOptions options = ParseDoorOptions(args, option_error);
  if (!option_error.empty()) {
    // The refusal, then the usage, as every program refuses an option; a
    // command line refused runs nothing and writes nothing.
    LocalLine(s, option_error);
    for (const char* line : kUsageText) LocalLine(s, line);
    throw EndCall(EndReason::kRefused);
  }
  if (options.Help) {
    for (const char* line : kUsageText) LocalLine(s, line);
    throw EndCall(EndReason::kQuit);
  }
  s.WebDir = options.WebDir;
  s.WebMap = options.WebMap;
  s.WebCallAddress = options.WebCallAddress;
  s.GuestTag = options.GuestTag;
  const std::string path = DropFilePath(args);
  if (path.empty()) {
    LocalLine(s, "");
    LocalLine(s, "Command line missing! Aborting!");
    LocalLine(s, "");
    LocalLine(s, "Usage: kt [door options] DROPFILE   (kt --help lists the options and the drop files)");
    throw EndCall(EndReason::kRefused);
  }
  DropFile drop;
  try {
    drop = ReadDropFile(path);
  } catch (const UnusableDropFile& e) {
    RefuseStart(s, e.what());
  }
  if (PortNumber(drop.Port) > 2) {
    const std::string text = "ERROR! ONLY COM PORTS 1 AND 2 SUPPORTED!";
    const std::string port = drop.Kind == DropFileKind::kDoor32 ? "comm type " + std::to_string(drop.CommType)
                                                                 : WithoutControlBytes(drop.Port);
    LogRefusedStart(s, text + " (the drop file " + drop.Path + " names " + port + ")");
    s.console.Beep();
    LocalLine(s, text);
    s.console.Beep();
    throw EndCall(EndReason::kRefused);
  }
  OpenCall(s, drop, devices, options);

  ProperName(s.FirstName);
  ProperName(s.LastName);
  // Checked first, before the locks: a folder without a game is left as it
  // was, and a folder the door cannot write has no room for its locks either.
  if (!FolderHoldsGame()) RefuseStart(s, NoGameText());
  if (std::optional<std::string> refusal = UnwritableGameFiles("the door")) RefuseStart(s, *refusal);
  TakeGameFolder(s, call, options.OneCaller);
  AttachLocalConsole(s, devices);
  RunHook(s, hooks.DrawBasePrices);
  s.NonStop = 1;

  RunUnderProcedureTrap(s, TrappedOperation::kOpenDataFile, [&] { call.Data.OpenExisting(kDataFileName); });
  // A damaged data file is refused before anything reads or writes it.
  if (std::optional<std::string> damage = CheckDataFile(call.Data)) {
    call.Data.Close();
    RefuseStart(s, *damage);
  }
  // Beside other callers, a write of a record another node changed since
  // this call read it is refused (StaleRecordError).
  call.Data.CheckForOtherWriters(call.Lock.Held() && !call.Lock.Exclusive());
  if (call.Lock.Held() && !call.Lock.Exclusive()) call.Data.SetChangeMark(call.Lock.Changes());
  call.Config = LoadConfig(call.Data, Program::kGame, s.LocalMode == 1);
  // The switch counts as on for any value other than 0 (a stored -0.5 included).
  const double echo = call.Config.LocalEcho;
  s.LocalEcho = (s.LocalMode == 1 || echo != 0) ? -1 : 0;
  if (hooks.LoadPlayerSectors) hooks.LoadPlayerSectors(s, call.Data, call.Config);

  s.Fore = 6;
  PrintBlank(s);
  RunHook(s, hooks.ShowCredits);
  if (hooks.LoadStarMap) RunUnderProcedureTrap(s, TrappedOperation::kStarMap, [&] { hooks.LoadStarMap(s); });
  if (s.AnsiUser) ShowOpeningScreen(s);
  DrawStatusLine(s);
  ShowTextFile(s, kOpeningScreenText);
  s.Fore = 5;
  PrintLineAfterBlank(s, "Initializing...");
  call.Today = DayNumber(call.Config.BaseYear(), s.clock.Today());
  CheckLockout(s);
}

void AttachLocalConsole(Session& s, const StartUpDevices& devices) {
  if (!s.Remote() || !devices.use_controlling_terminal || s.console.HasScreen() || s.console.HasKeyboard()) return;
  s.console = ControllingTerminal(s.line);
  s.console.HoldOutput(s.action.has_value());  // inside the first action
  s.raw_mode.Add(s.console.keyboard_fd());
}

void TakeGameFolder(Session& s, CallData& call, bool one_caller) {
  if (call.Lock.Held()) return;
  std::optional<GameLock> lock;
  EntryRefusal refusal = EntryRefusal::kInUse;
  RunUnderProcedureTrap(s, TrappedOperation::kOpenDataFile, [&] {
    lock = one_caller ? GameLock::TryTake(".") : GameLock::Enter(".", &refusal);
  });
  if (!lock) {
    PrintBlank(s);
    switch (refusal) {
      case EntryRefusal::kMaintenance:
        SendLine(s, "The daily maintenance is running right now.");
        SendLine(s, "Please come back in a few minutes.");
        break;
      case EntryRefusal::kRecreating:
        SendLine(s, "The universe is being re-created...");
        SendLine(s, "Please come back in a few minutes.");
        break;
      case EntryRefusal::kInUse:
        SendLine(s, "Someone else is in the game right now.");
        SendLine(s, "Please try again in a few minutes.");
        break;
    }
    throw EndCall(EndReason::kGameInUse);
  }
  if (!one_caller && !lock->ClaimCaller(RealFirstName(s) + " " + s.LastName)) {
    PrintBlank(s);
    SendLine(s, "You are already in the game on another node.");
    throw EndCall(EndReason::kAlreadyPlaying);
  }
  call.Lock = std::move(*lock);
  // From here on, every stretch of the call between two waits for the
  // caller runs alone (door/action_scope.h): the data file is opened (and a
  // journal a killed node left is settled) in the first action.
  EnterFirstAction(s, call.Lock);
}

void ShowOpeningScreen(Session& s) {
  auto lines = ReadDisplayLines(kOpeningScreenAnsi);
  if (!lines) RefuseStart(s, "Please Create KTOPEN.ANS for ANSI graphics users!");
  bool complete = true;
  for (const std::string& line : *lines) {
    if (s.LocalEcho) {
      s.console.Write(line);
      s.console.NewLine();
    }
    if (s.console.KeyWaiting()) {
      complete = false;
      break;
    }
    if (s.Remote()) {
      // Today's terminals do not return the carriage on a line feed.
      s.line.Write(line + "\r\n");
      if (s.line.CharWaiting()) {
        complete = false;
        break;
      }
    }
  }
  if (complete) Pause(s, kOpeningScreenPauseSeconds);
  WriteRemote(s, "\033[0m");
  s.console.Write("\033[0m");
}

void ExitToBbs(Session& s, const GameHooks& hooks, const std::string& scoreboard_path) {
  s.Fore = 1;
  RunHook(s, hooks.ShowShipInfo);
  PrintBlank(s);
  PrintBlank(s);
  Prompt(s, "Generating ScoreBoard");
  if (hooks.WriteScoreboard)
    RunUnderProcedureTrap(s, TrappedOperation::kScoreboard, [&] { hooks.WriteScoreboard(s); });
  PrintBlank(s);
  s.NonStop = 1;
  ShowTextFile(s, scoreboard_path);
  PrintLine(s, "Returning to " + s.BbsName + "...");
  throw EndCall(EndReason::kQuit);
}

}  // namespace kt
