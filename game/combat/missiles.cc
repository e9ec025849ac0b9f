/*
 * Sends sensor robots and cruise missiles along a shortest course, and runs the missile strikes a
 * launch can bring back: a defender's shot back and the Xannor's missiles. Launch asks for the
 * target and the count. Then, in one RecordTransaction, it spends the turn, deducts what was
 * launched and calls Flight, then ShotBack and XannorMissiles. Everything they say is gathered in
 * a HeldReport and told only after the commit. Flight walks the course with a FlightWalk whose
 * Visit meets each sector's fighters, mines, ships, planet and port, using up the missile count as
 * it goes. The shared FlightState carries the launcher and the ShotBackTarget and XannorRevenge
 * that the walk sets. ShotBack and XannorMissiles swap in their own launcher and restore the old
 * one afterwards.
 */
#include "game/combat/missiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "door/input.h"
#include "door/output.h"
#include "door/sound.h"
#include "game/combat/answers.h"
#include "game/combat/destruction.h"
#include "game/game.h"
#include "game/held_report.h"
#include "game/play/navigation.h"
#include "game/play/sector_display.h"
#include "game/play/turns.h"
#include "gamedata/fields.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

// Negative codes name the non-player sides in the owner and launcher fields.
constexpr int kXannor = -1;
constexpr int kMercenaries = -2;
constexpr int kLastUnionSector = 7;
// Missiles fire at random at a player whose score reaches this.
constexpr double kXannorTargetScore = 50000000;

PlayerRecord ReadPlayer(Game& g, int r) { return DecodePlayer(g.data().ReadRecord(r)); }

// A record counts as dead when its KilledBy field is nonzero.
bool IsDead(Game& g, int r) { return g.data().GetNumber(r, player_field::kKilledBy) != 0; }

// A player seen by a counter-strike for its whole flight, cloaked or not:
// marked as found, and put back as he was afterwards.
class VisibleForStrike {
 public:
  // Does nothing unless it is asked to make the player visible and the record is not negative.
  // Detected is grown as needed so the index is valid.
  VisibleForStrike(Game& g, int record, bool visible) : g_(g), record_(record) {
    if (!visible || record < 0) return;
    if (g.Detected.size() <= static_cast<size_t>(record)) g.Detected.resize(static_cast<size_t>(record) + 1, false);
    saved_ = g.Detected[static_cast<size_t>(record)];
    g.Detected[static_cast<size_t>(record)] = true;
    active_ = true;
  }
  // Restores the flag saved in the constructor, as long as Detected still reaches the record.
  ~VisibleForStrike() {
    if (active_ && static_cast<size_t>(record_) < g_.Detected.size()) g_.Detected[static_cast<size_t>(record_)] = saved_;
  }
  // Copying is disabled so the saved flag is restored only once.
  VisibleForStrike(const VisibleForStrike&) = delete;
  VisibleForStrike& operator=(const VisibleForStrike&) = delete;

 private:
  Game& g_;
  int record_;
  bool active_ = false;
  bool saved_ = false;
};

// One flight along its course, sector by sector.
class FlightWalk {
 public:
  // team_ is set only for a launcher that is a player with a team of 1 or more, and Mate needs it.
  // Every other launcher has no mates.
  FlightWalk(Game& g, FlightState& state, bool robot, double& count, int target, HeldReport& out)
      : g_(g), io_(g.io), out_(out), st_(state), robot_(robot), count_(count), target_(target),
        kind_(robot ? " Sensor Robot " : " Missile ") {
    if (IsPlayerRecord(g.config(), state.Launcher)) {
      const double team = ReadPlayer(g, state.Launcher).Team;
      if (team >= 1) team_ = team;
    }
  }

