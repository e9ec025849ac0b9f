#include "game/commerce/port_trading.h"

#include <cmath>
#include <string>

#include "door/drop_file.h"
#include "door/input.h"
#include "door/output.h"
#include "game/commerce/earth_shop.h"
#include "game/decision.h"
#include "game/play/sector_display.h"
#include "game/play/turns.h"
#include "gamedata/mbf.h"
#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

// A refresh more than this many days late (or from the future) counts as this many.
constexpr double kMaxRefreshDays = 10;
// How far a stored refresh minute may lie ahead of the clock by rounding alone.
constexpr double kStoredMinuteSlack = 0.01;

const char* const kReportLabels[3] = {"Ore.......", "Organics..", "Equipment."};
const char* const kCommodityNames[3] = {"Ore", "Organics", "Equipment"};

PortRecord ReadPort(Game& g, int port) { return DecodePort(g.data().ReadRecord(g.config().PortRecord(port))); }

// The port as it stands now, no part of the caller's decision: a trade
// settles against the port as it is at its commit.
PortRecord PortAsItStands(Game& g, int port) {
  return DecodePort(g.data().ReadRecordToMerge(g.config().PortRecord(port)));
}

// The dialogue for commodity c at the docked port: the offer, the quantity
// question, the price agreed and the settlement, as one decision.
void TradeCommodity(Game& g, int port, int c, bool& asked) {
  Session& io = g.io;
  const size_t i = static_cast<size_t>(c);
  LoadPlayer(g);
  const double empty = EmptyHolds(g.Ship);
  const double cargo = g.Ship.Cargo[i];
  const PortRecord p = PortAsItStands(g, port);
  const bool sells = std::floor(p.TradeStatus[i]) > 0;
  const double units = std::floor(p.Units[i]);
  const double price = g.PortPrices[i];

  double offer;
  if (sells) {
    offer = empty;
    if (units < offer) offer = units;
    if (std::floor(price * offer) > g.Credits) offer = std::floor(g.Credits / price);
  } else {
    offer = units;
    if (std::floor(cargo) < offer) offer = std::floor(cargo);
  }
  if (offer == 0) return;

  const std::string verb = sells ? "buy" : "sell";
  const std::string port_verb = sells ? "sell" : "buy";
  PrintLineAfterBlank(io, "You have" + NumberText(g.Credits) + " credits and" + NumberText(empty) +
                              " empty cargo holds.");
  PrintLineAfterBlank(io, "We are " + port_verb + "ing up to" + NumberText(units) + ".  You have" +
                              NumberText(cargo) + " in your holds.");
  double quantity = 0;
  for (;;) {
    asked = true;
    Prompt(io, std::string("How many holds of ") + kCommodityNames[c] + " do you want to " + verb + " [" +
                   NumberText(offer) + " ]? ");
    std::string answer = ReadLineUpper(io);
    if (answer.size() > 4) continue;
    quantity = answer.empty() ? offer : std::floor(NumericValue(answer));
    if (quantity < 1) return;
    if (quantity > offer) {
      Alert(io, sells ? "You can't afford that much!" : "You don't have that much!");
      return;
    }
    if (sells && quantity > empty) {
      Alert(io, "You don't have enough cargo holds.");
      continue;
    }
    if (sells && units < quantity) {
      PrintLine(io, "We're not selling that many.");
      continue;
    }
    if (!sells && units < quantity) {
      Alert(io, "We don't want that many.");
      continue;
    }
    if (!sells && cargo < quantity) {
      Alert(io, "You don't have that much!");
      continue;
    }
    break;
  }

  PrintLine(io, "Agreed," + NumberText(quantity) + " units.");
  const double total = std::floor(price * quantity + 0.5);
  PrintLineAfterBlank(io, (sells ? "We'll sell them for" : "We'll buy them for") + NumberText(total) + " credits.");
  if (AskYesNo(io, "Do you agree? [Y/n] ") == "N") {
    PrintLine(io, "Never mind!");
    return;
  }
  // The settlement is one action: the port as it stands now (grown to the
  // time), the price agreed, the player and the port written together.
  // Another trader may have traded here, or with this ship, while he answered.
  const int port_rec = g.config().PortRecord(port);
  RecordTransaction settlement(g.data());
  const std::array<double, 3> agreed = g.PortPrices;
  RefreshPort(g, port);
  g.PortPrices = agreed;
  const PortRecord now = PortAsItStands(g, port);
  LoadPlayer(g);
  if (std::floor(now.Units[i]) < quantity) {
    PrintLine(io, sells ? "Sorry, another trader just bought those!" : "Sorry, another trader just filled our needs!");
    return;
  }
  if (sells ? total > g.Credits || quantity > EmptyHolds(g.Ship) : quantity > g.Ship.Cargo[i]) {
    PrintLine(io, sells ? "You no longer have the credits and holds for that!" : "You no longer have that much!");
    return;
  }
  Record port_record = g.data().ReadRecordToMerge(port_rec);
  SetNumber(port_record, port_field::Units(c), now.Units[i] - quantity);
  // Goods bought at another player's port pay into his treasury.
  if (sells && now.Owner != 0 && now.Owner != g.PlayerRec)
    SetNumber(port_record, port_field::kTreasury, now.Treasury + total);
  g.data().WriteRecord(port_rec, port_record);
  const double sign = sells ? 1 : -1;
  Record r = g.data().ReadRecord(g.PlayerRec);
  SetNumber(r, player_field::kCredits, g.Credits - sign * total);
  for (int k = 0; k < 3; ++k)
    SetNumber(r, player_field::Cargo(k), g.Ship.Cargo[static_cast<size_t>(k)] + (k == c ? sign * quantity : 0));
  g.data().WriteRecord(g.PlayerRec, r);
  settlement.Commit();
  LoadPlayer(g);
  PrintLine(io, sells ? "It's Yours!" : "We'll take them!");
}

