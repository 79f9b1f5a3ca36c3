// Operating system independent code only: PathAppendW's joining and canonicalisation.
#include "os/shell.h"

#include <vector>

namespace os {
namespace {

// MAX_PATH counts the terminating null, so a result may hold at most 259 UTF-16 units.
constexpr std::size_t kMaxPath = 260;

// Any second character ':' counts as a drive, so "C:" and "C:x" both qualify, and such a part
// replaces the whole path in AppendPath.
bool HasDrive(const std::wstring& path) { return path.size() >= 2 && path[1] == L':'; }
bool IsUnc(const std::wstring& path) { return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\'; }

// Counts the UTF-16 units a Windows string would take: a wchar_t above 0xFFFF (possible where
// wchar_t is 32 bits) needs a surrogate pair, so it counts as 2.
std::size_t Utf16Units(const std::wstring& text) {
  std::size_t units = 0;
  for (wchar_t c : text) {
    const std::uint32_t code = static_cast<std::uint32_t>(c);
    units += code > 0xFFFFu ? 2 : 1;
  }
  return units;
}

// Resolves "." and ".." segments; ".." never climbs above the root.
std::wstring Canonicalize(const std::wstring& path) {
  // The root is kept verbatim and never popped; start marks where segments begin, e.g. "C:\a" has
  // root "C:\" and start 3.
  std::wstring root;
  std::size_t start = 0;
  if (IsUnc(path)) {
    root = L"\\\\";
    start = 2;
  } else if (HasDrive(path)) {
    root = path.substr(0, 2);
    start = 2;
    if (path.size() > 2 && path[2] == L'\\') {
      root += L'\\';
      start = 3;
    }
  } else if (!path.empty() && path[0] == L'\\') {
    root = L"\\";
    start = 1;
  }
  std::vector<std::wstring> segments;
  std::wstring current;
  // The loop runs one step past the end so the last segment, which has no backslash after it, is
  // flushed too; empty segments from doubled backslashes are dropped.
  for (std::size_t i = start; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != L'\\') {
      current.push_back(path[i]);
      continue;
    }
    if (current == L"..") {
      if (!segments.empty()) segments.pop_back();
    } else if (current != L"." && !current.empty()) {
      segments.push_back(current);
    }
    current.clear();
  }
  std::wstring result = root;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) result += L'\\';
    result += segments[i];
  }
  // A trailing backslash survives only after a segment: "C:\windows\dir\" keeps it, while "C:\"
  // gets no second one.
  if (path.size() > start && path.back() == L'\\' && !segments.empty()) result += L'\\';
  return result;
}

}  // namespace

bool AppendPath(std::wstring* path, const std::wstring& more) {
  std::wstring joined;
  if (HasDrive(more) || IsUnc(more)) {
    joined = more;
  } else {
    // Leading backslashes of a relative part are dropped: it is appended, never rooted.
    const std::size_t first = more.find_first_not_of(L'\\');
    const std::wstring tail = first == std::wstring::npos ? std::wstring() : more.substr(first);
    joined = *path;
    // Exactly one separator is added, and none when the path already ends in one or nothing
    // follows, so "C:\windows" plus "" stays "C:\windows".
    if (!joined.empty() && joined.back() != L'\\' && !tail.empty()) joined += L'\\';
    joined += tail;
  }
  std::wstring result = Canonicalize(joined);
  // The limit is checked after canonicalisation, so ".." segments can bring a long join back under
  // it; on failure *path is left as it was.
  if (Utf16Units(result) >= kMaxPath) return false;
  *path = result;
  return true;
}

}  // namespace os
