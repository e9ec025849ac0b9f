/*
 * Builds the settings menu from record 1 and shows it. ShowMenu re-reads the record each time,
 * writes back a StartHolds above the loaded maximum, refreshes StartYear and XannorHQ from the
 * record, then prints MenuText. A zero headquarters is printed as zero and only afterwards
 * replaced by kDefaultXannorHQ. MenuText reads its numbers straight from the record, except the
 * Genesis line, which uses state.GenesisPorts.
 */
#include "config/config_editor.h"

#include "gamedata/config.h"
#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

constexpr const char* kClearScreen = "\x1b[2J\x1b[H";

std::string Alone(double value) { return NumberText(value) + " "; }

// Both values are day numbers from the same base year. With today 100, last 97 takes the third
// branch with 3 days, and last 102 takes the last branch with 2.
std::string LastMaintenanceText(double last, int today) {
  if (last == today) return " Today";
  if (last == today - 1) return " Yesterday";
  if (today > last) return Alone(today - last) + "days ago";
  return " Will not run for" + Alone(last - today) + "days";
}

}  // namespace

std::string MenuText(const Record& config, const ConfigEditorState& state) {
  using namespace config_field;
  auto number = [&](int offset) { return GetNumber(config, offset); };
  // Counted from StartYear, which ShowMenu has just refreshed from the record, so it matches the
  // base of the stored maintenance day.
  const int today = DayNumber(state.StartYear, state.clock.Today());
  std::string text;
  auto line = [&](const std::string& s) { text += s + "\n"; };
  line("Korvex Trader Configuration Program");
  line("By Brelmont");
  line("");
  line(kEditorVersion);
  line("");
  line("<A> Maximum Number of Holds: " + NumberText(number(kMaxHolds)));
  line("<B> Turns per day:" + Alone(number(kTurnsPerDay)));
  line("<C> Initial fighters:" + Alone(number(kStartFighters)));
  line("<D> Initial credits:" + Alone(number(kStartCredits)));
  line("<E> Initial cargo holds:" + Alone(number(kStartHolds)));
  line("<F> Days until a dead player is deleted:" + Alone(number(kDeleteAfterDays)));
  line("<G> Last day maintenance ran:" + LastMaintenanceText(number(kLastMaintenanceDay), today));
  line("<H> Xannor Headquarters is in:" + Alone(number(kXannorHQ)));
  line("<I> Scoreboard File Path\\Name: " + GetText(config, number(kScoreboardPathLength)));
  // Any nonzero value shows On, including the -1 that the J toggle writes.
  line(std::string("<J> Local Screen With Remote Callers: ") + (number(kLocalEcho) == 0 ? "Off" : "On"));
  line("<K> Maximum Lottery Plays Per Day :" + Alone(number(kLotteryPlays)));
  // Uses the editor's loaded and corrected value rather than the record, so a value above 300
  // reads as switched off.
  line("<L> Ports needed to initiate Genesis:" +
       (state.GenesisPorts > 300 ? std::string(" DISABLED") : NumberText(state.GenesisPorts)));
  line("");
  line("<X> Exit Program");
  line("");
  text += "Command: ";
  return text;
}

void ShowMenu(ConfigEditorState& state, std::ostream& out) {
  using namespace config_field;
  if (state.terminal_output) out << kClearScreen;
  Record config = state.file.ReadRecord(1);
  // Keeps the starting holds within the maximum, for example after A has lowered the maximum below
  // them.
  if (GetNumber(config, kStartHolds) > state.MaxHolds) {
    SetNumber(config, kStartHolds, state.MaxHolds);
    state.file.WriteRecord(1, config);
  }
  state.StartYear = ConfigRecord::WholeSetting(GetNumber(config, kStartYear));
  state.XannorHQ = ConfigRecord::WholeSetting(GetNumber(config, kXannorHQ));
  out << MenuText(config, state) << std::flush;
  // A missing headquarters is shown as it is, then filled in; the move
  // command starts from the filled-in sector, never from sector 0 (which
  // would be the last player's record).
  if (state.XannorHQ == 0) {
    // Written straight to the file, so the next menu shows the default sector.
    state.file.SetNumber(1, kXannorHQ, kDefaultXannorHQ);
    state.XannorHQ = kDefaultXannorHQ;
  }
}

}  // namespace kt
