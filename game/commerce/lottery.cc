/*
 * Plays one lottery ticket at Earth. PlayLottery checks credits and the daily count kept by
 * LotteryAllowed, draws new clearance sales, repeats LotteryDraw until it accepts an entry of six
 * characters, and charges the ticket through ChargeAtEarth. LotteryDraw pays any prize before that
 * charge, and LotteryMatches counts drawn digits found in the entry in any order.
 */
#include "game/commerce/lottery.h"

#include <cmath>

#include "door/input.h"
#include "door/output.h"
#include "door/sound.h"
#include "game/commerce/earth_shop.h"
#include "game/commerce/port_trading.h"
#include "gamedata/fields.h"
#include "gamedata/text.h"
#include "gamedata/text_file.h"

namespace kt {

namespace {

constexpr double kTicketPrice = 5;
constexpr size_t kDigits = 6;

}  // namespace

void PlayLottery(Game& g) {
  Session& io = g.io;
  LoadPlayer(g);
  double total = 0;
  if (g.Credits < kTicketPrice) {
    Alert(io, "You can't afford a lottery ticket!");
  } else if (LotteryAllowed(g)) {
    // Each play gives the clearance sales a new draw.
    ClearanceSale(g, true);
    io.Fore = 1;
    io.Bright = 1;
    PrintLine(io, "Welcome to the Intergalactic Pick-6 Lottery!");
    std::string entry;
    do {
      PrintBlank(io);
      io.Fore = 2;
      io.Bright = 1;
      Prompt(io, "Enter a 6 digit number for the lottery computer -+>");
      entry = ReadLine(io);
    } while (!LotteryDraw(g, entry));
    total = kTicketPrice;
  }
  Pause(io, 3);
  // Also called when no ticket was played, then with a total of 0.
  ChargeAtEarth(g, total);
}

bool LotteryAllowed(Game& g) {
  Session& io = g.io;
  PrintBlank(io);
  const double plays = g.config().LotteryPlays;
  if (plays == 0) {
    io.Bright = 1;
    PrintLine(io, "Sorry, The supreme ruler has banned all gambling!");
    return false;
  }
  PrintLine(io, "You may play" + NumberText(plays) + " times daily.");
  // The play is written here, before the draw. Past the limit, the count shown is clamped to the
  // limit and pending commands are dropped.
  double count = g.Ship.LotteryPlays + 1;
  bool allowed = true;
  if (count > plays) {
    io.Bright = 1;
    PrintLine(io, "You will be allowed to play again tomorrow.");
    allowed = false;
    count = plays + 1;
    io.CommandStack.clear();
  } else {
    SetPlayerField(g, player_field::kLotteryPlays, count);
  }
  PrintLine(io, "You've played" + NumberText(count - 1) + " times already.");
  return allowed;
}

bool LotteryDraw(Game& g, const std::string& entry) {
  Session& io = g.io;
  // Only the length is checked; the six characters need not be digits.
  if (entry.size() != kDigits) {
    PrintLine(io, "That's not 6 digits!");
    return false;
  }
  io.random.Reseed(io.clock.SecondsSinceMidnight());
  std::array<int, 6> drawn{};
  for (int& digit : drawn) digit = static_cast<int>(io.random.Next() * 10);
  PrintBlank(io);
  PrintText(io, "The Galactic Lottery Computer picked ");
  const int fore = io.Fore;
  for (int digit : drawn) {
    Pause(io, 0.5);
    io.Fore = static_cast<int>(io.random.Next() * 7) + 1;
    io.Bright = 1;
    PrintText(io, std::to_string(digit));
  }
  io.Fore = fore;
  PrintBlank(io);
  PrintBlank(io);

  const int matches = LotteryMatches(entry, drawn);
  if (matches == 0) {
    PrintLine(io, "Sorry, you didn't win this time.");
    return true;
  }
  PrintLine(io, "You matched" + NumberText(matches) + " digits.");
  // The prize is 10 to the power matches+1: 1 match pays 100, 3 pay 10000, and 6 pay 10^8 after
  // the extra tenfold.
  double prize = std::pow(10.0, matches + 1);
  if (matches == 6) prize *= 10;
  LoadPlayer(g);
  // The ticket is charged right after the draw.
  PrintLine(io, "You won" + NumberText(prize) + " credits giving you a total of" +
                    NumberText(g.Credits + prize - kTicketPrice) + " credits!");
  for (int m = 0; m < matches; ++m) PlayTune(io, 1);
  // Only four or more matches make the news.
  if (matches > 3) AppendNews(g.PlayerName + " won" + NumberText(prize) + " credits in the lottery!");
  AddCredits(g, prize);
  return true;
}

int LotteryMatches(const std::string& entry, const std::array<int, 6>& drawn) {
  // Each drawn digit uses up the first equal character of the entry: "112345" against a draw
  // starting 1,1,1 matches two 1s, not three.
  std::string unused = entry;
  int matches = 0;
  for (int digit : drawn) {
    const size_t at = unused.find(static_cast<char>('0' + digit));
    if (at == std::string::npos) continue;
    // A '\0' never equals a digit character, so a used position is not matched again.
    unused[at] = '\0';  // used up
    ++matches;
  }
  return matches;
}

}  // namespace kt
