// kt writes the web pages at the end of a call when its door option names
// their folder, with the BBS's name from the drop file.
#include <gtest/gtest.h>

#include "game/call.h"
#include "tests/game_harness.h"

namespace kt::testing {
namespace {

TEST(WebCallTest, TheEndOfACallWritesThePagesOnlyWithTheOption) {
  for (const bool option : {false, true}) {
    GameHarness h;
    h.universe().AddPlayer(2, "Anna Ledger", 1);
    h.universe().AddPlayer(3, "Bob & <Co>", 1);
    h.PlayAs(2);
    if (option) h.io().WebDir = "site";
    EXPECT_EQ(h.Run([&] { LeaveGame(h.game()); }), EndReason::kQuit);
    if (!option) {
      EXPECT_FALSE(h.dir().Exists("site"));
      continue;
    }
    const std::string scores = h.dir().Slurp("site/scores.html");
    EXPECT_NE(scores.find("<td class=\"name\">Anna Ledger</td>"), std::string::npos) << scores;
    EXPECT_NE(scores.find("<td class=\"name\">Bob &amp; &lt;Co&gt;</td>"), std::string::npos);
    EXPECT_NE(h.dir().Slurp("site/index.html").find("Test BBS"), std::string::npos);
    EXPECT_TRUE(h.dir().Exists("site/news.html"));
    EXPECT_FALSE(h.dir().Exists("site/map.html"));
    // The maintenance run, which has no drop file, names the BBS as the call left it.
    EXPECT_EQ(h.dir().Slurp("site/.bbs-name"), "Test BBS\n");
  }
}

}  // namespace
}  // namespace kt::testing
