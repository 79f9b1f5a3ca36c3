#include "support/path_util.h"

#include "os/machine.h"
#include "os/unique_handle.h"
#include "support/text_util.h"

namespace QV {
namespace {

void DropEnclosing(std::wstring& path, wchar_t quote) {
  // Needs two characters so that one lone quote is not taken as both ends: a path of just " stays
  // as it is.
  if (path.size() >= 2 && path.front() == quote && path.back() == quote) path = path.substr(1, path.size() - 2);
}

bool IsAbsolute(const std::wstring& path) {
  // Absolute means a UNC start of two backslashes, or any character, a colon and a separator. So
  // "D:" alone is relative, and CombinePath appends it.
  if (path.size() < 2) return false;
  if (path[0] == L'\\' && path[1] == L'\\') return true;
  return path.size() >= 3 && path[1] == L':' && IsPathSeparator(path[2]);
}

bool HasAttributes(std::uint32_t attributes) { return attributes != os::kInvalidFileAttributes; }

// The copy to test when a path written with a trailing separator was not found as it is.
bool WithoutTrailingSeparators(std::wstring& path) {
  // Paths of two characters or fewer are left alone and false is returned, so the caller skips the
  // second test.
  if (path.size() <= 2 || !IsPathSeparator(path.back())) return false;
  TrimTrailingSeparators(path);
  return true;
}

bool CreateOneDirectory(const std::wstring& path) {
  os::Files& files = os::CurrentMachine().files();
  if (files.CreateDirectory(path)) return true;
  std::wstring longPath;
  return ToLongPath(path, &longPath) && files.CreateDirectory(longPath);
}

}  // namespace

void NormalizePath(std::wstring& path, unsigned flags) {
  if ((flags & kNormalizeUnquote) != 0) {
    DropEnclosing(path, L'"');
    DropEnclosing(path, L'\'');
  }
  if ((flags & kNormalizeTrailingSlash) != 0) {
    TrimTrailingSeparators(path);
    // Example: C:\a\// trims to C:\a and becomes C:\a\. An empty path gets no separator.
    if (!path.empty()) path += L'\\';
  }
  if ((flags & kNormalizeNoTrailingSlash) != 0) TrimTrailingSeparators(path);
}

std::wstring CombinePath(const std::wstring& base, const std::wstring& relative) {
  std::wstring tail = relative;
  NormalizePath(tail, kNormalizeUnquote);
  // An absolute tail is returned unchanged, with its separators as written, so D:/x stays D:/x.
  if (IsAbsolute(tail)) return tail;
  std::wstring head = base;
  NormalizePath(head, kNormalizeUnquote | kNormalizeTrailingSlash);
  TrimLeadingSeparators(tail);
  return head + tail;
}

std::wstring GetFileNamePart(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

bool ToLongPath(const std::wstring& path, std::wstring* longPath) {
  const bool letter = !path.empty() && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
  if (path.size() <= 2 || !letter || path[1] != L':') return false;
  *longPath = L"\\\\?\\" + path;
  return true;
}

std::uint32_t GetPathAttributes(const std::wstring& path) {
  os::Files& files = os::CurrentMachine().files();
  const std::uint32_t attributes = files.GetFileAttributes(path);
  std::wstring longPath;
  // The first answer stands when it succeeded or when the path has no long form.
  if (HasAttributes(attributes) || !ToLongPath(path, &longPath)) return attributes;
  return files.GetFileAttributes(longPath);
}

bool PathExists(const std::wstring& path) {
  std::wstring copy = path;
  NormalizePath(copy, kNormalizeUnquote);
  if (HasAttributes(GetPathAttributes(copy))) return true;
  return WithoutTrailingSeparators(copy) && HasAttributes(GetPathAttributes(copy));
}

bool IsFilePath(const std::wstring& path) {
  auto isFile = [](const std::wstring& candidate) {
    const std::uint32_t attributes = GetPathAttributes(candidate);
    return HasAttributes(attributes) && (attributes & os::kFileAttributeDirectory) == 0;
  };
  std::wstring copy = path;
  NormalizePath(copy, kNormalizeUnquote);
  if (isFile(copy)) return true;
  return WithoutTrailingSeparators(copy) && isFile(copy);
}

bool IsDirectoryPath(const std::wstring& path) {
  std::wstring copy = path;
  NormalizePath(copy, kNormalizeUnquote);
  const std::uint32_t attributes = GetPathAttributes(copy);
  return HasAttributes(attributes) && (attributes & os::kFileAttributeDirectory) != 0;
}

std::uint64_t GetPathFileSize(const std::wstring& path) {
  os::Files& files = os::CurrentMachine().files();
  os::FileAttributeData data;
  std::wstring longPath;
  // Asks for the attribute data first, on the path and then on its long form. The input is not
  // unquoted here.
  if (files.GetFileAttributesEx(path, &data) ||
      (ToLongPath(path, &longPath) && files.GetFileAttributesEx(longPath, &data))) {
    return data.size;
  }
  os::FindData found;
  // Fallback: a directory search entry. A directory or an unmatched path gives 0. The find handle
  // closes when search leaves scope.
  os::UniqueFindHandle search(files.FindFirstFile(path, &found));
  if (!search.valid() || (found.attributes & os::kFileAttributeDirectory) != 0) return 0;
  return found.size;
}

bool CreateDirectoryTree(const std::wstring& path) {
  if (path.empty()) return false;
  if (IsDirectoryPath(path)) return true;
  // The whole path is tried once. Each creation result is ignored, and the directory test decides.
  CreateOneDirectory(path);
  if (IsDirectoryPath(path)) return true;
  // Every prefix ending before a separator is created when missing, shortest first, so each parent
  // exists before its child. A prefix that exists as a file is left alone, so the final test
  // fails.
  for (std::size_t at = 0; at < path.size(); ++at) {
    if (!IsPathSeparator(path[at])) continue;
    const std::wstring prefix = path.substr(0, at);
    if (!prefix.empty() && !PathExists(prefix)) CreateOneDirectory(prefix);
  }
  if (!PathExists(path)) CreateOneDirectory(path);
  return IsDirectoryPath(path);
}

}  // namespace QV
