#include "game/combat/answers.h"

#include <cctype>
#include <cmath>

#include "gamedata/typed_number.h"
#include "door/input.h"

namespace kt {

std::optional<double> AmountAnswer(const std::string& answer) {
  size_t i = answer.find_first_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  if (answer[i] == '+' || answer[i] == '-') ++i;
  if (i < answer.size() && answer[i] == '.') ++i;
  if (i >= answer.size() || !std::isdigit(static_cast<unsigned char>(answer[i]))) return std::nullopt;
  const double value = NumericValue(answer);
  if (!std::isfinite(value) || value < 0 || value > kLargestAnswer) return std::nullopt;
  return value;
}

std::optional<double> ReadAmount(Session& io) { return AmountAnswer(ReadNumberText(io)); }

int WholeCount(double stored) {
  constexpr double kLargest = 16777216;
  if (!(stored > 0)) return 0;
  if (stored > kLargest) return static_cast<int>(kLargest);
  return static_cast<int>(std::floor(stored));
}

int ActorCode(double stored) {
  constexpr double kLargest = 16777216;
  if (!(std::fabs(stored) <= kLargest) || stored != std::floor(stored)) return 0;
  return static_cast<int>(stored);
}

}  // namespace kt