  // False when the flight ends in sector s.
  bool Visit(int s) {
    // A missile flight, though not a robot, is stopped by the Union Police when both this sector
    // and the target are Union sectors. A counter-strike is exempt.
    if (!robot_ && s <= kLastUnionSector && target_ <= kLastUnionSector && !st_.CounterStrike()) {
      out_.Line("The Union Police have destroyed the Missiles!");
      return false;
    }
    const SectorRecord sector = ReadSector(s);
    // A sector with nothing in it costs nothing and lets the flight pass.
    if (sector.Mines == 0 && sector.Fighters == 0 && sector.Planet == 0 && sector.Port == 0 && !ShipIn(s)) return true;
    if (sector.Fighters > 0 && !Fighters(s, sector)) return false;
    bool mines_in_news = false;
    // Mines are fought before ships. kMinesAdded means a wreck's mines have just joined the field,
    // so the mines are fought again before the remaining ships.
    for (;;) {
      if (!Mines(s, mines_in_news)) return false;
      const ShipsResult ships = Ships(s);
      if (ships == ShipsResult::kEnd) return false;
      if (ships == ShipsResult::kContinue) break;
    }
    // The sector is read again because the steps above may have written to it.
    const int planet = g_.config().PlanetNumber(ReadSector(s).Planet);
    if (planet != 0) {
      if (!robot_ && !Planet(s, planet)) return false;
      if (robot_) {
        const PlanetRecord p = DecodePlanet(g_.data().ReadRecord(g_.config().PlanetRecord(planet)));
        out_.Fore(3).Bright().Field(13, "Sector:" + NumberText(s)).Bright().Line("Planet: " + p.Name);
      }
    }
    if (const int port = g_.config().PortNumber(sector.Port); robot_ && port != 0) {
      const PortRecord p = DecodePort(g_.data().ReadRecord(g_.config().PortRecord(port)));
      const char* goods = p.Class == 1 ? "Equ" : p.Class == 2 ? "Org" : "Ore";
      out_.Field(13, "Sector:" + NumberText(s)).Line("Port: " + p.Name + ", " + std::string(goods));
    }
    // A robot goes on to the end of its course. Missiles go on only while some are left.
    return robot_ || count_ > 0;
  }

 private:
  enum class ShipsResult { kContinue, kEnd, kMinesAdded };

  SectorRecord ReadSector(int s) { return DecodeSector(g_.data().ReadRecord(g_.config().SectorRecord(s))); }

  bool ShipIn(int s) {
    for (int r = 2; r <= g_.config().LastPlayerRecord(); ++r)
      if (PlayerSectorOf(g_, r) == s) return true;
    return false;
  }

  // The launcher's team mate (a launcher without a team has none).
  bool Mate(double record) {
    const int r = ActorCode(record);
    return team_ && IsPlayerRecord(g_.config(), r) && ReadPlayer(g_, r).Team == *team_;
  }

  void News(const std::string& text) { out_.News(text); }

