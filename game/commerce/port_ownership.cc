/*
 * Sells ports to players and pays out what their ports have earned. BuyPort prices the port of the
 * current sector with PortPriceToBuy and asks the player. It then re-reads the port and the buyer
 * and, inside one RecordTransaction, pays any player seller, hands the port over with an empty
 * treasury and charges the buyer; only after that come the radio message and the confirmation.
 * PortTreasuries scans every port for the player's ownership and keeps a running total of their
 * treasuries. With collect it also empties each treasury and credits the player in the same
 * transaction, and prints the listing only after the commit.
 */
#include "game/commerce/port_ownership.h"

#include <cmath>
#include <string>
#include <vector>

#include "door/input.h"
#include "door/output.h"
#include "game/commerce/port_trading.h"
#include "game/teams/radio.h"
#include "game/play/sector_display.h"
#include "gamedata/fields.h"
#include "gamedata/mbf.h"
#include "gamedata/text.h"
#include "gamedata/whole_number.h"

namespace kt {

namespace {

constexpr double kEarthPortPrice = 5000000;
// The sender of system radio messages.
constexpr int kSystemSender = -2;

}  // namespace

// Port 1 always costs kEarthPortPrice; any other port costs the whole part of its three
// productions summed, e.g. productions 120.5, 300 and 80.7 give floor(501.2) = 501 credits.
double PortPriceToBuy(int port, const PortRecord& p) {
  if (port == 1) return kEarthPortPrice;
  return std::floor(p.Production[0] + p.Production[1] + p.Production[2]);
}

Next BuyPort(Game& g) {
  Session& io = g.io;
  LoadPlayer(g);
  const int port = SectorPort(g, g.Sector);
  if (port == 0) {
    Alert(io, "There's nothing there!");
    return Next::kRedisplaySector;
  }
  RefreshPort(g, port);
  CommerceReport(g, port);
  const double price = PortPriceToBuy(port, g.Port);
  // Owner is stored as a number; rounding half to even turns it into a record number to compare
  // with PlayerRec.
  const int owner = ClampedInt(g.Port.Owner, Rounding::kHalfEven);
  if (owner == g.PlayerRec) {
    Alert(io, "You already OWN this port " + io.FirstName + "!");
    return Next::kRedisplaySector;
  }
  LoadPlayer(g);
  PrintLineAfterBlank(io, "This port is for sale for" + NumberText(price) + " credits. You have" +
                              NumberText(g.Credits) + " credits.");
  if (price > g.Credits) {
    Alert(io, "Come back when you can afford it!");
    return Next::kRedisplaySector;
  }
  // Only an owner inside the player record range is paid and told; an owner of 0, or any number
  // outside that range, gets nothing and the sale goes on without a seller.
  const bool from_player = owner >= 2 && owner <= g.config().LastPlayerRecord();
  const std::string owner_name = from_player ? PlayerAlias(g, owner) : "";
  if (from_player) {
    PrintBlank(io);
    io.Bright = 1;
    PrintLine(io, "You may buy it from " + owner_name + " if you wish.");
    PrintBlank(io);
  }
  if (AskYesNo(io, "Do you wish to buy it? [y/N]") != "Y") {
    Alert(io, "That's a shame.. it is a nice port!");
    return Next::kRedisplaySector;
  }
  // The seller, the port and the buyer change together, from their records
  // as they are now; then the news is told.
  const int port_rec = g.config().PortRecord(port);
  Record r = g.data().ReadRecord(port_rec);
  PortRecord p = DecodePort(r);
  LoadPlayer(g);
  // Another trader may have bought the port, or this ship spent its
  // credits, while he answered.
  if (ClampedInt(p.Owner, Rounding::kHalfEven) != owner) {
    Alert(io, "Too late! Another trader just bought this port.");
    return Next::kRedisplaySector;
  }
  if (price > g.Credits) {
    Alert(io, "Come back when you can afford it!");
    return Next::kRedisplaySector;
  }
  RecordTransaction sale(g.data());
  if (from_player) {
    // The old owner gets the price and what was waiting in the treasury.
    Record old = g.data().ReadRecord(owner);
    PlayerRecord seller = DecodePlayer(old);
    // The seller is credited the price plus the treasury as re-read here, e.g. 1,000 credits,
    // price 501 and treasury 40 give 1,541, and his port count drops by one.
    SetNumber(old, player_field::kCredits, seller.Credits + price + p.Treasury);
    SetNumber(old, player_field::kPortsOwned, seller.PortsOwned - 1);
    g.data().WriteRecord(owner, old);
  }
  SetNumber(r, port_field::kOwner, g.PlayerRec);
  // The treasury is cleared because it went to the seller (or to no one when no player owned the
  // port), so the buyer starts from zero.
  SetNumber(r, port_field::kTreasury, 0);
  g.data().WriteRecord(port_rec, r);
  Record mine = g.data().ReadRecord(g.PlayerRec);
  SetNumber(mine, player_field::kCredits, g.Credits - price);
  SetNumber(mine, player_field::kPortsOwned, g.Ship.PortsOwned + 1);
  g.data().WriteRecord(g.PlayerRec, mine);
  // The writes to seller, port and buyer are committed together; LoadPlayer then brings g.Credits
  // and g.Ship up to the record just written.
  sale.Commit();
  LoadPlayer(g);
  // The radio message goes out only after the commit, so the seller hears only of a sale that was
  // written.
  if (from_player)
    TransmitRadio(g, owner, kSystemSender,
              g.PlayerName + " bought your port \"" + p.Name + "\" in" + NumberText(p.Sector) + " for" +
                  NumberText(price) + " credits");

  PrintBlank(io);
  io.Bright = 1;
  io.Blink = 1;
  PrintLine(io, "Sold!");
  if (from_player) {
    PrintBlank(io);
    io.Bright = 1;
    PrintLine(io, "Credits transferred to " + owner_name + "'s account!");
  }
  PrintLineAfterBlank(io, "Congratulations " + io.FirstName + "! When others trade at your port their");
  PrintLine(io, "credits will go into the port treasury for you to take out later!");
  return Next::kRedisplaySector;
}

void PortTreasuries(Game& g, bool collect) {
  Session& io = g.io;
  PrintBlank(io);
  LoadPlayer(g);
  if (g.Ship.PortsOwned < 1) {
    io.Bright = 1;
    io.Blink = 1;
    PrintLine(io, "You don't OWN any ports!!!");
    return;
  }
  PrintText(io, collect ? "Sending out armored cargo ships to" : "Checking galactic bank statement for");
  PrintLine(io, " ports with credits...");
  PrintBlank(io);

  // Every treasury and the player's credits change together before a line
  // is shown: the listing can wait at a more-prompt.
  struct Collected {
    double sector;
    std::string name;
    double treasury;
    double total;
  };
  std::vector<Collected> lines;
  int owned = 0;
  double total = 0;
  RecordTransaction collection(g.data());
  for (int port = 1; port <= g.config().Ports(); ++port) {
    const int rec = g.config().PortRecord(port);
    Record r = g.data().ReadRecord(rec);
    PortRecord p = DecodePort(r);
    // Every port of the player counts toward owned, even with an empty treasury; only ports
    // holding credits get a line.
    if (p.Owner != g.PlayerRec) continue;
    ++owned;
    if (p.Treasury == 0) continue;
    total += p.Treasury;
    // Each line carries the running total so far, e.g. treasuries 40 and 25 show totals 40 and 65.
    lines.push_back({p.Sector, p.Name, p.Treasury, total});
    if (collect) {
      SetNumber(r, port_field::kTreasury, 0);
      g.data().WriteRecord(rec, r);
    }
  }
  if (collect) {
    LoadPlayer(g);
    Record mine = g.data().ReadRecord(g.PlayerRec);
    // The stored count of ports is replaced by the number found in this scan, and only when
    // collecting.
    SetNumber(mine, player_field::kPortsOwned, owned);
    SetNumber(mine, player_field::kCredits, g.Credits + total);
    g.data().WriteRecord(g.PlayerRec, mine);
  }
  // Committed in both modes; without collect nothing was written inside it.
  collection.Commit();
  LoadPlayer(g);

  const int with_credits = static_cast<int>(lines.size());
  for (const Collected& line : lines) {
    PrintField(io, 14, "Sector:" + NumberText(line.sector));
    PrintField(io, 25, line.name);
    PrintField(io, 20, " Credits:" + NumberText(line.treasury));
    PrintLine(io, " Total:" + NumberText(line.total));
  }
  if (total != 0) PrintBlank(io);
  PrintLine(io, "Total ports...:" + NumberText(owned));
  PrintLine(io, "With credits..:" + NumberText(with_credits));
  // Barren is owned minus the lines listed, that is, the ports with a zero treasury.
  PrintLine(io, "Barren ports..:" + NumberText(owned - with_credits));
  PrintLine(io, "Total credits.:" + NumberText(total));
  PrintBlank(io);
  if (!collect) {
    PrintLine(io, "You have" + NumberText(total) + " credits in your port accounts.");
    return;
  }
  PrintLine(io, "You collected a total of" + NumberText(total) + " credits.");
}

}  // namespace kt
