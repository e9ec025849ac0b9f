// Two callers of the real kt program, one after the other on a universe
// made by the real KT-INIT: the first founds a team and broadcasts from the
// ship's computer, the second hears it at login and joins the team.

#include <gtest/gtest.h>


#include "gamedata/config.h"
#include "gamedata/data_file.h"
#include "gamedata/records.h"
#include "gamedata/text_file.h"
#include "tests/game_folder.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::PtyProcess;
using testing::ScopedTempDir;

// Each test gets a game folder made afresh in SetUp. dir_ is the working directory every kt
// process starts in, and the test later reads its files back from there.
class TeamCallTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::MakeGameFolder(); }
  // Starts a local call of the caller `first` `last`, who registers as `alias`.
  std::unique_ptr<PtyProcess> NewCaller(const std::string& first, const std::string& last,
                                        const std::string& alias) {
    // The drop file is written before kt starts because kt is given DORINFO1.DEF as its only
    // argument. A second caller overwrites the first caller's drop file, so callers have to run
    // one after the other.
    testing::WriteLocalDropFile(first, last);
    auto kt = std::make_unique<PtyProcess>(std::vector<std::string>{KT_BINARY, "DORINFO1.DEF"},
                                           dir_.path().string());
    // The three answers register the alias, confirm it and decline the instructions, which leaves
    // kt at the main prompt for Dialogue. EXPECT is used rather than ASSERT because gtest's fatal
    // assertions cannot be used in a function that returns a value.
    EXPECT_TRUE(kt->Expect("-+> "));
    kt->Send(alias + "\r");
    EXPECT_TRUE(kt->Expect("Is this OK (Y/[N])? "));
    kt->Send("Y\r");
    EXPECT_TRUE(kt->Expect("Do you want instructions (Y/N) [N]? "));
    kt->Send("N\r");
    return kt;
  }
  // Answers each question in turn: the text to wait for, then the keys.
  void Dialogue(PtyProcess& kt, const std::vector<std::pair<std::string, std::string>>& steps) {
    // Each key string is sent only after its question has appeared. An empty key string just
    // checks that the text was printed, as with the CREATED! line. A failing ASSERT leaves
    // Dialogue only, and it prints everything read so far.
    for (const auto& [question, keys] : steps) {
      ASSERT_TRUE(kt.Expect(question)) << question << "\n" << kt.Output();
      kt.Send(keys);
    }
  }
  ScopedTempDir dir_;
};

TEST_F(TeamCallTest, FoundBroadcastJoin) {
  {
    // The team name is typed as "star  fleet" and the password as "abcd". The checks below expect
    // "Star Fleet" and "ABCD", so kt capitalises each word, collapses the double space and
    // upper-cases the password.
    auto kt = NewCaller("Ann", "Lee", "Nova Star");
    Dialogue(*kt, {{"Main Command (?=Help)? ", "T\r"},
                   {"Team Command? ", "2\r"},
                   {"Pick a name for your Team (41 chars. max)? ", "star  fleet\r"},
                   {"(4 Chars.) :", "abcd\r"},
                   {"Team number [ 1 ] [Star Fleet] CREATED!", ""},
                   {"Team Command? ", "1\r"},
                   {"Main Command (?=Help)? ", "I\r"},
                   {"Team     : 1, Star Fleet", ""},
                   {"You are the Captain of Team 1!", ""},
                   {"Main Command (?=Help)? ", "C\r"},
                   {"Computer command (?=help)? ", "5\r"},
                   {"or 'ALL' or 'TEAM'? ", "all\r"},
                   {"-=> ", "Star Fleet is hiring\r"},
                   {"-=> ", "\r"},
                   {"OK to send? ([Y]/n) ?", "Y\r"},
                   {"Message Transmitted!", ""},
                   {"Computer command (?=help)? ", "1\r"},
                   {"<Computer deactivated>", ""},
                   {"Main Command (?=Help)? ", "Q\r"},
                   {"Are you sure (Y/N)? ", "Y\r"}});
    // The first call must have ended, with exit status 0, before the second starts, because both
    // callers work on the same data files.
    EXPECT_EQ(0, kt->Wait());
  }
  {
    auto kt = NewCaller("Bob", "Ray", "Red Baron");
    // The second caller sees the message sent to ALL as soon as he logs in, before his first main
    // prompt. His wrong password returns him to the team menu, where he tries again.
    Dialogue(*kt, {{"Message to: All * From: Nova Star", ""},
                   {"Star Fleet is hiring", ""},
                   {"Main Command (?=Help)? ", "T\r"},
                   {"Team Command? ", "3\r"},
                   {" 1] Star Fleet", ""},
                   {"What Team number do you wish to join (0=quit)? ", "1\r"},
                   {"Please enter Password to Join Team? ", "wrng\r"},
                   {"Invalid Password entered!", ""},
                   {"Team Command? ", "3\r"},
                   {"What Team number do you wish to join (0=quit)? ", "1\r"},
                   {"Please enter Password to Join Team? ", "abcd\r"},
                   {"Your Team info has been recorded!  Have fun!", ""},
                   {"Team Command? ", "1\r"},
                   {"Main Command (?=Help)? ", "I\r"},
                   {"Your Team Captain is: Nova Star!", ""},
                   {"Main Command (?=Help)? ", "Q\r"},
                   {"Are you sure (Y/N)? ", "Y\r"}});
    EXPECT_EQ(0, kt->Wait());
  }
  DataFile f = OpenDataFile();
  ConfigRecord c = LoadConfig(f, Program::kGame);
  // The team record is read at the record number that the config gives as SectorRecord(1).
  TeamRecord team = DecodeTeam(f.ReadRecord(c.SectorRecord(1)));
  EXPECT_EQ("Star Fleet", team.Name);
  EXPECT_EQ("ABCD", team.Password);
  // Members holds player record numbers, with 0 for an empty place. The founder is record 2 and
  // the joiner is record 3, whose Team field the next line checks.
  EXPECT_EQ((std::array<double, 4>{2, 3, 0, 0}), team.Members);
  EXPECT_EQ(1, DecodePlayer(f.ReadRecord(3)).Team);
  // ktmesg.dat collects the news lines with CR LF endings. Each find checks only that a line is
  // present, not the order of the lines.
  std::string news = dir_.Slurp("ktmesg.dat");
  EXPECT_NE(news.find("Nova Star Created Team 1 -=- Star Fleet\r\n"), std::string::npos);
  EXPECT_NE(news.find("*** Message from: Nova Star\r\n*** Star Fleet is hiring\r\n"), std::string::npos);
  EXPECT_NE(news.find("Red Baron Joined Team 1\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kt
