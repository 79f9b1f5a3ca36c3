#include "module/progress_rules.h"

#include <cstddef>

#include "linkmend/item_catalogue.h"

namespace QV {

// Hosts read percent and pace and draw their progress from them: these numbers are part of the
// host's contract. They follow from the number of items: the last item's check gives 98 and 113,
// every other item 8 + 16 * id and 8 more, and the pace's numerator is the item count. An item added
// at the end changes the numbers a host sees.

std::int32_t CheckPercent(std::int32_t itemId, bool started) {
  if (itemId == catalogue::kLastItemId) return started ? 98 : 113;
  const std::int32_t startedValue = 8 + 16 * itemId;
  return started ? startedValue : startedValue + 8;
}

std::int32_t RepairStartedPercent(std::size_t queued) {
  if (queued == 1) return 98;
  const std::int64_t divisor = 2 * static_cast<std::int64_t>(queued) - 1;
  return divisor > 0 ? static_cast<std::int32_t>(100 / divisor) : 100;
}

std::int32_t RepairFinishedPercent(std::size_t queued) { return queued == 0 ? 100 : 0; }

std::int32_t RepairPace(std::size_t queued) {
  if (queued == 0) return 100;
  return static_cast<std::int32_t>(static_cast<double>(catalogue::kItemCount) / static_cast<double>(queued) + 0.5);
}

}  // namespace QV