  bool Fighters(int s, SectorRecord sector) {
    const double owner = sector.FighterOwner;
    std::string name;
    if (owner == kXannor) name = st_.Launcher == kXannor ? "THEM" : "The Xannor";
    else if (owner == kMercenaries) name = "Mercenaries";
    else if (owner == st_.Launcher) name = "YOU";
    else if (IsPlayerRecord(g_.config(), ActorCode(owner))) name = ShownName(ReadPlayer(g_, ActorCode(owner)).Alias);
    out_.Bright().Line("Sector:" + NumberText(s) + " defended by " + name + " with" + NumberText(sector.Fighters) +
                       " fighters.");
    // Fighters of the launcher or of a team mate let the flight pass untouched.
    if (owner == st_.Launcher || Mate(owner)) return true;
    if (robot_) out_.Bright().Line("Your" + kind_ + "is UNDER ATTACK!!!");
    out_.Tune(2);
    if (robot_) {
      out_.Line("Your probe found" + NumberText(sector.Fighters) + " fighters in sector" + NumberText(s) + "!");
      // A probe is lost when a draw scaled by the fighters beats a draw scaled by 2500. With 100
      // fighters the attack is at most 100, so the probe is lost only when the second draw falls
      // below that.
      const double attack = io_.random.Next() * sector.Fighters;
      if (attack > io_.random.Next() * 2500) {
        out_.Line("Your probe was destroyed!");
        return false;
      }
      return true;
    }
    double destroyed = 0;
    // Each missile adds 0 to 4999 destroyed fighters to the running total. It goes on until the
    // defence is gone or the missiles run out.
    while (count_ > 0 && destroyed < sector.Fighters) {
      destroyed = std::floor(io_.random.Next() * 5000 + destroyed);
      count_ -= 1;
    }
    destroyed = std::min(destroyed, sector.Fighters);
    out_.Line("The Missiles destroyed" + NumberText(destroyed) + " fighters!");
    const double left = sector.Fighters - destroyed;
    // Losses of 9 fighters or fewer stay out of the news.
    if (destroyed > 9)
      News(st_.LauncherName + "'s Missiles destroyed" + NumberText(destroyed) + " fighters in sector" + NumberText(s) +
           "!");
    const int rec = g_.config().SectorRecord(s);
    Record r = g_.data().ReadRecord(rec);
    SetNumber(r, sector_field::kFighters, left);
    // An emptied sector loses its owner as well.
    if (!(left > 0)) SetNumber(r, sector_field::kFighterOwner, 0);
    g_.data().WriteRecord(rec, r);
    // Xannor fighters that survive mark the launcher for Xannor revenge.
    if (left > 0 && owner == kXannor) st_.XannorRevenge = st_.Launcher;
    return count_ > 0;
  }

  bool Mines(int s, bool& in_news) {
    const int rec = g_.config().SectorRecord(s);
    double mines = g_.data().GetNumber(rec, sector_field::kMines);
    if (robot_) {
      if (mines > 0) {
        out_.Bright().Line("The" + kind_ + "found" + NumberText(mines) + " SECTOR MINES in sector" + NumberText(s) + "!");
        out_.Line("They DID NOT go off!");
      }
      return true;
    }
    while (mines > 0 && count_ > 0) {
      out_.Bright().Line("The" + kind_ + "found" + NumberText(mines) + " SECTOR MINES in sector" + NumberText(s) + "!");
      out_.Tune(5);
      if (!in_news) News(st_.LauncherName + "'s Missiles hit sector mines in sector" + NumberText(s) + "!");
      in_news = true;
      // Each missile takes out one mine. For example, 5 missiles against 3 mines destroy all 3,
      // and 2 missiles fly on.
      const double n = std::min(count_, mines);
      const std::string plural = n > 1 ? "s" : "";
      out_.Bright().Line("The missile" + plural + " destroyed" + NumberText(n) + " mine" + plural + "!");
      mines -= n;
      g_.data().SetNumber(rec, sector_field::kMines, mines);
      count_ -= n;
      if (!(count_ > 0)) return false;
    }
    return true;
  }

