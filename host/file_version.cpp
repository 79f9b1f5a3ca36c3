/*
 * Reads a binary's fixed version information and formats it as four dotted numbers, or "unknown"
 * at any step that fails.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

#include "file_version.h"

namespace linkmend_host {

std::string FileVersionText(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return "unknown";
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return "unknown";
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  // The checks refuse a block too short for the fixed information or without its signature.
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO) || info->dwSignature != VS_FFI_SIGNATURE)
    return "unknown";
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}

}  // namespace linkmend_host
