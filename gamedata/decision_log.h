#pragma once
// A record of the decisions' outcomes for a load test: when KT_DECISION_LOG
// names a file, each program appends to it a line per record it wrote for
// real ("write RECORD VERSION PID") and per refusal ("refuse RECORD
// KEPT-VERSION FOUND-VERSION PID"), so that the test can show every refusal
// with its record and the real write behind it. Nothing otherwise.

#include <cstdint>
#include <vector>

namespace kt {

void LogRealWrites(const std::vector<int>& records, const std::vector<uint64_t>& versions);
void LogRefusal(int record, uint64_t kept, uint64_t found);

}  // namespace kt