  ShipsResult Ships(int s) {
    for (int r = 2; r <= g_.config().LastPlayerRecord(); ++r) {
      if (r == st_.Launcher || PlayerSectorOf(g_, r) != s) continue;
      // Once the missiles are spent, the remaining ships are not reached. Robots are not limited
      // by the count.
      if (!robot_ && !(count_ > 0)) break;
      PlayerRecord p = ReadPlayer(g_, r);
      if (p.IsFree() || p.IsDead()) continue;
      const bool mate = Mate(r);
      out_.Fore(5);
      // Robots and team mates only report the ship they find. They do no harm.
      if (robot_ || mate) {
        out_.Bright().Line("Sector:" + NumberText(s) + " - Found: " + ShownName(p.Alias) + " - Fighters:" + NumberText(p.Fighters) +
                           " - Shields:" + NumberText(p.Shields));
        out_.Fore(3);
        continue;
      }
      out_.Tune(2);
      double fighters_lost = 0, shields_lost = 0;
      const double salvo = count_;
      // Each missile spends one from the count and adds up to 5000 to the fighter losses. It also
      // hits the shields for up to 500 when a draw scaled by the ship's fighters falls below the
      // losses so far, so shield hits grow likelier as the fighters fall. The salvo stops early
      // once both losses cover what the ship has.
      for (double i = 0; i < salvo; ++i) {
        fighters_lost = std::floor(io_.random.Next() * 5001 + fighters_lost);
        if (io_.random.Next() * p.Fighters < fighters_lost)
          shields_lost = std::floor(io_.random.Next() * 501) + shields_lost;
        count_ -= 1;
        if (fighters_lost >= p.Fighters && shields_lost >= p.Shields) break;
      }
      // Losses are capped at what the ship has. A negative amount aboard gives a cap of zero.
      fighters_lost = std::clamp(fighters_lost, 0.0, std::max(0.0, p.Fighters));
      shields_lost = std::clamp(shields_lost, 0.0, std::max(0.0, p.Shields));
      const double shields = p.Shields - shields_lost;
      const std::string t = " missiles attacked " + ShownName(p.Alias) + " in" + NumberText(s) + " reducing";
      News(st_.LauncherName + "'s" + t);
      out_.Bright().Line("The" + t);
      const std::string u =
          "shields to" + NumberText(shields) + " units and destroying" + NumberText(fighters_lost) + " fighters!";
      News(u);
      out_.Bright().Line(u).Fore(3);
      Record rec = g_.data().ReadRecord(r);
      SetNumber(rec, player_field::kFighters, p.Fighters - fighters_lost);
      SetNumber(rec, player_field::kShields, shields);
      // Shields below 1 destroy the ship.
      const bool destroyed = shields < 1;
      const bool had_mines = destroyed && p.Mines > 0;
      // A wreck's mines join the sector's field.
      if (had_mines) SetNumber(rec, player_field::kMines, 0);
      g_.data().WriteRecord(r, rec);
      if (destroyed) {
        out_.Bright().Blink().Line(ShownName(p.Alias) + " was destroyed!");
        if (!st_.CounterStrike()) out_.Tune(3);
        if (had_mines) {
          out_.Bright().Blink().Line("*** WARNING, " + ShownName(p.Alias) + " had sector mines!");
          const int srec = g_.config().SectorRecord(s);
          g_.data().SetNumber(srec, sector_field::kMines, g_.data().GetNumber(srec, sector_field::kMines) + p.Mines);
        }
        ShipDestroyed(g_, r, st_.Launcher, out_);
        // With missiles left, Visit fights the added mines before going on to other ships.
        if (count_ > 0 && had_mines) return ShipsResult::kMinesAdded;
      } else if (st_.Launcher != kXannor) {
        st_.ShotBackTarget = r;
      }
      if (!(count_ > 0)) return ShipsResult::kEnd;
    }
    return robot_ || count_ > 0 ? ShipsResult::kContinue : ShipsResult::kEnd;
  }

