#include "module/progress_rules.h"

#include <cstddef>

namespace QV {

std::int32_t CheckPercent(std::int32_t itemId, bool started) {
  if (itemId == 6) return started ? 98 : 113;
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
  return static_cast<std::int32_t>(7.0 / static_cast<double>(queued) + 0.5);
}

}  // namespace QV
