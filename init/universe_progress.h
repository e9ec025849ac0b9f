#pragma once
// What the universe generator reports while it works, in the order it
// happens. KT-INIT prints it on the sysop's console; KTREINIT shows its own
// texts to the caller as well. Every report does nothing by default.

#include <array>
#include <string>

namespace kt {

class UniverseProgress {
 public:
  // The generator's steps, each announced once when it begins.
  enum class Stage {
    kSectors,         // the warp table is emptied
    kWarps,           // sector 1 and its six neighbours
    kWormholes,       // short warps and wormholes are drawn
    kVerifying,       // the connectivity repair
    kShortcuts,       // the one-way shortcuts to sector 1
    kWritingSectors,  // the sector records
    kPorts,           // port placement
    kPortRecords,     // the port records
    kPlanets,         // the free planet records
    kXannor,          // the Xannor headquarters
    kNewspaper,
    kAliasFile,
    kRadioFile,
  };

  virtual ~UniverseProgress() = default;
  virtual void Begin(Stage) {}
  // A two-way wormhole between sector `from` and the lower sector `to`.
  virtual void Wormhole(int /*from*/, int /*to*/) {}
  // The repair is looking at whether `target` reaches sector 1.
  virtual void Verifying(int /*target*/) {}
  // `target` had no way to sector 1 and is now linked with `partner`.
  virtual void NoPath(int /*target*/) {}
  virtual void Linked(int /*target*/, int /*partner*/) {}
  virtual void SectorWritten(int /*sector*/) {}
  // Production of ore, organics and equipment of the port just written.
  virtual void PortWritten(int /*port*/, const std::array<double, 3>& /*production*/, const std::string& /*name*/) {}
  virtual void PortsWritten() {}
};

}  // namespace kt
