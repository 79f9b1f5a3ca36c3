// Path operations shared by every part that handles files. A separator is "\" or "/"; results use
// "\".
#pragma once

#include <cstdint>
#include <string>

namespace QV {

enum NormalizeFlags : unsigned {
  kNormalizeUnquote = 4,         // drop enclosing double quotes, then enclosing single quotes
  kNormalizeTrailingSlash = 16,  // end a non-empty path in exactly one "\"
  kNormalizeNoTrailingSlash = 32,
};

void NormalizePath(std::wstring& path, unsigned flags);
std::wstring CombinePath(const std::wstring& base, const std::wstring& relative);
// The part after the last separator (empty when the path ends in one).
std::wstring GetFileNamePart(const std::wstring& path);

// GetFileAttributesW, retried once on the long form; all bits set when it fails.
std::uint32_t GetPathAttributes(const std::wstring& path);
// "\\?\" + path for a drive-letter path of more than 2 characters.
bool ToLongPath(const std::wstring& path, std::wstring* longPath);
bool PathExists(const std::wstring& path);
bool IsFilePath(const std::wstring& path);
bool IsDirectoryPath(const std::wstring& path);
std::uint64_t GetPathFileSize(const std::wstring& path);
// Creates the directory and every missing parent; true when it exists afterwards.
bool CreateDirectoryTree(const std::wstring& path);

}  // namespace QV
