/*
 * Checks that bytes of the PC character set become UTF-8 while plain text and escape sequences
 * pass through unchanged, and that a descriptor is treated as wanting UTF-8 only when it is a
 * terminal.
 */
#include "door/cp437.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace kt {
namespace {

TEST(Cp437, FramesAndLettersBecomeUtf8) {
  EXPECT_EQ("\u2554\u2550\u2557 ok \u00e9\u00a0\u25a0", Cp437ToUtf8("\xC9\xCD\xBB ok \x82\xFF\xFE"));
  EXPECT_EQ("plain\r\n\x1b[0m", Cp437ToUtf8("plain\r\n\x1b[0m"));
}

TEST(Cp437, OnlyTerminalsAreTranslated) {
  int fds[2];
  ASSERT_EQ(0, ::pipe(fds));
  EXPECT_FALSE(ScreenWantsUtf8(fds[1]));
  ::close(fds[0]);
  ::close(fds[1]);
  // A pty slave is a terminal, so the answer then follows LC_ALL, which overrides the other locale
  // variables.
  int master, slave;
  ASSERT_EQ(0, ::openpty(&master, &slave, nullptr, nullptr, nullptr));
  ::setenv("LC_ALL", "en_US.UTF-8", 1);
  EXPECT_TRUE(ScreenWantsUtf8(slave));
  ::setenv("LC_ALL", "de_DE.ISO-8859-1", 1);
  EXPECT_FALSE(ScreenWantsUtf8(slave));
  ::unsetenv("LC_ALL");
  ::close(master);
  ::close(slave);
}

}  // namespace
}  // namespace kt
