/*
 * Turns each progress callback of the universe generator into console text. Begin prints the
 * heading of a stage, and the other callbacks print the per-item lines within it. Wormhole pairs
 * and port rows are laid out in print zones, and verifying messages overwrite one another on a
 * terminal. The port table is headed on the bottom screen line and cleared there at the end.
 */
#include "init/init_progress.h"

#include "gamedata/text.h"
#include "init/universe.h"

namespace kt {

void InitProgress::Begin(Stage stage) {
  PlainConsole& c = console_;
  switch (stage) {
    case Stage::kSectors:
      c.Line();
      c.Line("Initializing sectors...");
      break;
    case Stage::kWarps:
      c.Line();
      c.Line("Generating Randomized Universe... Please be patient...");
      break;
    case Stage::kWormholes:
      c.Line();
      c.Line("Wormholes (Long Warps)..");
      c.Line();
      break;
    case Stage::kVerifying:
      // The wormhole pairs or an overwritten verifying line may leave the cursor mid-line, so that
      // line is ended first.
      c.EndLine();
      c.Line();
      c.Line("Verifying warps.. linking isolated sectors.");
      c.Line();
      break;
    case Stage::kShortcuts:
      c.EndLine();
      c.Line();
      c.Line(" ** Warp verification complete!! **");
      c.Line();
      c.Line(" ** Building shortcuts back to sector 1");
      break;
    case Stage::kWritingSectors:
      c.Line();
      c.Line("Random sector data generated and verified. Writing...");
      break;
    case Stage::kPorts:
      c.Line();
      c.Line("Initializing ports...");
      break;
    case Stage::kPortRecords:
      c.Line();
      c.Line("   They started producing 10 days ago...");
      c.Line();
      c.ToBottomLine();
      // Each heading takes one zone, so the four sit over the four zoned columns of PortWritten,
      // and the name starts at column 56 in both.
      for (const char* head : {"Port #", "Prod Ore", "Prod Org", "Prod Equ"}) {
        c.Print(head);
        c.NextZone();
      }
      c.Line("Port Name");
      break;
    case Stage::kPlanets:
      c.Line();
      c.Line("Initializing planets...");
      c.Line("   Maximum number of planets:" + NumberText(kUniversePlanets));
      break;
    case Stage::kXannor:
      c.Line();
      c.Line("Initializing the Xannor...");
      break;
    case Stage::kNewspaper:
      c.Line();
      c.Line("Setting up newspaper file.");
      break;
    case Stage::kAliasFile:
      c.Line();
      c.Line("Initializing the alias file (Matches real name to alias.)");
      break;
    case Stage::kRadioFile:
      c.Line();
      c.Line("Clearing KTRMSG.DAT  (Radio message file)");
      break;
  }
}

void InitProgress::Wormhole(int from, int to) {
  // A pair fills one zone, so up to five pairs go on each line before NextZone starts a new one.
  console_.Print(NumberAlone(from) + "-" + NumberAlone(to));
  console_.NextZone();
}

void InitProgress::Verifying(int target) { console_.Overwrite("Verifying warp to sector" + NumberAlone(target)); }

void InitProgress::NoPath(int target) {
  // Overwrites the verifying line and ends it, so the error stays on screen while later targets
  // overwrite a fresh line.
  console_.Overwrite("*** Error - No Path to sector" + NumberText(target) + "!!");
  console_.EndLine();
}

void InitProgress::Linked(int target, int partner) {
  console_.Line("Sector" + NumberAlone(target) + "has been linked to sector" + NumberAlone(partner));
}

void InitProgress::PortWritten(int port, const std::array<double, 3>& production, const std::string& name) {
  console_.Print(NumberAlone(port));
  console_.NextZone();
  for (double units : production) {
    console_.Print(NumberAlone(units));
    console_.NextZone();
  }
  console_.Line(name);
}

void InitProgress::PortsWritten() { console_.ClearBottomLine(); }

}  // namespace kt
