/*
 * Holds the ship's computer's navigation items. PlanCourse asks for a course's ends, checks them
 * and prints the path that ShortestPath returns. PathFinder only shows that path, while Autopilot
 * turns it into keystrokes placed in front of io.CommandStack. ShortestPath loads the sector map
 * into g.Map on first use and keeps g.Avoid's sectors out when asked. EditAvoidList fills g.Avoid,
 * and NearestPorts walks the warps outward from the ship's sector, listing ports by distance.
 */
#include "game/play/navigation.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "door/drop_file.h"
#include "door/input.h"
#include "door/output.h"
#include "game/game.h"
#include "game/held_report.h"
#include "game/keys.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

// Held inside int's range: every caller refuses what is not a sector anyway.
int WholePart(const std::string& answer) { return ClampedInt(NumericValue(answer), Rounding::kDown); }

// Asks for the course's ends and shows the shortest path; nullopt when the
// question was left or no course exists.
std::optional<std::vector<int>> PlanCourse(Game& g, bool ask_start, int& start) {
  Session& io = g.io;
  if (ask_start) {
    PrintBlank(io);
    Prompt(io, "Enter start for path search? ");
    std::string answer = ReadNumberText(io);
    if (answer.empty()) return std::nullopt;
    // start is passed by reference: it is asked for here, or given by the caller (Autopilot's
    // current sector) when ask_start is false.
    start = WholePart(answer);
  }
  PrintBlank(io);
  Prompt(io, "What sector do you want to go to? ");
  std::string answer = ReadNumberText(io);
  if (answer.empty()) return std::nullopt;
  int destination = WholePart(answer);
  const int n = SectorCount(g);
  // Both ends are checked after rounding down, so 12.7 means sector 12; an end outside 1 to n ends
  // the question.
  if (start < 1 || start > n || destination < 1 || destination > n) {
    Alert(io, "Valid sector numbers are from 1 to" + NumberText(n) + "!");
    return std::nullopt;
  }
  if (start == destination) {
    Alert(io, "Hey, look out the window dummy!");
    return std::nullopt;
  }
  PrintBlank(io);
  Prompt(io, "Computing shortest path.");
  HeldReport refusal;
  std::optional<std::vector<int>> course = ShortestPath(g, start, destination, true, refusal);
  // The refusal is held in the report and told only after the search has returned.
  refusal.Tell(io);
  if (!course) return std::nullopt;
  PrintBlank(io);
  Prompt(io, "The shortest path from sector" + NumberText(start) + " to sector" + NumberText(destination) + " is:");
  std::string line = NumberText(start);
  for (int hop : *course) line += " -" + NumberText(hop);
  PrintLine(io, line);
  // The course lists the sectors after the start, one turn each: from 5 via 9 to 12 it is {9, 12},
  // which takes 2 turns.
  PrintLineAfterBlank(io, "Course will take" + NumberText(static_cast<double>(course->size())) + " turns.");
  return course;
}

// Reads the current sector's warp slots again.
void ReloadWarps(Game& g) {
  SectorRecord sector = DecodeSector(g.data().ReadRecord(g.SectorRec));
  for (size_t i = 0; i < g.Warps.size(); ++i) g.Warps[i] = ClampedInt(sector.Warps[i], Rounding::kHalfEven);
}

// Waits for Y or N (either case; carriage return counts as Y).
bool AskMore(Session& io) {
  for (;;) {
    int key = ReadOneKey(io);
    if (key == 'Y' || key == 'y' || key == '\r') return true;
    if (key == 'N' || key == 'n') return false;
  }
}

}  // namespace

std::optional<std::vector<int>> ShortestPath(Game& g, int start, int destination, bool use_avoid,
                                             HeldReport& report) {
  if (!g.Map.Loaded()) g.Map.Load(g.data(), g.config());
  std::optional<std::vector<int>> course = g.Map.ShortestPath(start, destination, use_avoid ? &g.Avoid : nullptr);
  if (!course) {
    report.Send("").Send("").Bright().Blink();
    report.Send("*** You can't get there without going someplace you dont want to!");
  }
  return course;
}

void PathFinder(Game& g) {
  int start = 0;
  PlanCourse(g, true, start);
}

void Autopilot(Game& g) {
  Session& io = g.io;
  LoadPlayer(g);
  int start = g.Sector;
  std::optional<std::vector<int>> course = PlanCourse(g, false, start);
  if (course) {
    LoadPlayer(g);
    // Each hop costs one turn, compared with the turns left as read again after the dialogue.
    if (static_cast<double>(course->size()) > g.Ship.TurnsLeft) {
      Alert(io, "Not enough turns left to autopilot this course!");
    } else {
      PrintLine(io, "You have" + NumberText(g.Ship.TurnsLeft) + " turns left.");
      if (AskYesNo(io, "Enter course into autopilot? (Y/[N])") == "Y") {
        PrintLineAfterBlank(io, "Autopilot Engaged.");
        PrintLineAfterBlank(io, "Ctrl-X to Stop");
        // For the course {9, 12} the keys are 1, CR, M, CR, 9, CR, M, CR, 12, CR; they go before
        // anything already stacked.
        std::string keys = "1";
        for (int hop : *course) keys += "\rM\r" + NumberText(hop);
        keys += "\r";
        io.CommandStack = keys + io.CommandStack;
      }
    }
  }
  // The player and the warps are read again whatever the outcome, so the game's copies match the
  // file afterwards.
  LoadPlayer(g);
  ReloadWarps(g);
}

