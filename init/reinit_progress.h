#pragma once
// KTREINIT's texts for the steps of the universe generator: KT-INIT's,
// shown to the caller as well, with the verifying line left out, the
// repair messages as single lines, dots for the records written and no
// port table.

#include "init/reinit_screen.h"
#include "init/universe_progress.h"

namespace kt {

class ReinitProgress : public UniverseProgress {
 public:
  explicit ReinitProgress(ReinitScreen& screen) : screen_(screen) {}
  void Begin(Stage stage) override;
  void Wormhole(int from, int to) override;
  void NoPath(int target) override;
  void Linked(int target, int partner) override;
  void SectorWritten(int sector) override;
  void PortWritten(int port, const std::array<double, 3>& production, const std::string& name) override;

 private:
  ReinitScreen& screen_;
};

// A dot after every this many sector records, and port records.
constexpr int kSectorsPerDot = 50;
constexpr int kPortsPerDot = 15;

}  // namespace kt
