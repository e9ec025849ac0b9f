/*
 * Hands a game folder to the door's user before a root-run test, and afterwards checks that every
 * entry still has that owner and group and that ktdata.dat kept its mode. Giving must come before
 * the program runs, and checking after it.
 */
#include "tests/game_owner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kt::testing {

namespace {
constexpr uid_t kDoorsUser = 65534;
constexpr gid_t kDoorsGroup = 65534;
constexpr mode_t kDataMode = 0640;
}  // namespace

void GiveGameToTheDoorsUser(const std::filesystem::path& folder) {
  ASSERT_EQ(0, ::chmod((folder / "ktdata.dat").c_str(), kDataMode));
  for (const auto& e : std::filesystem::directory_iterator(folder))
    ASSERT_EQ(0, ::lchown(e.path().c_str(), kDoorsUser, kDoorsGroup));
  ASSERT_EQ(0, ::chown(folder.c_str(), kDoorsUser, kDoorsGroup));
}

void ExpectGameStillTheDoorsUsers(const std::filesystem::path& folder) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat st;
    ASSERT_EQ(0, ::lstat(e.path().c_str(), &st));
    EXPECT_EQ(kDoorsUser, st.st_uid) << e.path();
    EXPECT_EQ(kDoorsGroup, st.st_gid) << e.path();
  }
  struct stat data;
  ASSERT_EQ(0, ::stat((folder / "ktdata.dat").c_str(), &data));
  // Masking with 07777 drops the file-type bits of st_mode.
  EXPECT_EQ(kDataMode, data.st_mode & 07777);
}

}  // namespace kt::testing
