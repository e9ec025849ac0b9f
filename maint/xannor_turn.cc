/*
 * Runs the Xannor's nightly turn on the in-memory universe. XannorTurn calls the steps in a fixed
 * order: find the top player and the prey, lift the groups out of the sector records, merge them,
 * add regeneration, then reclaim or move the headquarters. It then picks a hot sector, walks
 * groups 2 to 20 and finally writes the groups back. Between LoadGroups and StoreGroups a group's
 * fighters exist only in the Xannor struct, so fights never meet the Xannor's own fighters in a
 * sector. TopScore, Prey, PreySector and HotSector are set by the early steps and steer every
 * later ChooseTarget call; fights update HotSector and VisibleSector as they go.
 */
#include "maint/xannor_turn.h"

#include <algorithm>
#include <cmath>

#include "gamedata/fields.h"
#include "gamedata/text.h"
#include "maint/factions.h"

namespace kt {

namespace {

constexpr char kBel = 7;
constexpr char kQuote = 34;
// Sectors 1 to 7; a target drawn as kUnionSectors plus a random draw keeps groups out of them.
constexpr int kUnionSectors = 7;
// This sector record's Xannor-group field lies outside the slots that LoadGroups and StoreGroups
// use, and Revenge reads it as a player number.
constexpr int kLastVictorSector = 21;
// A walk that keeps ending in the Union sectors gets this many new targets.
constexpr int kMaxRetargets = 20;
// Bombing rounds of one planet attack; a working random source ends far sooner.
constexpr long kMaxBombingRounds = 10'000'000;

double SectorField(Xannor& x, int s, int offset) { return SectorNumber(x.m, s, offset); }
void SetSectorField(Xannor& x, int s, int offset, double v) { SetSectorNumber(x.m, s, offset, v); }

// A line in the newspaper, then an empty line and the line on the console.
void Report(Maint& m, const std::string& text) {
  m.News(text);
  m.Print("");
  m.Print(text);
}

bool InUnion(int s) { return s >= 1 && s <= kUnionSectors; }

// Only players 2 to LastPlayer with a nonzero name length count, and TopScore starts at 0, so a
// best player must score above 0. Regeneration is floor(TopScore / 500): a top score of 1,234,567
// gives 2469.
void FindTopPlayer(Xannor& x) {
  Maint& m = x.m;
  int best = 0;
  for (int p = 2; p <= m.LastPlayer(); ++p) {
    double score = m.data.Number(p, player_field::kScore);
    if (score > x.TopScore && m.data.Number(p, player_field::kNameLength) != 0) {
      x.TopScore = score;
      best = p;
    }
  }
  x.Regeneration = std::floor(x.TopScore / 500);
  m.News("  -  Xannor report:");
  if (best != 0) {
    x.Prey = best;
    x.PreySector = InRange(m.data.Number(best, player_field::kSector), 0, m.Sectors()).value_or(0);
    const bool cloaked = m.data.Number(best, player_field::kCloak) < 0;
    // The prey is dropped below 250000 points, or half the time when cloaked. Rnd is drawn only
    // for a cloaked player, so a visible prey uses no random number.
    if ((cloaked && m.Rnd() < 0.5) || m.data.Number(best, player_field::kScore) < 250000) {
      x.Prey = 0;
      x.PreySector = 0;
    }
  }
  if (x.Prey != 0) {
    m.Print("");
    m.Print("Group 20 will hunt for " + PlayerAlias(m, x.Prey));
    // Three times in four the prey's sector becomes visible, so groups walking through it will
    // attack him.
    if (m.Rnd() > 0.25) m.VisibleSector[static_cast<size_t>(x.Prey)] = x.PreySector;
  }
  // Without a prey, or with one outside the sectors past the Union, group 20 hunts a randomly
  // drawn sector instead and the prey is forgotten.
  if (x.Prey == 0 || x.PreySector > m.Sectors() || x.PreySector < 8) {
    x.PreySector = kUnionSectors + m.RandomInt(m.Sectors() - kUnionSectors);
    x.Prey = 0;
  }
}

// Groups sharing a sector fold into the lowest-numbered one. For example, groups 3 and 9 in sector
// 40 with 100 and 50 fighters become group 3 with 150, and group 9 is cleared. Groups left without
// a sector or a whole fighter are then cleared.
void MergeAndClean(Xannor& x) {
  for (int i = 1; i < kXannorGroups; ++i) {
    for (int j = i + 1; j <= kXannorGroups; ++j) {
      if (x.Group(i).Sector != x.Group(j).Sector) continue;
      x.Group(i).Fighters += x.Group(j).Fighters;
      x.Clear(j);
    }
  }
  for (int g = 1; g <= kXannorGroups; ++g)
    if (x.Group(g).Sector < 1 || x.Group(g).Fighters < 1) x.Clear(g);
}

// Fighters of someone other than the Xannor, more than one.
bool ForeignFighters(Xannor& x, int s) {
  // A single fighter and fighters owned by the Xannor do not count.
  return SectorField(x, s, sector_field::kFighters) > 1 && SectorField(x, s, sector_field::kFighterOwner) != kXannor;
}

// Returns whether the reclaim was attempted.
bool ReclaimBase(Xannor& x) {
  Maint& m = x.m;
  if (x.HQ == 0) return false;
  double f = SectorField(x, x.HQ, sector_field::kFighters);
  const double o = SectorField(x, x.HQ, sector_field::kFighterOwner);
  // Only an owner outside -1..1 with fighters in the headquarters sector starts a fight.
  if (!((o < -1 || o > 1) && f > 0)) return false;
  const std::string name = o == kMercenaries ? "The Mercenaries" : PlayerAlias(m, o);
  m.News("*** The Xannor are attempting to reclaim their base from " + name + "!");
  m.Print("*** The Xannor are attempting to reclaim their base from " + name + "!");
  double& g1 = x.Group(1).Fighters;
  // Each round a coin decides which side loses. Losses come 250 at a time while both sides hold
  // more than 250, then one at a time. Group 1 loses through the reference.
  while (g1 > 0 && f > 0) {
    const double step = g1 > 250 && f > 250 ? 250 : 1;
    if (m.Rnd() <= 0.5) f -= step;
    else g1 -= step;
  }
  if (f <= 0) {
    SetSectorField(x, x.HQ, sector_field::kFighters, 0);
    SetSectorField(x, x.HQ, sector_field::kFighterOwner, 0);
    m.Both("*** Sucessful!");
  } else {
    SetSectorField(x, x.HQ, sector_field::kFighters, f);
    m.Both("*** Failed!");
  }
  // Returned on success and failure alike; XannorTurn uses it to decide on a move.
  return true;
}

void MoveHeadquarters(Xannor& x) {
  Maint& m = x.m;
  // Candidates are non-Union sectors with no planet value above 1 and no foreign fighters.
  std::optional<int> drawn = DrawUntil(m, m.Sectors() - kUnionSectors, [&](int r) {
    const int s = kUnionSectors + r;
    return !(SectorField(x, s, sector_field::kPlanet) > 1) && !ForeignFighters(x, s);
  });
  if (!drawn) return;  // no sector can take it: the headquarters stays
  const int s = kUnionSectors + *drawn;
  // The headquarters planet is the last planet number.
  const int xannoron = m.Planets();
  // The planet leaves wherever it is, also a sector the settings no longer
  // name as the headquarters (one out of range): it is never in two sectors.
  for (int t = 1; t <= m.Sectors(); ++t)
    if (t != s && SectorField(x, t, sector_field::kPlanet) == xannoron) SetSectorField(x, t, sector_field::kPlanet, 0);
  SetSectorField(x, s, sector_field::kPlanet, xannoron);
  x.HQ = s;
  x.Group(1).Sector = s;
  // The settings and record 1 are both updated, so the next run loads the new headquarters.
  m.config.XannorHQ = s;
  m.data.SetNumber(1, config_field::kXannorHQ, s);
  m.News(std::string("*** The Xannor have MOVED their Headquarters! ***") + kBel);
  m.Print(std::string("*** The Xannor have MOVED their Headquarters! ***") + kBel);
  m.Print("");
}

// Up to floor(Rnd * 51) random sectors are tried; Rnd 0.3 gives at most 15. The first with a
// planet, foreign fighters or a visible player becomes the hot sector.
void FindHotSector(Xannor& x) {
  Maint& m = x.m;
  x.HotSector = 0;
  const double tries = m.Rnd() * 51;
  for (int k = 1; k <= tries && x.HotSector == 0; ++k) {
    const int s = m.RandomInt(m.Sectors());
    if (SectorField(x, s, sector_field::kPlanet) > 1 || ForeignFighters(x, s)) x.HotSector = s;
    for (int p = 2; p <= m.LastPlayer(); ++p)
      if (m.VisibleSector[static_cast<size_t>(p)] == s) x.HotSector = s;
  }
}

// Needs at least 21 sectors. The named player, when he stands past the Union sectors, becomes the
// hot sector. The field is cleared once read, so the revenge happens only once.
void Revenge(Xannor& x) {
  Maint& m = x.m;
  if (m.Sectors() < kLastVictorSector) return;
  const double a = SectorField(x, kLastVictorSector, sector_field::kXannorGroup);
  if (!(a > 0)) return;
  if (std::optional<int> p = InRange(a, 2, m.LastPlayer())) {
    std::optional<int> s = InRange(m.data.Number(*p, player_field::kSector), 1, m.Sectors());
    if (s && *s > kUnionSectors) {
      x.HotSector = *s;
      if (m.Rnd() > 0.25) m.VisibleSector[static_cast<size_t>(*p)] = x.HotSector;
      m.Print("");
      m.News(std::string(" *** Xannor REVENGE! ***") + kBel);
      m.Print(std::string(" *** Xannor REVENGE! ***") + kBel);
      m.Print("");
    }
  }
  SetSectorField(x, kLastVictorSector, sector_field::kXannorGroup, 0);
}

// Each later rule overrides the earlier ones, so the order matters. First comes a random sector
// other than the group's own, then a 40% chance of the hot sector, then the prey sector. Last,
// every group is called home while group 1 is weaker than TopScore / 2000; with a top score of
// 1,000,000 that means below 500 fighters.
int ChooseTarget(Xannor& x, int g, bool retarget) {
  Maint& m = x.m;
  const int here = x.Group(g).Sector;
  int t = DrawUntil(m, m.Sectors(), [&](int s) { return s != here; }).value_or(here);
  if (m.Rnd() < 0.4 && x.HotSector > 7) t = x.HotSector;
  if (g == kXannorGroups || (x.PreySector != 0 && g > 15 && x.HotSector < 8)) t = x.PreySector;
  if (x.Group(1).Fighters < x.TopScore / 2000 && x.HQ != 0) t = x.HQ;
  // A group sent out of the Union sectors again must not be sent back into them.
  if (retarget && InUnion(t)) t = kUnionSectors + m.RandomInt(m.Sectors() - kUnionSectors);
  return t;
}

}  // namespace

// Sector record i holds group i's sector, and an out-of-range value means no group. A second group
// listed in the same sector finds the fighters already taken and gets none; MergeAndClean then
// folds it away.
void LoadGroups(Xannor& x) {
  Maint& m = x.m;
  for (int i = 1; i <= kXannorGroups && i <= m.Sectors(); ++i) {
    x.Group(i) = {InRange(SectorField(x, i, sector_field::kXannorGroup), 1, m.Sectors()).value_or(0), 0};
    SetSectorField(x, i, sector_field::kXannorGroup, 0);
  }
  for (int i = 1; i <= kXannorGroups; ++i) {
    const int s = x.Group(i).Sector;
    if (s < 1 || SectorField(x, s, sector_field::kFighterOwner) != kXannor) continue;
    x.Group(i).Fighters = SectorField(x, s, sector_field::kFighters);
    SetSectorField(x, s, sector_field::kFighters, 0);
    SetSectorField(x, s, sector_field::kFighterOwner, 0);
  }
}

// Every slot's sector is written, 0 included. Fighters are added to the sector's count, so two
// groups that ended in one sector both keep theirs.
void StoreGroups(Xannor& x) {
  Maint& m = x.m;
  for (int i = 1; i <= kXannorGroups && i <= m.Sectors(); ++i) {
    const XannorGroup& group = x.Group(i);
    SetSectorField(x, i, sector_field::kXannorGroup, group.Sector);
    if (group.Sector < 1 || group.Sector > m.Sectors() || !(group.Fighters > 0)) continue;
    SetSectorField(x, group.Sector, sector_field::kFighters,
                   SectorField(x, group.Sector, sector_field::kFighters) + group.Fighters);
    SetSectorField(x, group.Sector, sector_field::kFighterOwner, kXannor);
  }
}

// The group's sector changes before any fight, and the defenders are read before the mines take
// effect. Each mine kills up to RandomInt(1000) fighters, capped at those left, and a mine is
// spent only when it kills something.
void MoveGroup(Xannor& x, int g, int from, int to) {
  Maint& m = x.m;
  auto in_range = [&](int s) { return s >= 1 && s <= m.Sectors(); };
  if (!in_range(from) || !in_range(to) || from == to) return;
  XannorGroup& group = x.Group(g);
  double f = group.Fighters;
  group.Sector = to;
  const double sf = SectorField(x, to, sector_field::kFighters);
  const double o = SectorField(x, to, sector_field::kFighterOwner);
  const double mines = SectorField(x, to, sector_field::kMines);

  if (mines != 0) {
    const double before = f;
    double lost = 0;
    for (double k = 0; k < mines && f > 0; ++k) {
      const double d = std::min<double>(m.RandomInt(1000), f);
      if (d > 0) {
        f -= d;
        lost += d;
        SetSectorField(x, to, sector_field::kMines, SectorField(x, to, sector_field::kMines) - 1);
      }
    }
    if (lost != 0) {
      Report(m, "***" + NumberText(before) + " Xannor hit sector mines in sector" + NumberText(to) + "!");
      if (f < 1) {
        m.Both("*** The Xannor were killed!");
        x.Clear(g);
      } else {
        m.Both("*** Lost a total of" + NumberText(lost) + " fighters!");
        group.Fighters = f;
      }
    }
  }
  // Empty sectors, unowned fighters and the Xannor's own fighters bring no fight.
  if (f < 1 || sf < 1 || o == 0 || o == kXannor) return;

  double lx = 0, ls = 0;
  // Losses come 150 at a time while both sides have more than 200 left, otherwise one at a time.
  // The loop ends only when one side is wiped out, so exactly one of the two branches below runs.
  while (lx < f && ls < sf) {
    const double step = f - lx > 200 && sf - ls > 200 ? 150 : 1;
    if (m.Rnd() > 0.5) lx += step;
    else ls += step;
  }
  std::string text = " Group" + NumberText(g) + " -=> (" + (o == kMercenaries ? "Mercenaries" : PlayerAlias(m, o)) +
                     "): lost" + NumberText(lx) + ", dstrd" + NumberText(ls) + " (";
  f -= lx;
  if (f < 1) f = 0;
  group.Fighters = f;
  if (ls >= sf) {
    SetSectorField(x, to, sector_field::kFighters, 0);
    SetSectorField(x, to, sector_field::kFighterOwner, 0);
    text += "Plyr ftrs dstrd)";
  }
  // The beaten group leaves the surviving defenders in the sector and marks it as the hot sector.
  if (group.Fighters < 1) {
    SetSectorField(x, to, sector_field::kFighters, sf - ls);
    text += "Xannor ftrs dstrd)";
    x.HotSector = group.Sector;
    x.Clear(g);
  }
  Report(m, text);
}

void AttackPlanet(Xannor& x, int g) {
  Maint& m = x.m;
  XannorGroup& group = x.Group(g);
  const int s = group.Sector;
  // The headquarters sector, empty groups and sectors with the reserved shield set are never
  // attacked.
  if (s == x.HQ || s < 1 || s > m.Sectors() || group.Fighters < 1) return;
  if (SectorField(x, s, sector_field::kReservedXannorShield) > 0) return;
  std::optional<int> n = InRange(SectorField(x, s, sector_field::kPlanet), 1, m.Planets());
  if (!n) return;
  const int rec = m.PlanetRec(*n);
  UniverseImage& d = m.data;
  if (d.Number(rec, planet_field::kNameLength) == 0) return;
  const std::string name = d.Text(rec, planet_field::kNameLength);
  double p[3], stock[3];
  for (int c = 0; c < 3; ++c) {
    p[c] = d.Number(rec, planet_field::Production(c));
    stock[c] = d.Number(rec, planet_field::Stock(c));
  }
  double gf = d.Number(rec, planet_field::kGroundForces);
  Report(m, "Xannor group" + NumberText(g) + " attacked the planet " + kQuote + name + kQuote);

  double& f = group.Fighters;
  // Each round takes a random share (scaled by f / 2500 + 1) off the ground forces, floored.
  // Bombing follows only if the ground forces fall to zero with fighters left.
  if (gf != 0) {
    while (gf > 0 && f > 0) {
      gf = std::floor(gf - m.Rnd() * (f / 2500 + 1));
      // Ground forces already beaten below zero cost the Xannor nothing more.
      f = f - std::floor(m.Rnd() * std::max(gf, 0.0) * 2500) - 1;
    }
    if (gf < 0) gf = 0;
  }
  auto any_left = [&] { return p[0] > 0 || p[1] > 0 || p[2] > 0; };
  if (f >= 1) {
    for (long round = 0; f > 0 && any_left() && round < kMaxBombingRounds; ++round) {
      // Bombing is 450 at a time while some production exceeds 500 and the group exceeds 500. A
      // hit lowers each production by its own random share of step / 3.
      const double step = (p[0] > 500 || p[1] > 500 || p[2] > 500) && f > 500 ? 450 : 1;
      if (m.Rnd() < 0.5) {
        for (double& v : p) v -= m.Rnd() * step / 3;
      } else {
        f -= step;
      }
    }
  }
  for (int c = 0; c < 3; ++c) {
    if (p[c] < 0) p[c] = 0;
    // Stock is capped at ten times production: a production of 40 keeps at most 400.
    if (stock[c] > 10 * p[c]) stock[c] = 10 * p[c];
    d.SetNumber(rec, planet_field::Production(c), p[c]);
    d.SetNumber(rec, planet_field::Stock(c), stock[c]);
  }
  d.SetNumber(rec, planet_field::kGroundForces, gf);
  if (gf == 0) d.SetNumber(rec, planet_field::kOwner, 0);

  std::string text;
  // A planet with no production left is taken out of its sector, and its name length is zeroed,
  // which the check above uses to skip it later.
  if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
    x.HotSector = 0;
    SetSectorField(x, s, sector_field::kPlanet, 0);
    d.SetNumber(rec, planet_field::kNameLength, 0);
    text = std::string("Planet ") + kQuote + name + kQuote;
  }
  // When both planet and fighters are destroyed, the fighters' line is the one reported.
  if (f < 1) {
    text = "Xannor fighters";
    x.HotSector = s;
    x.Clear(g);
  }
  if (!text.empty()) m.Both(text + " destroyed!");
}

