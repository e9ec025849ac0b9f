// What a new sysop meets in his first hour, with the real programs: --help
// and bad options run nothing, a folder without a game is left as it was,
// KT-INIT over a game keeps the old one, the door reads DOOR.SYS and refuses
// what it cannot read.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "gamedata/game_lock.h"
#include "gamedata/text_file.h"
#include "tests/game_folder.h"
#include "tests/pty_process.h"
#include "tests/temp_dir.h"

namespace kt {
namespace {

namespace fs = std::filesystem;
using testing::ScopedTempDir;

struct Ran {
  int status = -1;
  std::string out;  // standard output and error together
};

// Runs `program args` in the current directory with `input` on its standard
// input; its output is kept outside the folder, which it must not change.
Ran RunProgram(const std::string& program, const std::string& args, const std::string& input = "") {
  const fs::path here = fs::current_path();
  const std::string in = here.string() + ".in", out = here.string() + ".out";
  std::ofstream(in) << input;
  const int raw = std::system(("'" + program + "' " + args + " <'" + in + "' >'" + out + "' 2>&1").c_str());
  Ran r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream o(out);
  std::stringstream text;
  text << o.rdbuf();
  r.out = text.str();
  fs::remove(in), fs::remove(out);
  return r;
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> Folder() {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(fs::current_path())) {
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream bytes;
    if (e.is_regular_file()) bytes << f.rdbuf();
    files[e.path().string()] = e.is_regular_file() ? bytes.str() : "(folder)";
  }
  return files;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::vector<std::string> kPrograms = {KT_BINARY,    KT_INIT_BINARY, KTREINIT_BINARY, KTCONFIG_BINARY,
                                            KTMAINT_PATH, KTSYSOP_BINARY, KTLEAGUE_BINARY};

void HelpAndBadOptionsChangeNothing() {
  const auto before = Folder();
  for (const std::string& program : kPrograms) {
    SCOPED_TRACE(program);
    // Answers that would wipe or change the game, were the program to run.
    for (const std::string asked : {"--help", "-h"}) {
      const Ran help = RunProgram(program, asked, "Y\nY\ny\n\n");
      EXPECT_EQ(0, help.status) << asked << ": " << help.out;
      EXPECT_TRUE(Has(help.out, "Usage: ")) << asked << ": " << help.out;
      EXPECT_EQ(before, Folder());
    }
    const Ran bad = RunProgram(program, "--frobnicate", "Y\nY\ny\n\n");
    EXPECT_NE(0, bad.status) << bad.out;
    EXPECT_TRUE(Has(bad.out, "--frobnicate")) << bad.out;
    EXPECT_TRUE(Has(bad.out, "Usage: ")) << bad.out;
    EXPECT_EQ(before, Folder());
  }
}

TEST(FirstHourTest, HelpAndUnknownOptionsRunNothingWithOrWithoutAGame) {
  ScopedTempDir dir;
  HelpAndBadOptionsChangeNothing();
  EXPECT_TRUE(Folder().empty());
  testing::MakeGameFolder();
  ASSERT_EQ(0, RunProgram(KTMAINT_PATH, "").status);
  HelpAndBadOptionsChangeNothing();
}

TEST(FirstHourTest, NoProgramLeavesAFileWhereNoGameIs) {
  ScopedTempDir dir;
  const std::string no_game = "No game in " + fs::current_path().string() + ": run KT-INIT there first.";
  const struct {
    std::string program, args, input;
  } runs[] = {
      {KTMAINT_PATH, "", ""},          {KTMAINT_PATH, "--again --web site", ""},
      {KTCONFIG_BINARY, "", "Q\n"},    {KTREINIT_BINARY, "", "y\n"},
      {KTSYSOP_BINARY, "mend --yes", ""}, {KTSYSOP_BINARY, "set 2 fighters 5", ""},
      {KTSYSOP_BINARY, "delete 2 --yes", ""},
  };
  for (const auto& r : runs) {
    const Ran ran = RunProgram(r.program, r.args, r.input);
    EXPECT_NE(0, ran.status) << r.program << " " << r.args;
    EXPECT_TRUE(Has(ran.out, no_game) || Has(ran.out, "run KT-INIT first")) << ran.out;
    EXPECT_TRUE(Folder().empty()) << r.program << " " << r.args;
  }
  EXPECT_EQ(0, RunProgram(KTMAINT_PATH, "--when-due").status);
  EXPECT_EQ(0, RunProgram(KT_INIT_BINARY, "", "N\n").status);
  EXPECT_TRUE(Folder().empty());

  // The door: one plain line, to the local screen as to a caller, and in ERRORS.DOR.
  testing::WriteLocalDropFile("Ann", "Lee");
  const Ran kt = RunProgram(KT_BINARY, "DORINFO1.DEF");
  EXPECT_EQ(1, kt.status);
  EXPECT_EQ(no_game + "\r\n", kt.out);
  std::ifstream log("ERRORS.DOR");
  std::string line;
  std::getline(log, line);
  EXPECT_TRUE(line.ends_with(no_game + "\r")) << line;
  EXPECT_FALSE(fs::exists(kNodeLockFileName));
}

TEST(FirstHourTest, KtInitOverAGameSaysWhatGoesAndKeepsTheOldFiles) {
  ScopedTempDir dir;
  testing::MakeGameFolder();
  ASSERT_EQ(0, RunProgram(KTMAINT_PATH, "").status);
  const auto before = Folder();
  const std::string old_data = dir.Slurp("ktdata.dat");
  const Ran no = RunProgram(KT_INIT_BINARY, "", "N\n");
  EXPECT_EQ(0, no.status);
  EXPECT_TRUE(Has(no.out, "The game in this folder has 0 player(s) and 2 planet(s); they will be lost.")) << no.out;
  EXPECT_EQ(before, Folder());

  const Ran yes = RunProgram(KT_INIT_BINARY, "", "Y\n\n");
  EXPECT_EQ(0, yes.status) << yes.out;
  std::vector<fs::path> backups;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string().starts_with("backup-")) backups.push_back(e.path());
  ASSERT_EQ(1u, backups.size());
  const std::string name = backups[0].filename().string();
  EXPECT_EQ(name.size(), std::string("backup-YYYYMMDD-HHMMSS").size()) << name;
  EXPECT_TRUE(Has(yes.out, "The old game's files were copied into " + fs::current_path().string() + "/" + name + "/"))
      << yes.out;
  EXPECT_EQ(old_data, dir.Slurp(name + "/ktdata.dat"));
  for (const char* f : {"ktname.dat", "ktmesg.dat", "ktrmsg.dat"})
    EXPECT_EQ(before.at(fs::absolute(f).string()), dir.Slurp(name + "/" + f)) << f;
  EXPECT_NE(old_data, dir.Slurp("ktdata.dat"));
}

// DOOR.SYS of 52 lines, as BBS software writes it today: a local call (COM0:).
std::string DoorSys(const std::string& port, const std::string& name, const std::string& password) {
  std::vector<std::string> lines(52, "0");
  lines[0] = port, lines[1] = "38400", lines[2] = "8", lines[3] = "3", lines[9] = name, lines[10] = "Town";
  lines[13] = password, lines[14] = "100", lines[17] = "3600", lines[18] = "45", lines[19] = "NG", lines[20] = "24";
  lines[34] = "Sam Sysop", lines[35] = "Ann";
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

TEST(FirstHourTest, TheDoorReadsDoorSysAndRefusesAnUnknownDropFile) {
  ScopedTempDir dir;
  testing::MakeGameFolder();
  ASSERT_EQ(0, RunProgram(KTMAINT_PATH, "").status);
  // Known by content whatever the name; the password line is never shown.
  dir.Write("node3.drop", DoorSys("COM0:", "Ann Lee", "Sesame42"));
  {
    testing::PtyProcess call({KT_BINARY, "node3.drop"}, dir.path().string());
    ASSERT_TRUE(call.Expect("Sysop Sam Sysop")) << call.Output();
    ASSERT_TRUE(call.Expect("Welcome Ann!")) << call.Output();
    ASSERT_TRUE(call.Expect("Time Left:45")) << call.Output();
    EXPECT_FALSE(Has(call.Output(), "Sesame42"));
  }
  dir.Write("notes.txt", "Dear sysop,\r\nthis is a letter\r\nand no drop file.\r\n");
  const Ran refused = RunProgram(KT_BINARY, "notes.txt");
  EXPECT_EQ(1, refused.status);
  EXPECT_EQ("The drop file notes.txt is none of the three kinds the door reads: DOOR.SYS (COMn: on its first line), "
            "DOOR32.SYS (comm type and handle on its first two lines) or DORINFOn.DEF (COMn on its fourth line).\r\n",
            refused.out);
}

// What the BBS gives that the door cannot use: one plain line that says what
// and where, on the screen and in ERRORS.DOR, and status 1 (never the error
// trap's status 2). A drop file's path is one argument, blanks and all.
TEST(FirstHourTest, TheDoorRefusesWhatItWasGivenWithOneLoggedLine) {
  ScopedTempDir dir;
  testing::MakeGameFolder();
  ASSERT_EQ(0, RunProgram(KTMAINT_PATH, "").status);
  fs::create_directory("node 1");
  const struct {
    std::string file, text, refusal;
  } cases[] = {
      {"node 1/DOOR.SYS", "COM1:\r\n38400\r\n",
       "The drop file node 1/DOOR.SYS (DOOR.SYS) has 2 lines; the door reads its lines 1 to 21."},
      {"node 1/DOOR32.SYS", "2\r\n9\r\n38400\r\nMy BBS\r\n1\r\nAnn Lee\r\nAnn\r\n10\r\n60\r\n1\r\n1\r\n",
       "The drop file node 1/DOOR32.SYS (DOOR32.SYS) names handle 9 on line 2, which kt was not handed open: the BBS "
       "must pass the caller's line to the door (or run kt with --stdio on its standard input and output)."},
      {"node 1/none.def", "", "Drop file not found: node 1/none.def"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (!c.text.empty()) dir.Write(c.file, c.text);
    const Ran kt = RunProgram(KT_BINARY, "'" + c.file + "'");
    EXPECT_EQ(1, kt.status) << kt.out;
    EXPECT_EQ(c.refusal + "\r\n", kt.out);
    const std::optional<std::vector<std::string>> log = ReadTextLines("ERRORS.DOR");
    ASSERT_TRUE(log && !log->empty());
    EXPECT_TRUE(log->back().ends_with(" " + c.refusal)) << log->back();
  }
  // A good drop file under a path with a blank: the call starts (and ends
  // when the keyboard, an empty file here, does).
  testing::WriteLocalDropFile("Ann", "Lee", "node 1/DORINFO1.DEF");
  const Ran call = RunProgram(KT_BINARY, "'node 1/DORINFO1.DEF'");
  EXPECT_TRUE(Has(call.out, "Running on Test BBS")) << call.out;
  EXPECT_EQ(0, call.status) << call.out;
}

}  // namespace
}  // namespace kt
