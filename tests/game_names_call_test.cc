// Whole calls of the real kt for callers whose names, as the BBS wrote them,
// hold the alias file's separators or control bytes: no caller can speak
// for another player, and no control byte reaches a stored file or a screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/data_file.h"
#include "gamedata/records.h"
#include "tests/game_folder.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

using testing::PtyProcess;
using testing::ScopedTempDir;

class NamesCallTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::MakeGameFolder(); }
  std::unique_ptr<PtyProcess> Call(const std::string& first, const std::string& last) {
    testing::WriteLocalDropFile(first, last);
    return std::make_unique<PtyProcess>(std::vector<std::string>{KT_BINARY, "DORINFO1.DEF"}, dir_.path().string());
  }
  // A newcomer's alias dialogue ("" takes the real name), then the main prompt and Q.
  void RegisterAndQuit(PtyProcess& kt, const std::string& alias) {
    ASSERT_TRUE(kt.Expect("You are a new player.")) << kt.Output();
    ASSERT_TRUE(kt.Expect("-+> "));
    kt.Send(alias + "\r");
    ASSERT_TRUE(kt.Expect("Is this OK (Y/[N])? ")) << kt.Output();
    kt.Send("Y\r");
    ASSERT_TRUE(kt.Expect("Do you want instructions (Y/N) [N]? ")) << kt.Output();
    kt.Send("N\r");
    Quit(kt);
  }
  void Quit(PtyProcess& kt) {
    ASSERT_TRUE(kt.Expect("Main Command (?=Help)? ")) << kt.Output();
    kt.Send("Q\rY\r");
    ASSERT_TRUE(kt.Expect("Returning to Test BBS..."));
    EXPECT_EQ(0, kt.Wait());
  }
  std::vector<std::string> Aliases() {
    std::vector<std::string> aliases;
    DataFile f = OpenDataFile();
    for (int r = 2; r <= 51; ++r) {
      PlayerRecord p = DecodePlayer(f.ReadRecord(r));
      if (!p.IsFree()) aliases.push_back(p.Alias);
    }
    return aliases;
  }
  ScopedTempDir dir_;
};

// Names that the alias file cannot tell apart from "Ann Lee" once played
// Ann Lee's ship: a name the filter has to change is refused in one line,
// before anything is read for it or written.
TEST_F(NamesCallTest, ANameTheFilterWouldChangeIsRefusedAndReachesNoPlayer) {
  RegisterAndQuit(*Call("Ann", "Lee"), "Star Lord");
  const std::string names = dir_.Slurp("ktname.dat");
  const std::string data = dir_.Slurp("ktdata.dat");
  const struct {
    const char* first;
    const char* last;
  } variants[] = {{"Ann", "Lee,"}, {"Ann", "Lee\""}, {"Ann,", "Lee"}, {"Ann", "L\tee"},
                  {"Ann", "Lee\x01"}, {"\x1b[2JAnn", "Lee"}, {"Ann", "Lory,Bob,Smith"}};
  for (const auto& v : variants) {
    SCOPED_TRACE(std::string(v.first) + "/" + v.last);
    auto kt = Call(v.first, v.last);
    ASSERT_TRUE(kt->Expect("Your name holds a character the game cannot store; please ask the sysop."))
        << kt->Output();
    kt->Wait();
    EXPECT_EQ(std::string::npos, kt->Output().find("Star Lord"));
    EXPECT_EQ(std::string::npos, kt->Output().find("new player"));
    EXPECT_EQ(std::string::npos, kt->Output().find("\x1b[2J")) << "no control byte reaches the screen";
    EXPECT_EQ(names, dir_.Slurp("ktname.dat"));
    EXPECT_EQ(data, dir_.Slurp("ktdata.dat"));
  }
  // Case and blanks are the game's own name rule: still Ann Lee.
  auto same = Call("ann", "lee");
  Quit(*same);
  EXPECT_EQ(std::string::npos, same->Output().find("You are a new player.")) << same->Output();
  EXPECT_EQ((std::vector<std::string>{"Star Lord"}), Aliases());
}

// An alias file an older version wrote keeps working; a line of more than
// four fields (an unfiltered name of old) matches nobody.
TEST_F(NamesCallTest, OlderAliasLinesKeepWorking) {
  RegisterAndQuit(*Call("Bob", "Smith"), "Bob Smith");
  dir_.Write("ktname.dat", dir_.Slurp("ktname.dat") + "Mal,Lory,Bob,Smith,Whatever,Guy\r\n");
  auto bob = Call("Bob", "Smith");
  Quit(*bob);
  EXPECT_EQ(std::string::npos, bob->Output().find("You are a new player.")) << bob->Output();
  auto other = Call("Mal", "Lory");
  ASSERT_TRUE(other->Expect("You are a new player.")) << other->Output();
  EXPECT_EQ(std::string::npos, other->Output().find("Welcome Bob!"));
}

}  // namespace
}  // namespace kt
