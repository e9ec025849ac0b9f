/*
 * Turns the generator's progress reports into KTREINIT's texts on the shared ReinitScreen. Begin
 * prints each stage's heading. Wormhole fills print zones, the repair reports become single lines,
 * and record writes add one dot every kSectorsPerDot sectors or kPortsPerDot ports. Verifying and
 * PortsWritten keep the base class's empty reports, so the repair's check of each sector and the
 * end of the ports print nothing.
 */
#include "init/reinit_progress.h"

#include "gamedata/text.h"
#include "init/universe.h"

namespace kt {

void ReinitProgress::Begin(Stage stage) {
  ReinitScreen& s = screen_;
  switch (stage) {
    case Stage::kSectors:
      s.ShowLine();
      s.ShowLine("Initializing sectors...");
      break;
    case Stage::kWarps:
      s.ShowLine();
      s.ShowLine("Generating Randomized Universe... Please be patient...");
      break;
    case Stage::kWormholes:
      s.ShowLine();
      s.ShowLine("Wormholes (Long Warps)..");
      s.ShowLine();
      break;
    case Stage::kVerifying:
      // Closes the row of wormhole zones left open, but only if the local cursor is not at a line
      // start, so the heading starts on its own line.
      s.EndLine();
      s.ShowLine();
      s.ShowLine("Verifying warps.. linking isolated sectors.");
      s.ShowLine();
      break;
    case Stage::kShortcuts:
      s.EndLine();
      s.ShowLine();
      s.ShowLine(" ** Warp verification complete!! **");
      s.ShowLine();
      s.ShowLine(" ** Building shortcuts back to sector 1");
      break;
    case Stage::kWritingSectors:
      s.ShowLine();
      // The line is left open so that SectorWritten's dots follow this text.
      s.ShowPart("Random sector data generated and verified. Writing...");
      break;
    case Stage::kPorts:
      s.ShowLine();
      s.ShowLine("Initializing ports... (Be patient)");
      break;
    case Stage::kPortRecords:
      // The line stays open here too, for PortWritten's dots after the full heading of kPorts.
      s.ShowPart("   They started producing 10 days ago...");
      break;
    case Stage::kPlanets:
      s.ShowLine();
      s.ShowLine("Initializing planets...");
      s.ShowLine("   Maximum number of planets:" + NumberText(kUniversePlanets));
      break;
    case Stage::kXannor:
      s.ShowLine();
      s.ShowLine("Initializing the Xannor...");
      break;
    case Stage::kNewspaper:
      s.ShowLine();
      s.ShowLine("Setting up newspaper file.");
      break;
    case Stage::kAliasFile:
      s.ShowLine();
      s.ShowLine("Initializing the alias file (Matches real name to alias.)");
      break;
    case Stage::kRadioFile:
      s.ShowLine();
      s.ShowLine("Clearing KTRMSG.DAT  (Radio message file)");
      break;
  }
}

void ReinitProgress::Wormhole(int from, int to) { screen_.ShowInZone(NumberText(from) + " -" + NumberText(to)); }

void ReinitProgress::NoPath(int target) { screen_.ShowLine("*** Error - No Path to sector" + NumberText(target) + "!!"); }

void ReinitProgress::Linked(int target, int partner) {
  screen_.ShowLine("Sector" + NumberText(target) + " has been linked to sector" + NumberText(partner));
}

void ReinitProgress::SectorWritten(int sector) {
  // Sectors 50, 100, 150 and so on each add one dot, so the sector count divided by 50, rounded
  // down, gives the number of dots.
  if (sector % kSectorsPerDot == 0) screen_.ShowPart(".");
}

void ReinitProgress::PortWritten(int port, const std::array<double, 3>&, const std::string&) {
  // The production and the name are ignored because no port table is shown.
  if (port % kPortsPerDot == 0) screen_.ShowPart(".");
}

}  // namespace kt