// A commodity's dialogue, asked again (with the port as it stands shown
// again) when another trader's change refused it.
void Trade(Game& g, int port, int c, bool& asked) {
  while (!Decide(g, [&] { TradeCommodity(g, port, c, asked); })) {
    RefreshPort(g, port);
    CommerceReport(g, port);
  }
}

}  // namespace

double PortPrice(double base_price, double status, double units, double production) {
  double price = std::floor(base_price * (1 - status * units / (production * 1000)) + 0.5);
  // Also catches a damaged record without production.
  if (!(price >= 1)) price = 1;
  return price;
}

void GrowPort(PortRecord& p, double today, double minute) {
  // The minute as the record keeps it: a refresh computed again from the
  // stored stamp comes out the same.
  minute = AsStored(minute);
  double elapsed = (today - p.RefreshDay) + (minute - p.RefreshMinute) / 1440;
  // A refresh by another node moments ago, its minute rounded up when stored,
  // is no time at all (not a refresh from the future).
  if (elapsed < 0 && elapsed > -kStoredMinuteSlack / 1440) elapsed = 0;
  if (elapsed > kMaxRefreshDays || elapsed < 0) elapsed = kMaxRefreshDays;
  for (size_t c = 0; c < 3; ++c) {
    p.Units[c] += p.Production[c] * elapsed;
    // The stock never exceeds ten days of production; the production grows instead.
    if (p.Units[c] / 10 > p.Production[c]) p.Production[c] = p.Units[c] / 10;
  }
  p.RefreshDay = today;
  p.RefreshMinute = minute;
}

void RefreshPort(Game& g, int port) {
  const int rec = g.config().PortRecord(port);
  Record r = g.data().ReadRecordToMerge(rec);
  PortRecord p = DecodePort(r);
  GrowPort(p, DayNumber(g.config().BaseYear(), g.io.clock.Today()), g.io.clock.SecondsSinceMidnight() / 60);
  EncodePort(p, r);
  // Growth with time is derived: it makes the port no part of a decision.
  g.data().WriteDerived(rec, r);
  g.Port = DecodePort(r);
  for (size_t c = 0; c < 3; ++c) {
    g.PortPrices[c] = PortPrice(g.BasePrices[c], g.Port.TradeStatus[c], g.Port.Units[c], g.Port.Production[c]);
  }
}

