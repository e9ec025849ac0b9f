#include <cmath>
#include <string>

#include "config/config_editor.h"
#include "gamedata/typed_number.h"
#include "gamedata/config.h"
#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/records.h"
#include "gamedata/text.h"

namespace kt {

namespace {

constexpr int kFirstHeadquartersSector = 8;
constexpr size_t kMaxScoreboardPath = kTextFieldSize;
constexpr const char* kDefaultScoreboard = "KTSCORE.ASC";

std::string Alone(double value) { return NumberText(value) + " "; }

// A line typed right after a prompt; the end of the input reads as an empty line.
std::string ReadAnswer(std::istream& in) {
  std::string line;
  if (!std::getline(in, line)) return "";
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The prompt, then a line read after the reader's own "? ", without blanks around it.
std::string AskLine(std::istream& in, std::ostream& out) {
  out << "? " << std::flush;
  return Trimmed(ReadAnswer(in));
}

std::string Ask(const std::string& prompt, std::istream& in, std::ostream& out) {
  out << prompt << std::flush;
  return ReadAnswer(in);
}

// Values the record's number fields can hold; a larger typed number is refused
// like any other value out of range.
bool Storable(double value) { return std::fabs(value) < 1e38; }

void Save(ConfigEditorState& state, int offset, double value) { state.file.SetNumber(1, offset, value); }

// The shared shape of the number commands: an accepted range, and what an
// empty answer or a value out of range does.
struct NumberCommand {
  const char* prompt;
  int offset;
  double low, high;
  const char* out_of_range;  // nullptr: silently refused
};

void AskNumber(ConfigEditorState& state, const NumberCommand& c, const std::string& prompt, std::istream& in,
               std::ostream& out) {
  const std::string answer = Ask(prompt, in, out);
  if (answer.empty() && c.out_of_range) return;
  const double value = NumericValue(answer);
  if (value >= c.low && value <= c.high && Storable(value)) {
    Save(state, c.offset, value);
  } else if (c.out_of_range) {
    out << "\n" << c.out_of_range << "\n";
  }
}

void LastMaintenanceDay(ConfigEditorState& state, std::istream& in, std::ostream& out) {
  std::string answer;
  while (true) {
    answer = Ask("Last day maintenance ran (?=help)? ", in, out);
    if (Trimmed(answer) != "?") break;
    out << "Enter how many days ago it was run.\n"
        << "0 = Today, 1 = Yesterday, -4 = won't be run for another 4 days.\n";
  }
  if (answer.empty()) return;
  const double days_ago = NumericValue(answer);
  if (!Storable(days_ago)) return;
  const Date today = state.clock.Today();
  int year = today.year % 100;
  if (year < state.StartYear) year += 100;
  // The day is counted from the new base year it is stored with, so that
  // the two fields agree after the base moves to the current year.
  Record config = state.file.ReadRecord(1);
  SetNumber(config, config_field::kLastMaintenanceDay, DayNumber(year, today) - days_ago);
  SetNumber(config, config_field::kStartYear, year);
  state.file.WriteRecord(1, config);
  state.StartYear = year;
}

void MoveHeadquarters(ConfigEditorState& state, std::istream& in, std::ostream& out) {
  const Record config = state.file.ReadRecord(1);
  const ConfigRecord bounds = DecodeConfig(config);
  const int sectors = bounds.Sectors();
  out << "The Xannor Headquarters is currently in sector:" << Alone(state.XannorHQ) << "\n";
  const std::string answer = Ask("Location? [ 8 to " + Alone(sectors) + "] -=> ", in, out);
  if (answer.empty()) return;
  // The range holds for the number as typed; an accepted fraction names the
  // sector it rounds to, never a fractional headquarters.
  const double typed = NumericValue(answer);
  if (typed < kFirstHeadquartersSector || typed > sectors) {
    out << "Invalid Range!\n";
    return;
  }
  const int s = static_cast<int>(RoundHalfEven(typed));
  SectorRecord target = DecodeSector(state.file.ReadRecord(bounds.SectorRecord(s)));
  if ((target.FighterOwner != -1 && target.Fighters > 0) || target.Planet != 0) {
    out << "That sector is already occupied!\n";
    return;
  }
  // Already there: moving would only count the same fighters twice.
  if (s == state.XannorHQ) return;

  double fighters = target.Fighters;
  const int old = state.XannorHQ;
  if (old >= 1 && old <= sectors) {
    Record r = state.file.ReadRecord(bounds.SectorRecord(old));
    fighters += GetNumber(r, sector_field::kFighters);
    SetNumber(r, sector_field::kPlanet, 0);
    SetNumber(r, sector_field::kFighterOwner, 0);
    SetNumber(r, sector_field::kFighters, 0);
    state.file.WriteRecord(bounds.SectorRecord(old), r);
  }
  Record r = state.file.ReadRecord(bounds.SectorRecord(s));
  SetNumber(r, sector_field::kFighterOwner, -1);
  SetNumber(r, sector_field::kFighters, fighters);
  SetNumber(r, sector_field::kPlanet, bounds.Planets());
  state.file.WriteRecord(bounds.SectorRecord(s), r);
  state.file.SetNumber(bounds.SectorRecord(1), sector_field::kXannorGroup, s);
  Save(state, config_field::kXannorHQ, s);
  state.XannorHQ = s;
}

void ScoreboardPath(ConfigEditorState& state, std::istream& in, std::ostream& out) {
  out << "Enter new scoreboard and path or hit ENTER for 'KTSCORE.ASC'.\n";
  std::string path = Ask("-=> ", in, out);
  if (path.empty()) path = kDefaultScoreboard;
  if (path.size() > kMaxScoreboardPath) {
    out << "Too long! 41 chars max!!\n";
    return;
  }
  Record config = state.file.ReadRecord(1);
  SetText(config, path);
  SetNumber(config, config_field::kScoreboardPathLength, static_cast<double>(path.size()));
  state.file.WriteRecord(1, config);
}

// The switch is read with the editor's correction (anything above 0 or below
// -1 counts as on), so the toggle always lands on -1 or 0.
void ToggleLocalEcho(ConfigEditorState& state) {
  double stored = state.file.GetNumber(1, config_field::kLocalEcho);
  if (stored > 0 || stored < -1) stored = -1;
  const int64_t echo = RoundHalfEven(stored);
  Save(state, config_field::kLocalEcho, static_cast<double>(~echo));
}

void GenesisPorts(ConfigEditorState& state, std::istream& in, std::ostream& out) {
  out << "There are 300 ports in the game, enter a number\n"
      << "greater than 300 to TURN OFF the Genesis Function.\n"
      << "\n"
      << "How many ports will a player need to initiate Genesis? [20 - 300] ";
  const std::string answer = AskLine(in, out);
  if (answer.empty()) return;
  const double ports = NumericValue(answer);
  if (ports < 20) {
    out << '\a' << std::flush;
    return;
  }
  if (!Storable(ports)) return;
  Save(state, config_field::kGenesisPorts, ports);
  state.GenesisPorts = ports;
}

}  // namespace

bool RunCommand(ConfigEditorState& state, char key, std::istream& in, std::ostream& out) {
  using namespace config_field;
  switch (key) {
    case 'A': {
      const std::string answer = Ask("What is the Maximum amount of Cargo Holds allowed? (5 - 1000) -=> ", in, out);
      const double holds = NumericValue(answer);
      if (holds >= 5 && holds <= 1000) {
        Save(state, kMaxHolds, holds);
        state.MaxHolds = holds;
      }
      break;
    }
    case 'B': {
      const NumberCommand c{"Turns allowed per day? (100 - 1000) ", kTurnsPerDay, 100, 1000, " Invalid Range!"};
      AskNumber(state, c, c.prompt, in, out);
      break;
    }
    case 'C': {
      const NumberCommand c{"Starting Number of Fighters? (1 to 10,000) -=> ", kStartFighters, 0, 10000,
                            "Invalid Range!"};
      AskNumber(state, c, c.prompt, in, out);
      break;
    }
    case 'D': {
      const NumberCommand c{"Starting credits? (25 to 10,000) -=> ", kStartCredits, 25, 10000, nullptr};
      AskNumber(state, c, c.prompt, in, out);
      break;
    }
    case 'E': {
      const NumberCommand c{"", kStartHolds, 0, 1000, " Invalid Range!"};
      AskNumber(state, c, "Starting Amount of Holds? (1 to " + Alone(state.MaxHolds) + ") -=> ", in, out);
      break;
    }
    case 'F': {
      const NumberCommand c{"Days until deleted? ", kDeleteAfterDays, 1, HUGE_VAL, nullptr};
      AskNumber(state, c, c.prompt, in, out);
      break;
    }
    case 'G':
      LastMaintenanceDay(state, in, out);
      break;
    case 'H':
      MoveHeadquarters(state, in, out);
      break;
    case 'I':
      ScoreboardPath(state, in, out);
      break;
    case 'J':
      ToggleLocalEcho(state);
      break;
    case 'K': {
      const NumberCommand c{"How many times per day may a user play the lottery? (0 - 9) -=> ", kLotteryPlays, 0,
                            9, nullptr};
      AskNumber(state, c, c.prompt, in, out);
      break;
    }
    case 'L':
      GenesisPorts(state, in, out);
      break;
    case 'X':
      out << "-=* End of Run *=-\n" << std::flush;
      return false;
  }
  return true;
}

}  // namespace kt