  bool Planet(int s, int number) {
    const int rec = g_.config().PlanetRecord(number);
    Record r = g_.data().ReadRecord(rec);
    PlanetRecord p = DecodePlanet(r);
    if (p.IsFree()) return true;
    if (p.Owner == st_.Launcher || Mate(p.Owner)) {
      out_.Line("NOT attacking friendly planet \"" + p.Name + "\"!");
      return true;
    }
    const std::string t = " Missiles attacked planet " + p.Name + " in sector" + NumberText(s) + "!";
    out_.Line("The" + t);
    News(st_.LauncherName + "'s" + t);
    out_.Tune(2);
    if (p.GroundForces != 0) {
      double forces = p.GroundForces;
      // Each missile removes up to 25 ground troops. Any missiles left then go on to attack
      // production.
      while (forces > 0 && count_ > 0) {
        forces -= io_.random.Next() * 25;
        count_ -= 1;
      }
      forces = std::floor(forces);
      if (forces < 1) forces = 0;
      p.GroundForces = forces;
      EncodePlanet(p, r);
      g_.data().WriteRecord(rec, r);
      const std::string text = "Ground forces reduced to" + NumberText(forces) + "!";
      out_.Line(text);
      News(text);
      if (!(count_ > 0)) return false;
    }
    auto sum = [&] { return p.Production[0] + p.Production[1] + p.Production[2]; };
    auto any = [&] { return p.Production[0] > 0 || p.Production[1] > 0 || p.Production[2] > 0; };
    const double before = sum();
    while (any() && count_ > 0) {
      // Each missile cuts each of the three productions by up to 2000.
      for (double& production : p.Production) production -= io_.random.Next() * 2000;
      count_ -= 1;
    }
    for (size_t c = 0; c < 3; ++c) {
      p.Production[c] = std::max(0.0, p.Production[c]);
      // Stock is capped at ten times the production that remains. For example, production 150 with
      // a stock of 3000 leaves a stock of 1500.
      p.Stock[c] = std::min(p.Stock[c], 10 * p.Production[c]);
    }
    const double after = sum();
    const std::string text = "Productivity reduced by" + NumberText(before - after) + " units to" + NumberText(after) +
                             " units from" + NumberText(before) + " units!";
    out_.Line(text);
    News(text);
    const bool gone = !any();
    // A planet with no production left loses its name, and the sector loses its planet.
    if (gone) p.NameLength = 0;
    EncodePlanet(p, r);
    g_.data().WriteRecord(rec, r);
    if (gone) {
      g_.data().SetNumber(g_.config().SectorRecord(s), sector_field::kPlanet, 0);
      out_.Line("The planet was destroyed!!").Tune(3);
      News("The planet was destroyed!!");
    }
    return count_ > 0;
  }

  Game& g_;
  Session& io_;  // its random source; what the flight tells goes to out_
  HeldReport& out_;
  FlightState& st_;
  bool robot_;
  double& count_;
  int target_;
  std::string kind_;
  std::optional<double> team_;
};

Next Launch(Game& g, bool robot) {
  Session& io = g.io;
  const std::string kind = robot ? " robot sensor probe " : " cruise missile ";
  int target = 0;
  double have = 0;
  // Asks again after an invalid sector number. An empty answer leaves without launching.
  for (;;) {
    PrintBlank(io);
    LoadPlayer(g);
    if (OutOfTurns(g)) return Next::kRedisplaySector;
    have = robot ? g.Ship.SensorRobots : g.Ship.Missiles;
    if (have < 1) {
      Alert(io, "You dont have any!");
      return Next::kRedisplaySector;
    }
    Prompt(io, "You have" + NumberText(have) + ". Send your" + kind + "to what sector? [ 1 to" +
                   NumberText(SectorCount(g)) + " ] ?");
    const std::string answer = ReadNumberText(io);
    if (answer.empty()) return Next::kRedisplaySector;
    const std::optional<double> value = AmountAnswer(answer);
    // Accepts values from 1 up to, but not including, the sector count plus 1, then rounds down.
    // An answer of 12.9 targets sector 12.
    if (value && *value >= 1 && *value < SectorCount(g) + 1) {
      target = ClampedInt(*value, Rounding::kDown);
      break;
    }
    Alert(io, "Invalid Sector number!");
  }
  // A robot is always sent alone.
  double count = 1;
  if (!robot) {
    Prompt(io, "Send how many? [0] ?");
    const std::optional<double> value = ReadAmount(io);
    count = value ? std::floor(*value) : 0;
    if (count < 1) return Next::kRedisplaySector;
    if (count > have) {
      PrintLine(io, "You dont have that many!");
      return Next::kRedisplaySector;
    }
  }
  // As the ship stands now, after the questions.
  LoadPlayer(g);
  if (count > (robot ? g.Ship.SensorRobots : g.Ship.Missiles)) {
    PrintLine(io, "You dont have that many!");
    return Next::kRedisplaySector;
  }
  if (OutOfTurns(g)) return Next::kRedisplaySector;
  PrintBlank(io);
  const int field = robot ? player_field::kSensorRobots : player_field::kMissiles;
  FlightState state = PlayerFlight(g);
  HeldReport out;
  bool destroyed = false;
  double turns = 0;
  bool strike = false;
  {
    // The turn, what is launched, everything the flight does and the strikes
    // back it brings, a death included, are one action: committed before the
    // caller is told any of it.
    RecordTransaction flight(g.data());
    turns = SpendTurn(g);
    strike = TurnStrikeDrawn(g);
    SetPlayerField(g, field, g.data().GetNumber(g.PlayerRec, field) - count);
    // Flight takes the count by value, so the walk spends its own copy.
    Flight(g, state, g.Sector, target, robot, count, out);
    if (state.ShotBackTarget != 0) destroyed = ShotBack(g, state, out);
    if (!destroyed && state.XannorRevenge != 0) destroyed = XannorMissiles(g, state, out);
    flight.Commit();
  }
  // The turn is reported only once the flight is committed.
  TurnSpent(g, turns, false);
  out.Tell(io);
  if (destroyed) OwnShipDestroyed(g);
  else if (strike) XannorTurnStrike(g);
  return Next::kRedisplaySector;
}

}  // namespace