void EditAvoidList(Game& g) {
  Session& io = g.io;
  const int n = SectorCount(g);
  for (;;) {
    PrintLineAfterBlank(io, "You may set the autopilot to avoid up to 9 sectors");
    PrintLineAfterBlank(io, "Current sectors to avoid are:");
    PrintBlank(io);
    for (int slot = 1; slot <= kAvoidSlots; ++slot)
      PrintLine(io, NumberText(slot) + "]" + NumberText(g.Avoid[static_cast<size_t>(slot - 1)]));
    PrintBlank(io);
    Prompt(io, "Enter the number of the slot to change [1 - 9]: ");
    double slot = NumericValue(ReadNumberText(io));
    // A slot outside 1 to 9, or later a sector outside 0 to n, ends the editor.
    if (slot > 9 || slot < 1) return;
    Prompt(io, "Enter the sector you wish to avoid [1 -" + NumberText(n) + "] (0 to clear): ");
    double sector = NumericValue(ReadNumberText(io));
    if (sector > n || sector < 0) return;
    // Fractions are cut toward zero: slot 2.5 with sector 7.9 stores 7 in the second slot, and
    // sector 0 clears the slot.
    g.Avoid[static_cast<size_t>(slot) - 1] = static_cast<int>(sector);
  }
}

void NearestPorts(Game& g) {
  Session& io = g.io;
  PrintBlank(io);
  io.Fore = 3;
  io.Bright = 1;
  SendLine(io, "Scanning Starmap Database...");
  PrintBlank(io);
  LoadPlayer(g);
  const int n = SectorCount(g);
  // The list is indexed by sector number, with slot 0 unused; a sector is marked when first
  // queued, so it is listed at most once.
  std::vector<bool> visited(static_cast<size_t>(n) + 1, false);
  std::vector<int> current = {g.Sector};
  if (g.Sector >= 1 && g.Sector <= n) visited[static_cast<size_t>(g.Sector)] = true;
  int distance = 0;
  // Counts the lines printed since the last pause, starting at 2 for the heading lines.
  int counter = 2;
  // Breadth-first: current holds the sectors at one distance, and the loop ends when a level adds
  // no unvisited sector.
  while (!current.empty()) {
    std::set<int> next;  // the next distance, by ascending sector number
    bool header_shown = false;
    for (int c : current) {
      SectorRecord sector = DecodeSector(g.data().ReadRecord(g.config().SectorRecord(c)));
      for (double w : sector.Warps) {
        int s = ClampedInt(w, Rounding::kHalfEven);
        // Empty slots (0), out-of-range warps and sectors already queued are skipped.
        if (s < 1 || s > n || visited[static_cast<size_t>(s)]) continue;
        visited[static_cast<size_t>(s)] = true;
        next.insert(s);
      }
      // A zero port number means the sector has no port; the distance header is printed once per
      // level, before its first port.
      if (int port_number = g.config().PortNumber(sector.Port)) {
        Record port_record = g.data().ReadRecord(g.config().PortRecord(port_number));
        PortRecord port = DecodePort(port_record);
        if (!header_shown) {
          io.Fore = 1;
          io.Bright = 1;
          SendLine(io, "Distance:" + NumberText(distance));
          ++counter;
          header_shown = true;
        }
        // Class 1 sells equipment, class 2 organics, and any other class ore.
        std::string goods = port.Class == 1 ? "Equ" : port.Class == 2 ? "Org" : "Ore";
        std::string name = GetText(port_record, kTextFieldSize);  // the whole field, blanks folded below
        ProperName(name);
        io.Fore = 2;
        SendLine(io, "Sector:" + PadField(6, NumberText(c) + "     ") + "Selling: " + goods + ", Port: " + name);
        ++counter;
      }
      // Checked after each sector, so a page may run a line past 22; N stops the list, while Y or
      // Enter goes on.
      if (counter > 22) {
        counter = 0;
        io.Bright = 1;
        io.Fore = 3;
        PrintText(io, "More? [Y/n]");
        if (!AskMore(io)) {
          SendLine(io, "");
          return;
        }
        SendLine(io, "");
      }
    }
    current.assign(next.begin(), next.end());
    ++distance;
  }
  SendLine(io, "");
}

}  // namespace kt
