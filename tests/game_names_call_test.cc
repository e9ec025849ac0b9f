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

bool HoldsControlBytes(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool line_end = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') || (c == '\n' && i > 0 && text[i - 1] == '\r');
    if ((c < 32 || c == 127) && !line_end) return true;
  }
  return false;
}

// "Mal" / "Lory,Bob,Smith" once gave the alias line "Mal,Lory,Bob,Smith,...",
// which the next call of "Mal Lory" read as the player Bob Smith.
TEST_F(NamesCallTest, CommasInTheRealNameCannotReachAnotherPlayer) {
  RegisterAndQuit(*Call("Bob", "Smith"), "Bob Smith");
  RegisterAndQuit(*Call("Mal", "Lory,Bob,Smith"), "Whatever Guy");
  EXPECT_NE(std::string::npos, dir_.Slurp("ktname.dat").find("\r\nMal,Lory Bob Smith,Whatever,Guy\r\n"))
      << dir_.Slurp("ktname.dat");

  // The same caller again is the same player; "Mal Lory" is nobody yet.
  auto again = Call("Mal", "Lory,Bob,Smith");
  Quit(*again);
  EXPECT_EQ(std::string::npos, again->Output().find("You are a new player."));
  // A line that the unfiltered name left in an older alias file matches nobody.
  dir_.Write("ktname.dat", dir_.Slurp("ktname.dat") + "Mal,Lory,Bob,Smith,Whatever,Guy\r\n");
  auto other = Call("Mal", "Lory");
  ASSERT_TRUE(other->Expect("You are a new player.")) << other->Output();
  EXPECT_EQ(std::string::npos, other->Output().find("Welcome Bob!"));
  EXPECT_EQ((std::vector<std::string>{"Bob Smith", "Whatever Guy"}), Aliases());
}

// Control bytes in the drop file's names, the real name taken as the alias
// with Enter: nothing of them in the stored files or on the screen.
TEST_F(NamesCallTest, ControlBytesInTheRealNameAreNeverStoredOrShown) {
  auto kt = Call("\x1b[2J\x1b[5mEve", "Ev\ail\x01");
  ASSERT_TRUE(kt->Expect("Welcome [2J[5Meve!")) << kt->Output();
  RegisterAndQuit(*kt, "");
  EXPECT_EQ((std::vector<std::string>{"[2J[5Meve Evil"}), Aliases());
  for (const char* file : {"ktname.dat", "ktmesg.dat", "KTSCORE.ASC"}) {
    const std::string text = dir_.Slurp(file);
    EXPECT_FALSE(HoldsControlBytes(text)) << file << ": " << text;
    EXPECT_NE(std::string::npos, text.find("eve")) << file;
  }
  EXPECT_NE(std::string::npos, dir_.Slurp("ktname.dat").find("\r\n[2J[5Meve,Evil,[2J[5Meve,Evil\r\n"));
  EXPECT_EQ(std::string::npos, kt->Output().find("\x1b[2J")) << kt->Output();
  EXPECT_EQ(std::string::npos, kt->Output().find("\x1b[5mEve"));
}

}  // namespace
}  // namespace kt
