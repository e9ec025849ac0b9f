#pragma once
// A new player's first questions answered on a real call: the alias typed at
// the alias prompt (already shown), confirmed, no instructions, up to the
// main prompt.

#include <string>

#include <gtest/gtest.h>

#include "tests/patience.h"
#include "tests/pty_process.h"

namespace kt::testing {

inline void AnswerNewPlayerQuestions(PtyProcess& kt, const std::string& alias) {
  kt.Send(alias + "\r");
  EXPECT_TRUE(kt.Expect("Is this OK (Y/[N])? ", kPatienceMs)) << kt.Output();
  kt.Send("Y\r");
  EXPECT_TRUE(kt.Expect("Do you want instructions (Y/N) [N]? ", kPatienceMs)) << kt.Output();
  kt.Send("N\r");
  EXPECT_TRUE(kt.Expect("Main Command (?=Help)? ", kPatienceMs)) << kt.Output();
}

}  // namespace kt::testing
