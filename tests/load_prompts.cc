/*
 * Turns the last line a kt session printed into a Question and picks the keys a scripted caller
 * types in reply. QuestionAt checks a few bare prompts exactly, then scans kKnownLines in table
 * order; AnswerTo switches on the result, drawing from the caller's random generator and reading
 * and updating its CallerMemory. That memory carries remembered warps, the counts of Earth
 * purchases and planet names, and per-visit counters that cap each menu loop. The counters are
 * zeroed only when the main prompt is answered, so each cap counts from the last visit to the main
 * prompt.
 */
#include "tests/load_prompts.h"

#include <cstdlib>
#include <vector>

namespace kt::testing {

namespace {

// One recognisable prompt: the text to find in the last line, the question it means, and whether
// the text must end the line or the line need only look complete.
struct KnownLine {
  const char* text;
  Question question;
  bool at_end;  // the question ends with the text (else numbers follow it)
};

// Most particular first: the first line the last printed line holds wins.
const KnownLine kKnownLines[] = {
    {"Main Command (?=Help)? ", Question::kMainPrompt, true},
    {"Is this OK (Y/[N])? ", Question::kAliasOk, true},
    {"Do you want instructions (Y/N) [N]? ", Question::kInstructions, true},
    {"Are you sure (Y/N)? ", Question::kQuitSure, true},
    {"[ENTER] for more, [E] to end, or [NS] for Non-stop ", Question::kMore, true},
    {"Hit [Enter]", Question::kHitEnter, false},
    {"[Pause]", Question::kHitEnter, true},
    {"Enter 'O' to see OLD scoreboard", Question::kHitEnter, false},
    {"Move to which sector? ", Question::kMoveTo, true},
    {"What sector do you want to go to? ", Question::kMoveTo, true},
    {"Enter course into autopilot? (Y/[N])", Question::kAutopilot, true},
    {"How many holds of ", Question::kTradeHolds, false},
    {" -=*=- Buy Which Item? -=>", Question::kEarthItem, true},
    {"Buy how many day's of Cloak Energy? [0] ?", Question::kCloakDays, true},
    {"Buy how many ", Question::kEarthBuy, false},
    {"Buy how much shield power? [0]? ", Question::kEarthBuy, true},
    {"Enter a 6 digit number for the lottery computer -+>", Question::kLottery, true},
    {"How many fighters do you want defending this sector? ", Question::kSectorFighters, true},
    {"How many fighters do you wish to transfer? ", Question::kSectorFighters, true},
    {" mines. Drop how many? [0] -=>", Question::kDropMines, true},
    {"How many fighters do you wish to use", Question::kFightersToUse, false},
    {"Option? (A,B,D,I,Q,R,S,T,?=Help):? ", Question::kEncounter, true},
    {" credits. How much do you offer? -+>", Question::kOffer, true},
    {"Do you wish to buy a planet(Y/N) [N]? ", Question::kBuyPlanet, true},
    {"What do you want to name this planet? -=>", Question::kPlanetName, true},
    {"Planet command (?=help) [A] ?", Question::kPlanetMenu, true},
    {"How much [", Question::kPlanetAmount, false},
    {" fighters. Transfer how many -=>", Question::kPlanetAmount, true},
    {"How many credits do you want in the account?", Question::kPlanetAmount, false},
    {"How many ground force units do you want on the planet?", Question::kPlanetAmount, false},
    {"Use how many ground forces? You have", Question::kPlanetAmount, false},
    {"Team Command? ", Question::kTeamMenu, true},
    {"Pick a name for your Team (41 chars. max)? ", Question::kTeamName, true},
    {"Please Pick a Password for your Team. (4 Chars.) :", Question::kTeamPassword, true},
    {"Please enter Password to Join Team? ", Question::kTeamPassword, true},
    {"What Team number do you wish to join (0=quit)? ", Question::kTeamJoin, true},
    {"Are you sure you wish to quit your Team [N]? ", Question::kYesDefault, true},
    {"Computer command (?=help)? ", Question::kComputer, true},
    {"Send a message to who? (search string) or 'ALL' or 'TEAM'? ", Question::kRadioTo, true},
    {"OK to send? ([Y]/n) ?", Question::kYesDefault, true},
    {"to what sector? [ 1 to", Question::kLaunchSector, false},
    {"Send how many? [0] ?", Question::kSendHowMany, true},
    {"Do you wish to buy it? [y/N]", Question::kYesDefault, true},
    {"Will you accept our surrender? [Y]/N -=>", Question::kYesDefault, true},
    {"Do you agree? [Y/n] ", Question::kYesDefault, true},
    {"Is this OK? (Y/n) [Y] ?", Question::kYesDefault, true},
    // Genesis, the anti-cloak device, forced landings and anything else asked
    // with a default: the script takes the default.
    {"(Y/N)[Y]? ", Question::kYesDefault, true},
    {" [Y]? ", Question::kYesDefault, true},
    {"[y/N]", Question::kNoDefault, true},
    {"[y/N] ", Question::kNoDefault, true},
    {"(Y/[N])? ", Question::kNoDefault, true},
    {"(Y/N) [N]? ", Question::kNoDefault, true},
};

// Whether the question's line looks complete: it ends as the door's
// questions end.
bool LooksAsked(std::string_view line) {
  // A line that holds a known text but is still being printed, such as one stopping after digits,
  // matches none of these endings, so the question is not answered before it is fully shown.
  for (std::string_view end : {"? ", "?", "-=>", "-=> ", "-+>", "->", ": ", ":", "] "})
    if (line.ends_with(end)) return true;
  return false;
}

// Both bounds are inclusive.
int Between(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

// Since the draw lies in [0, 1), a p of 0 is never true and a p of 1 always is.
bool Chance(std::mt19937& random, double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; }

// A number as typed, closed with Enter.
std::string Number(int n) { return std::to_string(n) + "\r"; }

// The warps of the sector shown last in `output`, else those remembered.
std::vector<int> WarpsShown(std::string_view output, CallerMemory& memory) {
  // The last occurrence is taken so that, after several sector displays, the newest one counts;
  // the text after the label is stored so later prompts without a display reuse it.
  constexpr std::string_view kWarps = "Warps lead to:";
  size_t at = output.rfind(kWarps);
  if (at != std::string_view::npos) {
    size_t end = output.find_first_of("\r\n", at);
    // With no line end, npos as the length takes the rest of the output.
    memory.warps = std::string(output.substr(at + kWarps.size(), end == std::string_view::npos ? end : end - at - kWarps.size()));
  }
  std::vector<int> warps;
  const char* p = memory.warps.c_str();
  // Characters that start no number are skipped one at a time, so separators and brackets fall
  // away; zero and negative values are dropped.
  while (*p) {
    char* next = nullptr;
    long n = std::strtol(p, &next, 10);
    if (next == p) {
      ++p;
      continue;
    }
    if (n > 0) warps.push_back(static_cast<int>(n));
    p = next;
  }
  return warps;
}

// Without known warps, or 12% of the time, it picks a far sector: sector 1 in 70% of those cases,
// else any of 1 to 1000; otherwise it picks one of the shown warps uniformly.
int SectorToGo(std::string_view output, CallerMemory& memory, std::mt19937& random) {
  std::vector<int> warps = WarpsShown(output, memory);
  if (warps.empty() || Chance(random, 0.12)) return Chance(random, 0.7) ? 1 : Between(random, 1, 1000);
  return warps[static_cast<size_t>(Between(random, 0, static_cast<int>(warps.size()) - 1))];
}

}  // namespace

// Bare prompts are matched exactly first, since table entries ending in the same characters would
// otherwise claim them; the attack line carries a name between its fixed parts.
Question QuestionAt(std::string_view last_line) {
  if (last_line == "-+> ") return Question::kAlias;
  if (last_line == "-=> ") return Question::kRadioLine;
  if (last_line == "-=>") return Question::kPlanetTransfer;
  if (last_line.starts_with("Attack ") && last_line.ends_with(" (Y/N)[Y]? ")) return Question::kAttackShip;
  // The first entry found wins, which is why longer texts sit before the shorter ones they
  // contain, as the Cloak Energy line before "Buy how many ".
  for (const KnownLine& k : kKnownLines) {
    const size_t at = last_line.find(k.text);
    if (at == std::string_view::npos) continue;
    if (k.at_end ? last_line.ends_with(k.text) : LooksAsked(last_line)) return k.question;
  }
  // Unrecognised lines get a bare Enter from AnswerTo.
  return Question::kNone;
}

// The item is the text between the buy phrase and the first '?': "Buy how much shield power? [0]?
// " gives "shield power"; without a '?' the rest of the line is taken, and with neither phrase the
// result is empty.
std::string EarthItemAsked(std::string_view last_line) {
  for (std::string_view start : {"Buy how many ", "Buy how much "}) {
    size_t at = last_line.find(start);
    if (at == std::string_view::npos) continue;
    std::string_view rest = last_line.substr(at + start.size());
    size_t end = rest.find('?');
    return std::string(rest.substr(0, end));
  }
  return "";
}

// The pause marker must end the output, line end included.
bool PausedForAKey(std::string_view output) { return output.ends_with("[ Pause ]\r\n"); }

// Any one of the refusal messages anywhere in the output counts.
bool RefusedAtTheDoor(std::string_view output) {
  for (std::string_view text : {"Someone else is in the game right now.", "The daily maintenance is running right now.",
                                "You are already in the game on another node."})
    if (output.find(text) != std::string_view::npos) return true;
  return false;
}

// The weights sum to 90; a pick of 30 passes "M" (30 > 26), leaves 4, and lands on "P" (4 <= 14);
// the empty entry becomes a bare Enter once AnswerTo adds "\r".
std::string DrawCommand(std::mt19937& random) {
  struct Weighted {
    const char* keys;
    int weight;
  };
  // Moving and trading most, fights, planets, teams and the radio among them.
  static const Weighted kMix[] = {{"M", 26}, {"P", 14}, {"F", 6}, {"D", 4}, {"A", 9}, {"L", 5}, {"T", 6},
                                  {"C", 5},  {"B", 3},  {"$", 2}, {"I", 3}, {"", 4},  {"R", 3}};
  int total = 0;
  for (const Weighted& w : kMix) total += w.weight;
  int pick = Between(random, 1, total);
  for (const Weighted& w : kMix) {
    if (pick <= w.weight) return w.keys;
    pick -= w.weight;
  }
  return "";
}

// Repeated keys in one_of's list weigh that choice more: "4" twice among seven entries is picked
// two times in seven.
std::string AnswerTo(Question q, std::string_view last_line, std::string_view output, CallerMemory& memory,
                     std::mt19937& random) {
  auto one_of = [&](std::initializer_list<const char*> keys) {
    std::vector<const char*> v(keys);
    return std::string(v[static_cast<size_t>(Between(random, 0, static_cast<int>(v.size()) - 1))]) + "\r";
  };
  switch (q) {
    case Question::kNone: return "\r";
    case Question::kMainPrompt:
      // Zeroing these here gives each trip away from the main prompt fresh limits for Earth, team,
      // computer, planet and radio answers.
      memory.earth_items = memory.team_answers = memory.computer_answers = memory.planet_answers = 0;
      memory.radio_lines = 0;
      WarpsShown(output, memory);
      // Once quitting is set, every main prompt answers Q, and the quit confirmation then answers
      // Y.
      return memory.quitting ? "Q\r" : DrawCommand(random) + "\r";
    case Question::kAlias: return "\r";
    case Question::kAliasOk: return "Y\r";
    case Question::kInstructions: return "N\r";
    case Question::kQuitSure: return memory.quitting ? "Y\r" : "N\r";
    case Question::kMore: return "E\r";
    case Question::kHitEnter: return "\r";
    case Question::kMoveTo: return Number(SectorToGo(output, memory, random));
    case Question::kAutopilot: return Chance(random, 0.4) ? "Y\r" : "N\r";
    case Question::kTradeHolds: return Chance(random, 0.7) ? "\r" : Number(Between(random, 1, 10));
    case Question::kEarthItem:
      // At most two items are bought per visit, and otherwise 30% of the time the caller answers
      // 0.
      if (memory.earth_items >= 2 || Chance(random, 0.3)) return "0\r";
      ++memory.earth_items;
      return one_of({"2", "3", "4", "4", "7", "9", "A"});
    case Question::kEarthBuy: {
      const std::string item = EarthItemAsked(last_line);
      // Mines are bought one at a time, other items 1 to 10; each amount is added under the item's
      // name so the total asked at Earth can be compared later.
      const int n = Between(random, 1, item.find("mines") != std::string::npos ? 1 : 10);
      memory.asked_at_earth[item] += n;
      return Number(n);
    }
    case Question::kCloakDays: return "0\r";
    case Question::kLottery: return "123456\r";
    case Question::kYesDefault: return "Y\r";
    case Question::kNoDefault: return "N\r";
    case Question::kSectorFighters: return Number(Between(random, 0, 15));
    case Question::kDropMines: return "1\r";
    case Question::kAttackShip: return "Y\r";
    case Question::kFightersToUse: return Number(Between(random, 1, 25));
    // Odds: R 55%, A 33.75% (0.45 × 0.75), B 11.25%.
    case Question::kEncounter: return Chance(random, 0.55) ? "R\r" : Chance(random, 0.75) ? "A\r" : "B\r";
    case Question::kOffer: return Number(Between(random, 100, 20000));
    case Question::kBuyPlanet: return Chance(random, 0.5) ? "Y\r" : "N\r";
    case Question::kPlanetName:
      // Counted because each name given may have created a planet.
      ++memory.planets_named;
      return "Load Rock\r";
    case Question::kPlanetMenu:
      // The fourth planet-menu answer of a visit is L.
      if (++memory.planet_answers > 3) return "L\r";
      return one_of({"D", "T", "1", "4", "F", "B", "L"});
    case Question::kPlanetAmount: return one_of({"", "0", "1"});
    case Question::kPlanetTransfer: return one_of({"C", "F", "M", "S"});
    case Question::kTeamMenu:
      // After two answers the menu gets 1; which choices are offered depends on whether the shown
      // menu lists create or quit.
      if (++memory.team_answers > 2) return "1\r";
      if (output.find("2) Create a Team") != std::string_view::npos) return Chance(random, 0.35) ? "2\r" : "3\r";
      if (output.find("4) Quit a Team") != std::string_view::npos) return one_of({"4", "6", "1", "1"});
      return "1\r";
    case Question::kTeamName: return "Load Team\r";
    case Question::kTeamPassword: return "LOAD\r";
    case Question::kTeamJoin: return Number(Between(random, 1, 4));
    // Option 5 on the first computer answer of a visit, 1 on every later one.
    case Question::kComputer: return ++memory.computer_answers == 1 ? "5\r" : "1\r";
    case Question::kRadioTo: return Chance(random, 0.7) ? "ALL\r" : "TEAM\r";
    // Only the first radio line of a visit carries text; later ones send an empty line.
    case Question::kRadioLine: return memory.radio_lines++ == 0 ? "Greetings from the load test\r" : "\r";
    case Question::kLaunchSector: return Number(SectorToGo(output, memory, random));
    case Question::kSendHowMany: return "1\r";
  }
  // Reached only by a value outside the listed questions.
  return "\r";
}

}  // namespace kt::testing
