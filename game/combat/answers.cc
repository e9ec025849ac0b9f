/*
 * Turns typed combat answers and stored record amounts into range-checked numbers, refusing or
 * clamping values that are not finite, negative or too large before they become ints.
 */
#include "game/combat/answers.h"

#include <cmath>

#include "gamedata/typed_number.h"
#include "door/input.h"
#include "gamedata/whole_number.h"

namespace kt {

std::optional<double> AmountAnswer(const std::string& answer) {
  const std::optional<double> value = NumberAnswer(answer);
  if (!value || !std::isfinite(*value) || *value < 0 || *value > kLargestAnswer) return std::nullopt;
  return value;
}

std::optional<double> ReadAmount(Session& io) { return AmountAnswer(ReadNumberText(io)); }

int WholeCount(double stored) {
  constexpr double kLargest = 16777216;
  // The negated test also sends NaN to 0.
  if (!(stored > 0)) return 0;
  if (stored > kLargest) return static_cast<int>(kLargest);
  return ClampedInt(stored, Rounding::kDown);
}

int ActorCode(double stored) {
  constexpr double kLargest = 16777216;
  // NaN fails the range test and gives 0, as does 2.5; -2 gives -2.
  if (!(std::fabs(stored) <= kLargest) || stored != std::floor(stored)) return 0;
  return static_cast<int>(stored);
}

}  // namespace kt