void AttackPlayer(Xannor& x, int p, int g) {
  Maint& m = x.m;
  UniverseImage& d = m.data;
  XannorGroup& group = x.Group(g);
  if (p < 2 || p > m.LastPlayer() || group.Fighters < 1 || group.Sector < 1 || group.Sector > m.Sectors()) return;
  // The player must stand in the group's sector by his own record.
  if (d.Number(p, player_field::kSector) != group.Sector) return;
  double pf = d.Number(p, player_field::kFighters);
  double sh = d.Number(p, player_field::kShields);
  double lx = 0, lp = 0;
  double& f = group.Fighters;
  while (f > lx && lp < pf) {
    const double step = f - lx > 500 && pf - lp > 500 ? 500 : 1;
    if (m.Rnd() > 0.5) lx += step;
    else lp += step;
  }
  pf -= lp;
  if (lp > 0) m.Radio(p, kXannor, "Ha! We kilt" + NumberText(lp) + " of yoor fyterz hoo-man slyme!");
  d.SetNumber(p, player_field::kFighters, pf);
  // Shields are fought only after his fighters are gone and the group still has fighters beyond
  // its losses; lx is taken off f only afterwards.
  if (pf < 1 && sh > 0 && f > lx) {
    while (sh > 0 && f > lx) {
      const double step = sh > 100 && f - lx > 100 ? 100 : 1;
      if (m.Rnd() >= 0.5) sh -= step;
      else lx += step;
    }
    m.Radio(p, kXannor, "Peh! Whee maik yoor wheak sheeldz" + NumberText(sh) + " unitz!");
    if (sh < 1) KillPlayer(m, p, kXannor);
    else d.SetNumber(p, player_field::kShields, sh);
  }
  f -= lx;
  const std::string alias = d.Text(p, player_field::kNameLength);
  std::string text = " -=> " + alias + ": lost" + NumberText(lx) + ", dstrd" + NumberText(lp);
  // Read after any KillPlayer above, from the player's record.
  const bool killed = d.Number(p, player_field::kKilledBy) == kXannor;
  if (f < 1) {
    text += " (Xannor Lost) - Shields:" + NumberText(sh);
    x.HotSector = group.Sector;
    x.Clear(g);
  } else {
    if (killed) text += " (Player Killed)";
    // Clearing his visible sector keeps later groups from attacking him this night.
    m.VisibleSector[static_cast<size_t>(p)] = 0;
  }
  Report(m, text);
  if (killed) m.Radio(p, kXannor, "HA! We kilt yoo yoo hoo-man slyme bull!");
}

