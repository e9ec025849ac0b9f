/*
 * Keeps each source draw, rounded to float, within [0, 1) for the generators.
 */
#include "init/single_random.h"

#include <cmath>

namespace kt {

float SingleRandom::Draw() {
  float draw = static_cast<float>(source_.Next());
  if (!(draw < 1.0f)) draw = std::nextafter(1.0f, 0.0f);
  if (draw < 0.0f) draw = 0.0f;
  return draw;
}

}  // namespace kt
