// A record of calls made to the simulated machine, kept for tests to inspect. It holds the latest
// kKept entries only: a machine kept for a long run (a fuzz campaign makes millions of calls on
// one machine) would otherwise grow without bound.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace os {
namespace sim {

template <typename T, std::size_t Kept = 4096>
class CallLog {
 public:
  static constexpr std::size_t kKept = Kept;

  void push_back(T entry) {
    if (entries_.size() == kKept) entries_.pop_front();
    entries_.push_back(std::move(entry));
  }
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  typename std::deque<T>::const_iterator begin() const { return entries_.begin(); }
  typename std::deque<T>::const_iterator end() const { return entries_.end(); }

  // The entries kept, oldest first.
  operator std::vector<T>() const { return std::vector<T>(entries_.begin(), entries_.end()); }

 private:
  std::deque<T> entries_;
};

}  // namespace sim
}  // namespace os
