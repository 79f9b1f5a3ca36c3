// The heap this benchmark process holds through operator new, so a benchmark can report the
// peak of one operation: ResetPeak before it, PeakBytes after it.
#pragma once

#include <cstddef>

namespace bench {

std::size_t LiveBytes();
std::size_t PeakBytes();
// Makes the peak the bytes held now.
void ResetPeak();

}  // namespace bench