FlightState PlayerFlight(Game& g) {
  FlightState state;
  state.Launcher = g.PlayerRec;
  state.LauncherName = g.PlayerName;
  return state;
}

Next LaunchRobot(Game& g) { return Launch(g, true); }

Next LaunchMissiles(Game& g) { return Launch(g, false); }

void Flight(Game& g, FlightState& state, int start, int target, bool robot, double count, HeldReport& out) {
  const std::string kind = robot ? " Sensor Robot " : " Missile ";
  out.Tune(4).Blank().Text("Loading course into" + kind + "computer.").Blank();
  out.Line("***" + kind + "Report ***");
  // A robot flies back once from the target to its start. Missiles end at the target.
  bool return_leg_pending = robot;
  FlightWalk walk(g, state, robot, count, target, out);
  for (;;) {
    const std::optional<std::vector<int>> course = ShortestPath(g, start, target, !state.CounterStrike(), out);
    // When no course is found, the flight ends at once and nothing is visited.
    if (!course) {
      out.Blank().Bright().Blink().Line(kind + "self destructed!");
      return;
    }
    for (int s : *course)
      if (!walk.Visit(s)) return;
    if (!return_leg_pending) break;
    out.Blank().Line("Computing return course...").Blank();
    std::swap(start, target);
    return_leg_pending = false;
  }
  out.Line("*** End of Report ***");
}

bool ShotBack(Game& g, FlightState& state, HeldReport& out) {
  Session& io = g.io;
  const int defender = state.ShotBackTarget;
  // Only another player can shoot back. A stale or self target is cleared.
  if (!IsPlayerRecord(g.config(), defender) || defender == g.PlayerRec) {
    state.ShotBackTarget = 0;
    return false;
  }
  Record rec = g.data().ReadRecord(defender);
  const PlayerRecord d = DecodePlayer(rec);
  if (d.IsDead() || d.Missiles < 1) {
    state.ShotBackTarget = 0;
    return false;
  }
  LoadPlayer(g);
  bool destroyed = false;
  {
    // The player stays visible to the counter-strike for its whole flight, even when cloaked.
    VisibleForStrike visible(g, g.PlayerRec, true);
    const int launcher = state.Launcher;
    const std::string name = state.LauncherName;
    state.Launcher = defender;
    state.LauncherName = ShownName(d.Alias);
    state.StrikingBack = true;
    const double score = g.Ship.Score;
    // The missiles fired are one per 100000 points of the player's score, plus one. A score of
    // 250000 draws 3. With no score, or more than the defender carries, he fires a random 1 up to
    // his missiles, and the result is never more than he has.
    double fired = score > 0 ? std::floor(score * 0.00001) + 1 : 0;
    if (!(score > 0) || fired > d.Missiles) fired = std::floor(io.random.Next() * d.Missiles) + 1;
    fired = std::min(fired, std::floor(d.Missiles));
    RecordTransaction flight(g.data());
    SetNumber(rec, player_field::kMissiles, d.Missiles - fired);
    g.data().WriteRecord(defender, rec);
    const std::string text = ShownName(d.Alias) + " shot back with" + NumberText(fired) + " missiles at ";
    out.Blank().Bright().Line(text + "you!");
    out.News(text + g.PlayerName + "!");
    // The defender's sector is clamped to the valid sector range before it is used as the start.
    const int from = static_cast<int>(std::clamp(d.Sector, 0.0, static_cast<double>(SectorCount(g))));
    Flight(g, state, from, g.Sector, false, fired, out);
    flight.Commit();
    state.ShotBackTarget = 0;
    state.StrikingBack = false;
    state.Launcher = launcher;
    state.LauncherName = name;
    // Whether the player died comes from his KilledBy field, as written by the flight.
    destroyed = IsDead(g, g.PlayerRec);
  }
  out.Then([](Session& s) { Pause(s, 4); });
  return destroyed;
}

