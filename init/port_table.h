#pragma once
// The 300 ports of every new universe, in port-number order: the name and the
// class (1 sells equipment, 2 organics, 3 ore).

#include <array>

namespace kt {

struct PortEntry {
  const char* Name;
  int Class;
};

constexpr int kPortTableSize = 300;

// Entry p - 1 is port p; port 1, Earth, is always in sector 1.
extern const std::array<PortEntry, kPortTableSize> kPortTable;

}  // namespace kt
