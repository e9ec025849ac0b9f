#pragma once
// The number answers of the combat commands and the stored amounts they
// draw losses from, converted once with their range checked.

#include <optional>
#include <string>

namespace kt {

struct Session;

// The largest amount any combat question takes seriously; more is refused.
constexpr double kLargestAnswer = 1e9;

// The value of a typed answer. Empty (or holding an E), not starting with a
// number, negative, or above kLargestAnswer: nullopt, the question is cancelled.
std::optional<double> AmountAnswer(const std::string& answer);
// Reads one answer (ReadNumberText) and converts it with AmountAnswer.
std::optional<double> ReadAmount(Session& io);

// A stored amount as a whole count for a draw: its whole part, 0 for
// negative values, at most 2^24 (no stored count is larger).
int WholeCount(double stored);

// A stored actor code (a player record, -1 the Xannor, -2 the
// Mercenaries) as a whole number; 0 (nobody) when it is no whole number
// within 2^24 of 0.
int ActorCode(double stored);

}  // namespace kt
