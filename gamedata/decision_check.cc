#include "gamedata/decision_check.h"

#include "gamedata/decision_log.h"

namespace kt {

void DecisionCheck::Check(int n, const RecordVersions& versions) const {
  if (!on_) return;
  auto kept = kept_.find(n);
  if (kept == kept_.end()) return;  // written without reading: nothing was decided from it
  const uint64_t now = versions.Of(n);
  if (now == kept->second) return;
  LogRefusal(n, kept->second, now);
  throw StaleRecordError(n);
}

}  // namespace kt