// This form runs the strike in its own transaction and tells the report at once.
bool XannorMissiles(Game& g, FlightState& state) {
  HeldReport out;
  bool destroyed = false;
  {
    RecordTransaction strike(g.data());
    destroyed = XannorMissiles(g, state, out);
    strike.Commit();
  }
  out.Tell(g.io);
  return destroyed;
}

bool XannorMissiles(Game& g, FlightState& state, HeldReport& out) {
  Session& io = g.io;
  LoadPlayer(g);
  // Revenge falls on whoever left the group alive: the player, or a ship
  // whose shot back did.
  const int avenged = state.XannorRevenge;
  const bool revenge = avenged != 0;
  int avenged_sector = g.Sector;
  // Revenge on another ship aims at its sector, but only while it is alive and in a valid sector.
  // Otherwise the sector is 0 and there is no strike.
  if (revenge && avenged != g.PlayerRec) {
    const PlayerRecord p = IsPlayerRecord(g.config(), avenged) ? ReadPlayer(g, avenged) : PlayerRecord{};
    avenged_sector = !p.IsFree() && !p.IsDead() && p.Sector >= 1 && p.Sector <= SectorCount(g)
                         ? static_cast<int>(p.Sector) : 0;
  }
  const int hq = g.config().XannorSector();
  // Unprovoked missiles need the score threshold. Any strike also needs the Xannor sector to be
  // valid.
  if ((!(g.Ship.Score >= kXannorTargetScore) && !revenge) || avenged_sector == 0 || hq < 1 || hq > SectorCount(g)) {
    state.XannorRevenge = 0;
    return false;
  }
  const SectorRecord base = DecodeSector(g.data().ReadRecord(g.config().SectorRecord(hq)));
  // The strike comes only while the Xannor sector holds the Xannor's own fighters.
  if (!(base.Fighters > 0) || base.FighterOwner != kXannor) {
    state.XannorRevenge = 0;
    return false;
  }
  out.Blank();
  bool destroyed = false;
  {
    VisibleForStrike visible(g, revenge ? avenged : g.PlayerRec, revenge);
    const int launcher = state.Launcher;
    const std::string name = state.LauncherName;
    state.Launcher = kXannor;
    state.LauncherName = "The Xannor";
    state.StrikingBack = revenge;
    const int missiles = NestedRandom(io.random, io.clock, 2, 10);
    // Revenge aims at the avenged ship's sector. A strike drawn by score aims at a random sector.
    const int target = revenge ? avenged_sector : RandomInt(io.random, io.clock, SectorCount(g));
    out.Bright().Line("The Xannor have launched" + NumberText(missiles) + " missiles at sector" + NumberText(target) +
                      "!");
    RecordTransaction flight(g.data());
    Flight(g, state, hq, target, false, missiles, out);
    flight.Commit();
    state.StrikingBack = false;
    state.Launcher = launcher;
    state.LauncherName = name;
    destroyed = IsDead(g, g.PlayerRec);
  }
  out.Then([](Session& s) { Pause(s, 4); });
  // The revenge mark is cleared whether or not the strike killed anyone.
  state.XannorRevenge = 0;
  return destroyed;
}

}  // namespace kt
