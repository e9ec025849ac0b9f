/*
 * Implements the universe generator's progress callbacks for KT-INIT by writing to a borrowed
 * PlainConsole. The console must outlive the object, and its column count is shared with the other
 * code printing through it.
 */
#pragma once
// KT-INIT's console texts for the steps of the universe generator.

#include "init/console.h"
#include "init/universe_progress.h"

namespace kt {

class InitProgress : public UniverseProgress {
 public:
  explicit InitProgress(PlainConsole& console) : console_(console) {}
  void Begin(Stage stage) override;
  void Wormhole(int from, int to) override;
  void Verifying(int target) override;
  void NoPath(int target) override;
  void Linked(int target, int partner) override;
  void PortWritten(int port, const std::array<double, 3>& production, const std::string& name) override;
  void PortsWritten() override;

 private:
  PlainConsole& console_;
};

}  // namespace kt
