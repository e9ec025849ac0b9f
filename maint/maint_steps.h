#pragma once
// The steps of the daily maintenance run, in the order the run takes them.

#include "maint/maint.h"

namespace kt {

// The opening report on the console and the run's stamp in the newspaper.
void PrintOpening(Maint& m);
// The sector each player can be seen in: his own unless his cloak is on.
void BuildVisibleSectors(Maint& m);
// No mines stay in the Union sectors 1-7.
void ClearUnionMines(Maint& m);
void CompressMessageBase(Maint& m);
// Cloak energy used up and dead players who stopped calling deleted.
void CloaksAndDeletions(Maint& m, double cutoff);
void PortPlague(Maint& m);
void PlanetProduction(Maint& m);
void MoveWanderer(Maint& m);
void XannorPlanet(Maint& m);
// A tenth of every treasury; the total pays the Mercenaries.
void CollectTaxes(Maint& m);
void SuperPlanetLottery(Maint& m);
// The day of this run and a new file stamp in the settings.
void Bookkeeping(Maint& m);
void UpdateScoreboard(Maint& m);

}  // namespace kt
