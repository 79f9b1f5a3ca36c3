// Reads a binary's version resource as Windows does and checks it against the project's version:
// FileVersion and ProductVersion exactly the version text, the fixed file and product versions
// its numbers, ProductName "Linkmend", the given FileDescription, and no company named.
// Usage: version_resource_check FILE DESCRIPTION
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "linkmend_version.h"

namespace {

// Count of failed checks. Expect raises it, and wmain returns 0 only while it is still zero.
int failures = 0;

// Prints the failed check with the text that was read and carries on, so one run lists every
// mismatch rather than stopping at the first.
void Expect(bool ok, const char* what, const std::wstring& got) {
  if (!ok) {
    std::fprintf(stderr, "version resource: %s (got \"%ls\")\n", what, got.c_str());
    ++failures;
  }
}

std::wstring Widen(const char* text) {
  // With no output buffer and length -1, the call returns the character count including the
  // terminator. The string is sized one less, so "1.2.3" gives n = 6 and five characters. A zero
  // result leaves the string empty.
  int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], n);
  return wide;
}

// The value of a string in the U.S. English, Unicode block; absent is reported as not found.
bool QueryString(const std::vector<char>& block, const wchar_t* name, std::wstring* value) {
  // Only this one translation is searched. Strings stored under any other language or code page
  // report every name as not found.
  std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  void* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &text, &length) || text == nullptr) return false;
  // The text is copied up to its first null character, so the returned length goes unused.
  value->assign(static_cast<const wchar_t*>(text));
  return true;
}

}  // namespace

// Returns 2 on bad usage, 1 when the resource cannot be read or any check fails, and 0 when every
// check passes.
int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: version_resource_check FILE DESCRIPTION\n");
    return 2;
  }
  const wchar_t* file = argv[1];
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  if (size == 0) {
    std::fprintf(stderr, "%ls: no version resource (error %lu)\n", file, GetLastError());
    return 1;
  }
  // The size is in bytes, and GetFileVersionInfoW fills exactly that much.
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(file, 0, size, block.data())) {
    std::fprintf(stderr, "%ls: version resource unreadable (error %lu)\n", file, GetLastError());
    return 1;
  }

  const std::wstring version = Widen(LINKMEND_VERSION);
  struct Expected {
    const wchar_t* name;
    std::wstring value;
  } expected[] = {
      {L"FileVersion", version},
      {L"ProductVersion", version},
      {L"ProductName", L"Linkmend"},
      {L"FileDescription", argv[2]},
  };
  for (const Expected& e : expected) {
    std::wstring value;
    bool found = QueryString(block, e.name, &value);
    // Each wchar_t is narrowed to a char, which keeps the text for these ASCII value names.
    std::string what = "wrong or missing " + std::string(e.name, e.name + wcslen(e.name));
    Expect(found && value == e.value, what.c_str(), value);
  }
  // For these names, presence with any value at all counts as a failure.
  for (const wchar_t* absent : {L"CompanyName", L"LegalCopyright", L"LegalTrademarks"}) {
    std::wstring value;
    std::string what = "names a " + std::string(absent, absent + wcslen(absent));
    Expect(!QueryString(block, absent, &value), what.c_str(), value);
  }

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr) {
    Expect(false, "no fixed file information", L"");
  } else {
    // MAKELONG puts its first argument in the low word. Version 1.2.3 gives MS 0x00010002 and LS
    // 0x00030000, with the fourth field expected to be zero.
    const DWORD high = MAKELONG(LINKMEND_VERSION_MINOR, LINKMEND_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, LINKMEND_VERSION_PATCH);
    Expect(fixed->dwFileVersionMS == high && fixed->dwFileVersionLS == low, "fixed file version", L"");
    Expect(fixed->dwProductVersionMS == high && fixed->dwProductVersionLS == low, "fixed product version", L"");
  }
  if (failures == 0) std::printf("%ls: version %s, \"%ls\"\n", file, LINKMEND_VERSION, argv[2]);
  return failures == 0 ? 0 : 1;
}
