#pragma once
// The Binkley-style outbound (BSO) that binkd and most FTN mailers read: a
// node's file-attach list <net><node>.flo (.clo for crash) in the outbound
// of its zone, one path per line, a leading '^' telling the mailer to delete
// the file once sent; <net><node>.bsy is the lock of whoever works on that
// node's files.

#include <functional>
#include <string>
#include <vector>

#include "league/league_config.h"

namespace kt {

struct OutboundFiles {
  std::string Folder;  // the zone's outbound (and the point's .pnt folder)
  std::string Stem;    // eight hex digits
  std::string AttachList(bool crash) const { return Stem + (crash ? ".clo" : ".flo"); }
  std::string Busy() const { return Stem + ".bsy"; }
};

// Where the mailer looks for what goes to `to`: the outbound of `own_zone`
// is `outbound`, another zone's is `outbound`.zzz (three hex digits).
OutboundFiles OutboundFor(const std::string& outbound, int own_zone, const FtnAddress& to);

// Runs `work` holding the .bsy lock of `to`, waiting for a lock held by
// another at most `wait_seconds`; `work` is given the node's files. False
// when it stayed busy. Throws std::system_error.
bool WithNodeLock(const LeagueConfig& config, const FtnAddress& to, double wait_seconds,
                  const std::function<void(const OutboundFiles&)>& work);

// Adds `paths` to the node's attach list, each to be deleted once sent, in
// one write. Not flushed: a line lost with the machine is added again by
// the next send (AttachedPaths), and a packet sent twice is applied once.
void AttachFiles(const LeagueConfig& config, const OutboundFiles& node, const std::vector<std::string>& paths);
// The paths the node's attach lists of every flavour name (the mailer's
// marks before them dropped). Read while holding the node's lock.
std::vector<std::string> AttachedPaths(const OutboundFiles& node);

}  // namespace kt
