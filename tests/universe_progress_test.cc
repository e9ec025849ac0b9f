/*
 * Checks the text InitProgress writes through a PlainConsole for each progress callback, both on a
 * pipe (console flag false) and on a terminal (flag true). The fixture shares one ostringstream,
 * so each test compares everything printed since it began. On the terminal, the verifying line is
 * overwritten in place and the port table is placed with cursor moves.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "init/console.h"
#include "init/init_progress.h"

namespace kt {
namespace {

using Stage = UniverseProgress::Stage;

struct ProgressFixture : ::testing::Test {
  std::ostringstream out;
  PlainConsole pipe{out, false};
  InitProgress progress{pipe};
};

TEST_F(ProgressFixture, WormholePairsFillFiveZonesALine) {
  progress.Begin(Stage::kWormholes);
  for (int i = 0; i < 6; ++i) progress.Wormhole(17, 5);
  progress.Begin(Stage::kVerifying);
  // Each pair takes a 14-column zone: the 8 characters of " 17 - 5 " plus six spaces. The fifth
  // pair on a line gets no padding and is followed by the newline.
  const std::string pair = " 17 - 5 " + std::string(6, ' ');
  // The fifth pair ends the line: a sixth zone would run past column 80.
  EXPECT_EQ("\nWormholes (Long Warps)..\n\n" + pair + pair + pair + pair + " 17 - 5 \n" + pair +
                "\n\nVerifying warps.. linking isolated sectors.\n\n",
            out.str());
}

TEST_F(ProgressFixture, OnAPipeEveryVerifyingTextGetsItsOwnLine) {
  progress.Verifying(344);
  progress.Verifying(345);
  // On a pipe the error and link texts each take a line of their own; the Shortcuts stage first
  // closes the verification with its banner.
  progress.NoPath(345);
  progress.Linked(345, 12);
  progress.Verifying(346);
  progress.Begin(Stage::kShortcuts);
  EXPECT_EQ(
      "Verifying warp to sector 344 \n"
      "Verifying warp to sector 345 \n"
      "*** Error - No Path to sector 345!!\n"
      "Sector 345 has been linked to sector 12 \n"
      "Verifying warp to sector 346 \n"
      "\n ** Warp verification complete!! **\n\n ** Building shortcuts back to sector 1\n",
      out.str());
}

TEST(InitProgressTerminal, OverwritesTheVerifyingLineAndUsesTheBottomLine) {
  std::ostringstream out;
  PlainConsole terminal(out, true);
  InitProgress progress(terminal);
  progress.Verifying(2);
  progress.Verifying(3);
  // On a terminal each verifying text starts with a carriage return and ends with ESC[K. The next
  // text overwrites it on the same line, and whatever is left of a longer earlier text is cleared.
  EXPECT_EQ("\rVerifying warp to sector 2 \x1b[K\rVerifying warp to sector 3 \x1b[K", out.str());

  out.str("");
  progress.Begin(Stage::kPortRecords);
  progress.PortWritten(1, {613, 457, 62500}, "Earth");
  progress.PortsWritten();
  // ESC[25;1H moves to row 25, column 1, before the header. After PortsWritten, the same bottom
  // line is blanked with 79 spaces.
  EXPECT_EQ("\n   They started producing 10 days ago...\n\n\x1b[25;1H"
            "Port #        Prod Ore      Prod Org      Prod Equ      Port Name\n"
            " 1             613           457           62500        Earth\n"
            "\x1b[25;1H" + std::string(79, ' '),
            out.str());
}

TEST_F(ProgressFixture, PortTableAndClosingStepsOnAPipe) {
  progress.Begin(Stage::kPortRecords);
  progress.PortWritten(300, {1422, 270, 1112}, "Slaver III");
  progress.PortsWritten();
  progress.Begin(Stage::kPlanets);
  progress.Begin(Stage::kRadioFile);
  // On a pipe the same table has no cursor moves and no blanked line, and the planet and radio
  // stages print only their headings.
  EXPECT_EQ(
      "\n   They started producing 10 days ago...\n\n"
      "Port #        Prod Ore      Prod Org      Prod Equ      Port Name\n"
      " 300           1422          270           1112         Slaver III\n"
      "\nInitializing planets...\n   Maximum number of planets: 75\n"
      "\nClearing KTRMSG.DAT  (Radio message file)\n",
      out.str());
}

}  // namespace
}  // namespace kt