void WalkGroup(Xannor& x, int g) {
  Maint& m = x.m;
  XannorGroup& group = x.Group(g);
  // SkewedRandom decides how many fighters the refilled group takes from group 1, and the group
  // starts at the headquarters.
  if (group.Sector < 1 || group.Fighters < 1) {
    // An empty group is filled from the headquarters group when that is strong enough.
    if (!(x.Group(1).Fighters >= x.TopScore / 2000) || x.Group(1).Fighters < 1 || x.HQ == 0) return;
    group.Fighters = SkewedRandom(m, 4, x.Group(1).Fighters);
    x.Group(1).Fighters -= group.Fighters;
    group.Sector = x.HQ;
  }
  // A pass repeats only while the group ends alive inside the Union sectors, for at most
  // kMaxRetargets + 1 passes. Each later pass retargets outside them.
  for (int pass = 0; pass <= kMaxRetargets; ++pass) {
    const int t = ChooseTarget(x, g, pass > 0);
    // Group 20, already at the prey sector, gets an empty course yet still counts as arrived.
    const bool hunting_here = g == kXannorGroups && group.Sector == x.PreySector && t == x.PreySector;
    std::vector<int> course = hunting_here ? std::vector<int>{} : FindPath(m, group.Sector, t);
    if (!course.empty() || hunting_here) {
      bool arrived = true;
      for (int next : course) {
        if (group.Sector < 1 || group.Fighters < 1) {
          x.Clear(g);
          arrived = false;
          break;
        }
        // Group 20 stops on reaching the prey sector, and only other groups attack visible players
        // along the way.
        if (g == kXannorGroups && group.Sector == x.PreySector) break;
        MoveGroup(x, g, group.Sector, next);
        AttackPlanet(x, g);
        if (group.Sector == 0 || group.Fighters < 1) {
          x.Clear(g);
          arrived = false;
          break;
        }
        if (g != kXannorGroups)
          for (int p = 2; p <= m.LastPlayer(); ++p)
            if (m.VisibleSector[static_cast<size_t>(p)] == group.Sector) AttackPlayer(x, p, g);
      }
      // On arrival group 20 attacks the prey, if there is one, and lays one mine.
      if (arrived && g == kXannorGroups) {
        if (x.Prey != 0) AttackPlayer(x, x.Prey, kXannorGroups);
        if (group.Sector >= 1 && group.Fighters >= 1)
          SetSectorField(x, group.Sector, sector_field::kMines, SectorField(x, group.Sector, sector_field::kMines) + 1);
      }
    }
    if (!(group.Fighters > 0 && InUnion(group.Sector))) return;
  }
}

