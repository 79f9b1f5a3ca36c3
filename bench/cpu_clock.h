// The calling thread's CPU time (user and system), for benchmarks that time their own steps on
// a shared machine: other processes' load does not count against them.
#pragma once

#include <time.h>

namespace bench {

inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace bench
