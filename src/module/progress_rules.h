// How percent and pace of a progress record follow from where the pass is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QV {

// Check records: 8 + 16 * itemId when started, 8 more when finished; item 6 gives 98 and 113.
std::int32_t CheckPercent(std::int32_t itemId, bool started);

// Repair records, with queued = faults queued when the record is built (a started record counts
// the fault being repaired; a finished one is built after it left the queue).
std::int32_t RepairStartedPercent(std::size_t queued);
std::int32_t RepairFinishedPercent(std::size_t queued);
std::int32_t RepairPace(std::size_t queued);

}  // namespace QV