void XannorTurn(Maint& m) {
  Xannor x(m);
  m.Print("");
  m.Print("Processing the Xannor.....");
  m.Print("");
  m.Print("Locating Top Player... (For Groups 16 - 20 to Pick on!)");
  FindTopPlayer(x);
  x.HQ = InRange(m.config.XannorHQ, 1, m.Sectors()).value_or(0);
  LoadGroups(x);
  MergeAndClean(x);
  double total = 0;
  for (int g = 1; g <= kXannorGroups; ++g) total += x.Group(g).Fighters;
  // Regeneration is cancelled when the groups already hold more than TopScore / 100; with
  // 1,000,000 points that means over 10,000 fighters.
  if (total > std::floor(x.TopScore / 100)) x.Regeneration = 0;
  m.Print("");
  m.Both("Calculated Dynamic Xannor Regeneration is" + NumberText(x.Regeneration) + " fighters.");
  m.Print("");
  x.Group(1).Fighters += x.Regeneration;
  x.Group(1).Sector = x.HQ;
  const bool attempt = ReclaimBase(x);
  // A headquarters the settings do not place in this universe is moved too.
  if ((attempt && x.Group(1).Fighters > 0) || (!attempt && x.Group(1).Fighters == x.Regeneration) || x.HQ == 0)
    MoveHeadquarters(x);
  FindHotSector(x);
  Revenge(x);
  m.PrintPart("Moving Group");
  // The groups walk in order, so later groups see the hot sector and visibility changes made by
  // earlier ones.
  for (int g = 2; g <= kXannorGroups; ++g) {
    m.PrintPart(NumberText(g) + " ");
    WalkGroup(x, g);
  }
  // Last step, so the groups' fighters return to the sectors only after all fights.
  StoreGroups(x);
}

}  // namespace kt
