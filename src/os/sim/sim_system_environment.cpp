// The simulated process's environment variables: names without regard to ASCII case.
#include "os/sim/sim_system.h"

#include "os/sim/sim_fold.h"
#include "os/sim/sim_kernel.h"

namespace os {
namespace sim {

std::uint32_t SimSystem::GetEnvironmentVariable(const std::wstring& name, std::uint32_t capacity,
                                                std::wstring* value) {
  std::lock_guard<std::mutex> hold(lock_);
  // The lookup uses the folded name; the stored pair keeps the name as it was set, along with its
  // value.
  auto it = environment_.find(FoldName(name));
  if (it == environment_.end()) {
    kernel_.SetLastError(kErrorEnvVarNotFound);
    return 0;
  }
  const std::wstring& text = it->second.second;
  // A buffer too small for the text plus its terminator returns the size needed and leaves value
  // untouched. For example, C:\Windows (10 characters) with capacity 10 returns 11, and with
  // capacity 11 returns 10.
  if (text.size() + 1 > capacity) return static_cast<std::uint32_t>(text.size() + 1);
  *value = text;
  kernel_.SetLastError(kErrorSuccess);
  return static_cast<std::uint32_t>(text.size());
}

std::uint32_t SimSystem::ExpandEnvironmentStrings(const std::wstring& text, std::uint32_t capacity,
                                                  std::wstring* expanded) {
  std::lock_guard<std::mutex> hold(lock_);
  std::wstring result;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find(L'%', at);
    const std::size_t close = open == std::wstring::npos ? std::wstring::npos : text.find(L'%', open + 1);
    // When no further pair of "%" signs exists, the rest of the text is copied as it is.
    if (close == std::wstring::npos) {
      result += text.substr(at);
      break;
    }
    result += text.substr(at, open - at);
    auto it = environment_.find(FoldName(text.substr(open + 1, close - open - 1)));
    // An empty name ("%%") never expands. Trace "%X%%TEMP%" with X unset: "%X" is kept, and
    // scanning resumes at the second "%", which yields "%" before the third "%" opens the TEMP
    // reference.
    if (it != environment_.end() && close > open + 1) {
      result += it->second.second;
      at = close + 1;
    } else {
      // An unknown name stays as written; its closing "%" may open the next reference.
      result += text.substr(open, close - open);
      at = close;
    }
  }
  // The return value counts the terminator whether or not the result fitted; expanded is written
  // only when it did.
  const std::uint32_t needed = static_cast<std::uint32_t>(result.size() + 1);
  if (capacity >= needed) *expanded = result;
  kernel_.SetLastError(kErrorSuccess);
  return needed;
}

void SimSystem::SetEnvironmentVariable(const std::wstring& name, const std::optional<std::wstring>& value) {
  std::lock_guard<std::mutex> hold(lock_);
  if (value) {
    // A nullopt value removes the variable, and setting one replaces any spelling of the same
    // name.
    environment_[FoldName(name)] = {name, *value};
  } else {
    environment_.erase(FoldName(name));
  }
}

}  // namespace sim
}  // namespace os
