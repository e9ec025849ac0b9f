/*
 * Runs Earth's shop. EarthShop loops showing EarthReport and reading one answer, sends item
 * numbers to Purchase inside Decide, and hands the other commands to landing, movement, the
 * computer or a robot launch. Prices come from EarthPrices, which reads g.SaleDiscounts;
 * ClearanceSale draws and prunes those discounts, and g.SaleShown decides when they are announced
 * again. Each purchase checks credits on a freshly loaded player and pays through ChargeAtEarth,
 * which credits Earth's owner in the same transaction.
 */
#include "game/commerce/earth_shop.h"

#include <cmath>
#include <string>
#include <string_view>

#include "door/input.h"
#include "door/output.h"
#include "door/sound.h"
#include "game/combat/missiles.h"
#include "game/commerce/anti_cloak.h"
#include "game/computer/computer.h"
#include "game/decision.h"
#include "game/commerce/lottery.h"
#include "game/planets/landing.h"
#include "game/play/movement.h"
#include "game/commerce/port_trading.h"
#include "game/play/sector_display.h"
#include "gamedata/fields.h"
#include "gamedata/text.h"
#include "gamedata/typed_number.h"

namespace kt {

namespace {

// Earth's port number, turned into a record with config.PortRecord.
constexpr int kEarthPort = 1;

// The shop's items by their number in the price list.
enum Item {
  kItemCloakEnergy = 1,
  kItemMines = 2,
  kItemHolds = 3,
  kItemFighters = 4,
  kItemLottery = 5,
  kItemMissiles = 6,
  kItemRobots = 7,
  kItemAntiCloak = 8,
  kItemGroundForces = 9,
  kItemShields = 10,
};

// Labels are in price-list order: index i goes with EarthPrices()[i] and with item i+1.
const char* const kLabels[10] = {
    "[1] Cloak Energy",  "[2] Sector Mines", "[3] Cargo Holds",       "[4] Fighters",      "[5] Play Lottery",
    "[6] Missiles",      "[7] Sensor Robots", "[8] Anti-Cloak Device", "[9] Ground Forces", "[A] Shield Power",
};

// The clearance sales, in the order they are drawn and announced; their
// index is the index of g.SaleDiscounts.
enum Sale { kSaleMissiles, kSaleHolds, kSaleFighters, kSaleMines, kSaleShields, kSaleGroundForces };
// Each sale is keyed by its Sale index into both kSales and g.SaleDiscounts.
struct SaleItem {
  const char* name;
  double chance;  // a new sale when the draw is above this
  double bound;   // the largest discount kept
};
// Shields need a draw above 0.84 and keep a discount only up to 0.8; ground forces need one above
// 0.89 and keep up to 0.9; the first four share 0.79.
const SaleItem kSales[6] = {
    {"Missiles", 0.79, 0.951}, {"Holds", 0.79, 0.951},   {"Fighters", 0.79, 0.98},
    {"Mines", 0.79, 0.95},     {"Shields", 0.84, 0.8},   {"Ground Forces", 0.89, 0.9},
};
// A discount below this is dropped, which also drops the 0 that means no sale.
constexpr double kSmallestDiscount = 0.1;

// The items bought by count: the player's field and the question.
struct CountedItem {
  int field;
  const char* question;
};
// Any item not listed, shield power among them, gets the shield field and question.
CountedItem Counted(int item) {
  switch (item) {
    case kItemMines:
      return {player_field::kMines, "Buy how many mines? [0] ?"};
    case kItemHolds:
      return {player_field::kHolds, "Buy how many holds? [0]? "};
    case kItemFighters:
      return {player_field::kFighters, "Buy how many fighters? [0]? "};
    case kItemMissiles:
      return {player_field::kMissiles, "Buy how many Missiles? [0]? "};
    case kItemRobots:
      return {player_field::kSensorRobots, "Buy how many sensor robots? [0]? "};
    case kItemGroundForces:
      return {player_field::kGroundForces, "Buy how many ground force units? [0]? "};
    default:
      return {player_field::kShields, "Buy how much shield power? [0]? "};
  }
}

// Pairs with Counted: returns the loaded ship's value for the same field, with shields as the
// default.
double FieldValue(const PlayerRecord& p, int field) {
  switch (field) {
    case player_field::kMines:
      return p.Mines;
    case player_field::kHolds:
      return p.Holds;
    case player_field::kFighters:
      return p.Fighters;
    case player_field::kMissiles:
      return p.Missiles;
    case player_field::kSensorRobots:
      return p.SensorRobots;
    case player_field::kGroundForces:
      return p.GroundForces;
    default:
      return p.Shields;
  }
}

void BuyCounted(Game& g, int item, double price) {
  Session& io = g.io;
  const CountedItem what = Counted(item);
  PrintBlank(io);
  LoadPlayer(g);
  // affordable uses the credits just loaded; a second load after the answer catches credits that
  // changed while he typed.
  const double affordable = std::floor(g.Credits / price);
  const double max_holds = g.config().MaxHolds;
  if (item == kItemHolds) {
    if (g.Ship.Holds >= max_holds) {
      Alert(io, "You dont need any holds.");
      return;
    }
    // Example: max holds 100 with 60 aboard prints 40, and a purchase of more than 40 is refused
    // below.
    PrintLineAfterBlank(io, "You need" + NumberText(max_holds - g.Ship.Holds) + " holds.");
  }
  Prompt(io, what.question);
  const std::string answer = item == kItemMines ? ReadLineUpper(io) : ReadNumberText(io);
  // Fractions are floored, so 2.9 buys 2 and anything under 1 buys nothing.
  const double quantity = std::floor(NumericValue(answer));
  if (quantity < 1) return;
  if (quantity > affordable) {
    Alert(io, "You do not have enough credits!");
    return;
  }
  LoadPlayer(g);
  if (price * quantity > g.Credits) {
    Alert(io, "You do not have enough credits!");
    return;
  }
  if (item == kItemHolds && g.Ship.Holds + quantity > max_holds) {
    Alert(io, "You don't need that many!");
    return;
  }
  double value = FieldValue(g.Ship, what.field) + quantity;
  // Ground forces and shields are stored as whole numbers after the addition.
  if (item == kItemGroundForces || item == kItemShields) value = std::floor(value);
  // The field and the charge commit together; ChargeAtEarth opens its own RecordTransaction while
  // this one is open.
  RecordTransaction purchase(g.data());
  SetPlayerField(g, what.field, value);
  ChargeAtEarth(g, price * quantity);
  purchase.Commit();
}

void BuyCloakEnergy(Game& g, double price) {
  Session& io = g.io;
  PrintBlank(io);
  Prompt(io, "Buy how many day's of Cloak Energy? [0] ?");
  const double days = std::floor(NumericValue(ReadNumberText(io)));
  if (days < 1) return;
  LoadPlayer(g);
  if (days * price > g.Credits) {
    PrintLine(io, "You do not have enough credits!");
    return;
  }
  // Energy is counted below zero: a drained cloak (0) is switched on.
  RecordTransaction purchase(g.data());
  // Example: a cloak of 0 with 3 days bought is stored as -3.
  SetPlayerField(g, player_field::kCloak, g.Ship.Cloak - days);
  ChargeAtEarth(g, days * price);
  purchase.Commit();
}

void BuyAntiCloak(Game& g, double price) {
  Session& io = g.io;
  PrintBlank(io);
  LoadPlayer(g);
  if (price > g.Credits) {
    PrintLine(io, "You do not have enough credits!");
    return;
  }
  // Credits are checked both before and after the question, the second time on a reloaded player.
  if (AskYesNo(io, "Anti-Cloaking Device works for this logon only. Buy one? [y/N]") != "Y") return;
  LoadPlayer(g);
  if (price > g.Credits) {
    PrintLine(io, "You do not have enough credits!");
    return;
  }
  PrintBlank(io);
  AntiCloak(g, price);  // takes the credits itself: Earth's owner gets nothing
  PrintBlank(io);
  Prompt(io, "Hit [Enter]");
  ReadLine(io);
}

void Purchase(Game& g, int item) {
  // Items are numbered from 1, so item 10, shield power, reads price index 9.
  const double price = EarthPrices(g)[static_cast<size_t>(item - 1)];
  switch (item) {
    case kItemCloakEnergy:
      BuyCloakEnergy(g, price);
      break;
    case kItemLottery:
      PlayLottery(g);
      break;
    case kItemAntiCloak:
      BuyAntiCloak(g, price);
      break;
    default:
      BuyCounted(g, item, price);
      break;
  }
}

}  // namespace

// Cloak energy rises with holds, so 50 holds cost 4400. Discounted prices are the base times one
// less the discount: missiles at 0.3 off cost floor(0.7 * 100000) = 70000. The lottery, robots and
// the anti-cloak device are fixed.
std::array<double, 10> EarthPrices(const Game& g) {
  const std::array<double, 6>& d = g.SaleDiscounts;
  return {
      std::floor(g.Ship.Holds * 48 + 2000),
      std::floor((1 - d[kSaleMines]) * 35000),
      std::floor(500 - d[kSaleHolds] * 500),
      std::floor(100 - d[kSaleFighters] * 100),
      5,
      std::floor((1 - d[kSaleMissiles]) * 100000),
      1000,
      500000,
      std::floor((1 - d[kSaleGroundForces]) * 750),
      std::floor((1 - d[kSaleShields]) * 50),
  };
}

void EarthReport(Game& g) {
  Session& io = g.io;
  PrintBlank(io);
  ShowPortOwner(g, DecodePort(g.data().ReadRecord(g.config().PortRecord(kEarthPort))));
  io.LineCount = 0;
  io.Fore = 3;
  PrintLineAfterBlank(io, "Commerce report for Earth: " + DateText(io.clock.Today()) + " " +
                              TimeText(io.clock.SecondsSinceMidnight()));
  LoadPlayer(g);
  const std::array<double, 10> prices = EarthPrices(g);
  // The first report of a visit only shows sales already drawn (new_sales false); SaleShown keeps
  // later reports of the same visit from repeating them.
  if (!g.SaleShown) {
    ClearanceSale(g, false);
  } else {
    PrintBlank(io);
  }
  g.SaleShown = true;
  LoadPlayer(g);
  PrintLine(io, "----------------------*--------*------------");
  PrintLine(io, "         ITEM         *  COST  * CAN AFFORD");
  PrintLine(io, "----------------------*--------*------------");
  for (size_t i = 0; i < prices.size(); ++i) {
    PrintField(io, 22, kLabels[i]);
    PrintField(io, 9, "*" + NumberText(prices[i]) + " ");
    // The affordable column floors credits over price, on the player reloaded after the sale
    // lines.
    PrintLine(io, "*" + NumberText(std::floor(g.Credits / prices[i])));
  }
  PrintLine(io, "----------------------*--------*------------");
}

Next EarthShop(Game& g) {
  Session& io = g.io;
  for (;;) {
    EarthReport(g);
    PrintLineAfterBlank(io, "[I] Ship Info -=*=- [0] Leave Port");
    PrintBlank(io);
    Prompt(io, "Credits:" + NumberText(g.Credits) + " -=*=- Buy Which Item? -=>");
    const std::string answer = ReadLineUpper(io);
    if (answer.empty()) continue;
    // Only the first character counts, except that A alone is shield power.
    int item = answer[0] >= '0' && answer[0] <= '9' ? answer[0] - '0' : 0;
    if (answer == "A") item = kItemShields;
    if (item >= kItemCloakEnergy && item <= kItemShields) {
      // A decision of its own; refused, the shop as it stands is shown again.
      Decide(g, [&] { Purchase(g, item); });
      continue;
    }
    if (answer == "S") {
      ShowSector(g, g.Warps, true);
      Pause(io, 9);
      continue;
    }
    if (answer == "I") {
      ShowShipInfo(g);
      Pause(io, 9);
      continue;
    }
    // Any other answer, even an unknown one, clears SaleShown, so the next report announces the
    // sales again.
    g.SaleShown = false;
    // The whole answer is found wherever it occurs in the list of commands:
    // "0C" leaves the port, "M0" moves.
    const std::string_view commands = "RLM0C";
    // A single letter such as "R" finds its command; a string found nowhere in the list gives no
    // command and the alert.
    const size_t at = commands.find(answer);
    const char command = at == std::string_view::npos ? ' ' : commands[at];
    if (command == '0') return Next::kArrive;
    if (command == 'L') return Land(g);
    if (command == 'M') return Move(g);
    if (command == 'C') return Computer(g);
    if (command == 'R') return LaunchRobot(g);
    Alert(io, "INAVLID CHOICE!");
  }
}

void ClearanceSale(Game& g, bool new_sales) {
  Session& io = g.io;
  io.random.Reseed(io.clock.SecondsSinceMidnight());
  bool announced = false;
  PrintBlank(io);
  for (size_t k = 0; k < 6; ++k) {
    double& discount = g.SaleDiscounts[k];
    // A new sale needs new_sales, no current discount and a first draw above the item's chance; a
    // second draw becomes the discount.
    if (new_sales && discount == 0 && io.random.Next() > kSales[k].chance) discount = io.random.Next();
    // Out-of-range discounts are reset: shields drawn at 0.85 exceed the bound of 0.8 and get no
    // sale, while a kept 0.347 is announced as 34% off.
    if (discount < kSmallestDiscount || discount > kSales[k].bound) {
      discount = 0;
      continue;
    }
    PrintLine(io, std::string("Special clearance sale! The Trader's Guild is selling ") + kSales[k].name + " for" +
                      NumberText(std::floor(discount * 100)) + "% off!");
    announced = true;
  }
  // A single tune follows all the sales announced.
  if (announced) {
    PlayTune(io, 1);
    PrintBlank(io);
  }
}

void ChargeAtEarth(Game& g, double total) {
  // The player and Earth's port are written together.
  RecordTransaction charge(g.data());
  AddCredits(g, -total);
  const int rec = g.config().PortRecord(kEarthPort);
  const double owner = g.data().GetNumber(rec, port_field::kOwner);
  // Owner 0 and the player himself get nothing; any other owner's treasury rises by the full
  // total.
  if (owner != 0 && owner != g.PlayerRec) {
    g.data().SetNumber(rec, port_field::kTreasury, g.data().GetNumber(rec, port_field::kTreasury) + total);
  }
  charge.Commit();
}

}  // namespace kt
