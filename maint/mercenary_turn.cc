/*
 * Carries out the Mercenaries' turn. A Mercenary force is a sector's fighters whose owner is
 * kMercenaries. Hiring turns a tenth of the port taxes into new forces in sectors with no
 * fighters. Then, from the highest sector down to 1, each force lifts off, follows FindPath's
 * course to a random target and runs Meet in every sector on the way until its turn ends. A force
 * that ends in a lower sector is reached again later in the same loop and can move a second time.
 */
#include "maint/mercenary_turn.h"

#include <cmath>

#include "gamedata/fields.h"
#include "gamedata/text.h"
#include "maint/factions.h"

namespace kt {

namespace {

// What a force meets in a sector of its walk; false when its turn ends there.
bool Meet(Maint& m, int c, int x, double& f) {
  UniverseImage& d = m.data;
  const std::optional<int> planet = InRange(SectorNumber(m, x, sector_field::kPlanet), 1, m.Planets());
  const double sf = SectorNumber(m, x, sector_field::kFighters);
  const double mines = SectorNumber(m, x, sector_field::kMines);
  const double o = SectorNumber(m, x, sector_field::kFighterOwner);

  // Each mine does a random hit, at most the fighters left, and every hit uses up one mine. The
  // loop stops when the mines or the fighters run out.
  if (mines != 0) {
    const double before = f;
    double lost = 0;
    for (double k = 0; k < mines && f > 0; ++k) {
      const double hit = std::min(SkewedRandom(m, 2, 10000), f);
      if (hit > 0) {
        f -= hit;
        lost += hit;
        SetSectorNumber(m, x, sector_field::kMines, SectorNumber(m, x, sector_field::kMines) - 1);
      }
    }
    if (lost != 0) {
      m.Both("***" + NumberText(before) + " mercenaries hit sector mines in sector" + NumberText(x) + "!");
      // The whole force died in the minefield; the turn ends and nothing is placed.
      if (f == 0) {
        m.Both("*** The mercenariers were killed!");
        return false;
      }
      m.Both("*** Lost a total of" + NumberText(lost) + " fighters!");
    }
  }

  // A planet whose sector fighters are nobody's or the Mercenaries' is taken: the planet's
  // fighters join the force and the sector fighters, and the force stays there.
  if (planet && (o == 0 || o == kMercenaries)) {
    const int rec = m.PlanetRec(*planet);
    const double pf = std::floor(d.Number(rec, planet_field::kFighters));
    d.SetNumber(rec, planet_field::kFighters, 0);
    SetSectorNumber(m, x, sector_field::kFighterOwner, kMercenaries);
    SetSectorNumber(m, x, sector_field::kFighters, f + sf + pf);
    const std::string name = d.Text(rec, planet_field::kNameLength);
    // Captured is told only when the sector had no fighters and is not the start sector.
    if (sf == 0 && x != c) m.Both(" -" + NumberText(f + sf) + " Mercenaries captured planet " + name + "!");
    if (pf > 0)
      m.Both(" -" + NumberText(sf + f) + " Mercenaries taking" + NumberText(pf) + " fighters from planet " + name + "!");
    return false;
  }

  // An empty sector, or an owner with no fighters left, is passed through.
  if (o == 0 || !(sf > 0)) return true;
  if (o == kMercenaries) {
    // A Mercenary force already there joins the walking one, and the sector is emptied.
    f += sf;
    SetSectorNumber(m, x, sector_field::kFighters, 0);
    SetSectorNumber(m, x, sector_field::kFighterOwner, 0);
    return true;
  }
  const std::string name = o == kXannor ? "The Xannor" : PlayerAlias(m, o);
  // A negative owner is always fought; any other owner is fought only on a draw above 0.95 and
  // otherwise joined.
  if (o < 0 || m.Rnd() > 0.95) {
    m.Both("***" + NumberText(f) + " Mercenaries attacking" + NumberText(sf) + " fighters beloning to " + name + "!");
    double left = sf;
    while (f > 0 && left > 0) {
      // Losses come 150 at a time while both sides hold over 200, then one at a time; a coin toss
      // picks which side loses.
      const double step = f > 200 && left > 200 ? 150 : 1;
      if (m.Rnd() < 0.5) left -= step;
      else f -= step;
    }
    m.Both(std::string("The Mercenaries ") + (f > 0 ? "Won!" : "Lost!"));
    if (left > 0) {
      SetSectorNumber(m, x, sector_field::kFighters, left);
    } else {
      SetSectorNumber(m, x, sector_field::kFighters, 0);
      SetSectorNumber(m, x, sector_field::kFighterOwner, 0);
    }
    // A winning force goes on walking; a beaten one stops.
    return f > 0;
  }
  m.Both("***" + NumberText(f) + " Mercenaries joined " + name + "'s Defense force in Sector" + NumberText(x) + "!");
  // Only owners 2 to LastPlayer are player numbers that can be sent a radio message.
  if (std::optional<int> player = InRange(o, 2, m.LastPlayer()))
    m.Radio(*player, kMercenaries,
            "***" + NumberText(f) + " of our boys joined your defense force in Sector" + NumberText(x) + "!");
  SetSectorNumber(m, x, sector_field::kFighters, sf + f);
  return false;
}

}  // namespace

double HireMercenaries(Maint& m, double tax_total) {
  // A tax total of 60000 hires 6000, placed as forces of 2500, 2500 and 1000.
  double n = std::floor(tax_total / 10);
  double hired = 0;
  while (n > 0) {
    const double batch = n > kMercenaryBatch ? kMercenaryBatch : n;
    n -= batch;
    std::optional<int> r = DrawUntil(m, m.Sectors() - 1, [&](int r) {
      return !(SectorNumber(m, 1 + r, sector_field::kFighters) > 0);
    });
    if (!r) break;  // every sector beyond 1 holds fighters: nobody more can be placed
    // Each batch is put at 1 plus the drawn number.
    SetSectorNumber(m, 1 + *r, sector_field::kFighters, batch);
    SetSectorNumber(m, 1 + *r, sector_field::kFighterOwner, kMercenaries);
    hired += batch;
  }
  if (hired != 0) m.Both("  -  The goverment has hired" + NumberText(hired) + " Mercenaries to help Fight the Xannor!");
  return hired;
}

void MoveMercenaries(Maint& m, int c) {
  double f = SectorNumber(m, c, sector_field::kFighters);
  // Nothing moves unless the sector holds fighters owned by the Mercenaries.
  if (f == 0 || SectorNumber(m, c, sector_field::kFighterOwner) != kMercenaries) return;
  // At a planet the force stays put when the draw is below 0.66.
  if (SectorNumber(m, c, sector_field::kPlanet) != 0 && m.Rnd() < 0.66) return;
  // The sector is cleared before the walk, so the force lives in f until Meet or the end of the
  // walk places it.
  SetSectorNumber(m, c, sector_field::kFighters, 0);
  SetSectorNumber(m, c, sector_field::kFighterOwner, 0);
  // Any sector but the start can be the target; with none drawn, the target is the start sector.
  const int t = DrawUntil(m, m.Sectors(), [&](int s) { return s != c; }).value_or(c);
  std::vector<int> course = FindPath(m, c, t);
  m.Print(" -" + NumberText(f) + " Mercenaries moving from sector" + NumberText(c) + " ");
  // With no way to the target the force stays where it stands.
  const int end = course.empty() ? c : t;
  for (int x : course)
    if (!Meet(m, c, x, f)) return;
  if (f > 0) {
    SetSectorNumber(m, end, sector_field::kFighters, f);
    SetSectorNumber(m, end, sector_field::kFighterOwner, kMercenaries);
  }
}

void MercenaryTurn(Maint& m) {
  m.Print("");
  m.Print("Mercenary Maintenance...");
  m.Print("");
  m.News("  -  Mercenary Report:");
  HireMercenaries(m, m.TaxTotal);
  for (int c = m.Sectors(); c >= 1; --c) MoveMercenaries(m, c);
}

}  // namespace kt