void ShowPortOwner(Game& g, const PortRecord& port) {
  Session& io = g.io;
  const int owner = ClampedInt(port.Owner, Rounding::kHalfEven);
  if (owner == 0) {
    PrintLine(io, "** UNOWNED PORT **");
    return;
  }
  std::string who;
  if (owner == g.PlayerRec) {
    who = "YOU, Credits:" + NumberText(port.Treasury);
  } else if (owner >= 2 && owner <= g.config().LastPlayerRecord()) {
    who = PlayerAlias(g, owner);
  }
  PrintLine(io, "This port is owned by: " + who);
}

void CommerceReport(Game& g, int port) {
  Session& io = g.io;
  io.LineCount = 0;
  PrintBlank(io);
  ShowPortOwner(g, ReadPort(g, port));
  LoadPlayer(g);
  PortRecord p = ReadPort(g, port);
  PrintLineAfterBlank(io, "Commerce report for " + p.Name + ": " + DateText(io.clock.Today()) + " " +
                              TimeText(io.clock.SecondsSinceMidnight()));
  PrintLineAfterBlank(io, " Items      Status      # units    in holds   Cost");
  io.Bright = 1;
  PrintLine(io, "=======    =========   =========   ========   ====");
  for (size_t c = 0; c < 3; ++c) {
    const bool buying = p.TradeStatus[c] < 0;
    io.Fore = buying ? 3 : 2;
    PrintText(io, std::string(kReportLabels[c]) + (buying ? "  Buying " : "  Selling"));
    PrintRight(io, 12, NumberText(std::floor(p.Units[c])));
    PrintRight(io, 11, NumberText(g.Ship.Cargo[c]));
    PrintLine(io, "    " + NumberText(g.PortPrices[c]));
  }
  io.Fore = 3;
}

Next Dock(Game& g) {
  Session& io = g.io;
  PrintLine(io, "<Port>");
  io.Fore = 3;
  if (OutOfTurns(g)) return Next::kArrive;
  const int port = SectorPort(g, g.Sector);
  if (port == 0) {
    Alert(io, "There's nothing there!");
    return Next::kArrive;
  }
  PrintBlank(io);
  PrintText(io, "Docking, ");
  // The spent turn and the port brought up to date are one write.
  RecordTransaction docking(g.data());
  const double turns = SpendTurn(g);
  const bool strike = TurnStrikeDrawn(g);
  if (g.Sector != 1) RefreshPort(g, port);
  docking.Commit();
  TurnSpent(g, turns, strike);
  if (g.Sector == 1) return EarthShop(g);

  CommerceReport(g, port);
  // Selling comes first, so that the purchases may use the holds it freed.
  bool asked = false;
  const std::array<double, 3> status = g.Port.TradeStatus;
  for (int c = 0; c < 3; ++c)
    if (status[static_cast<size_t>(c)] < 0) Trade(g, port, c, asked);
  for (int c = 0; c < 3; ++c)
    if (status[static_cast<size_t>(c)] > 0) Trade(g, port, c, asked);
  if (!asked) {
    io.Fore = 6;
    Alert(io, "We don't want your goods and you can't buy ours " + io.FirstName + "!");
  }
  LoadPlayer(g);
  PrintLineAfterBlank(io, "You have" + NumberText(g.Credits) + " credits and" + NumberText(EmptyHolds(g.Ship)) +
                              " empty cargo holds.");
  return Next::kArrive;
}

int SectorPort(Game& g, int sector) {
  SectorRecord s = DecodeSector(g.data().ReadRecord(g.config().SectorRecord(sector)));
  return g.config().PortNumber(s.Port);
}

void AddCredits(Game& g, double amount) {
  LoadPlayer(g);
  SetPlayerField(g, player_field::kCredits, g.Credits + amount);
  LoadPlayer(g);
}

double EmptyHolds(const PlayerRecord& p) { return p.Holds - p.Cargo[0] - p.Cargo[1] - p.Cargo[2]; }

}  // namespace kt
