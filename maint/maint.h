#pragma once
// The state of one maintenance run, passed by reference to every step: the
// universe in memory, the settings, the clock and random source, the console
// and the side files as the run changes them (written out at the end).

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/play/star_map.h"
#include "gamedata/clock.h"
#include "gamedata/config.h"
#include "maint/message_base.h"
#include "maint/universe_image.h"

namespace kt {

struct Maint {
  Maint(UniverseImage& d, const ConfigRecord& c, Clock& cl, Random& r, std::ostream& o)
      : data(d), config(c), clock(cl), random(r), out(o) {}

  UniverseImage& data;
  ConfigRecord config;
  Clock& clock;
  Random& random;
  std::ostream& out;

  SideFiles side;                      // newspaper, radio messages, removed aliases
  std::vector<double> VisibleSector;   // by player record: the sector the Xannor see, else 0
  double TaxTotal = 0;                 // credits the ports paid today
  StarMap Map;                         // warps, loaded at the first path search

  // Record numbers of the kinds, from the bounds.
  int LastPlayer() const { return config.LastPlayerRec; }
  int Sectors() const { return config.Sectors(); }
  int Ports() const { return config.Ports(); }
  int Planets() const { return config.Planets(); }
  int SectorRec(int s) const { return config.SectorRecord(s); }
  int PortRec(int p) const { return config.PortRecord(p); }
  int PlanetRec(int p) const { return config.PlanetRecord(p); }
  int Today() { return DayNumber(config.BaseYear(), clock.Today()); }

  // Console lines; an empty text prints an empty line.
  void Print(const std::string& line) { out << line << '\n'; }
  void PrintPart(const std::string& text) { out << text << std::flush; }
  void News(const std::string& line) { side.AppendNews(line); }
  // The same line on the console and in the newspaper.
  void Both(const std::string& line) {
    Print(line);
    News(line);
  }
  void Radio(int to, int from, const std::string& text) { side.SendRadio(to, from, text); }

  double Rnd() { return random.Next(); }
  // A whole number from 1 to n, the generator re-seeded from the clock.
  int RandomInt(int n) { return kt::RandomInt(random, clock, n); }
};

// The sysop's line for a value the run computed but cannot store (a damaged
// record carried into a sum or a growth): names the record and the field,
// and the old value the field keeps.
std::string UnstorableNotice(const ConfigRecord& config, int record, int offset, double value, double kept);

// A stored number used as a record or sector number: rounded half to even,
// and nullopt outside lo..hi (never used as a record number then).
std::optional<int> InRange(double stored, int lo, int hi);

// The first value r of RandomInt(n) for which `fits`(r) holds. A clock that
// stands still makes every re-seeded draw the same, so after `kMaxDraws`
// draws the values after the last draw are tried in turn (wrapping round);
// nullopt when none fits. `each_try` is called once per random draw.
constexpr int kMaxDraws = 1000;
std::optional<int> DrawUntil(Maint& m, int n, const std::function<bool(int)>& fits,
                             const std::function<void()>& each_try = {});

// count draws, each from 1 to the previous draw (starting at n), after one
// re-seed from the clock: small numbers are likelier. count or n of 0 leaves
// r as the caller had it.
double SkewedRandom(Maint& m, int count, double n, double r = 0);

}  // namespace kt
