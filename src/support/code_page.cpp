#include "support/code_page.h"

#include <climits>
#include <cstring>
#include <cwchar>

#include "os/machine.h"

namespace QV {
namespace {

// Below this many source units the conversion tries a fixed stack buffer first.
constexpr int kShortSource = 120;
constexpr int kWideStackChars = 127;
constexpr int kByteStackChars = 255;

void SetOk(bool* ok, bool value) {
  if (ok != nullptr) *ok = value;
}

}  // namespace

std::wstring MultiByteToWide(const char* bytes, int length, std::uint32_t codePage, bool* ok) {
  SetOk(ok, true);
  if (bytes == nullptr) return std::wstring();
  if (length == -1) length = static_cast<int>(std::strlen(bytes));
  if (length < 1) return std::wstring();
  os::Text& text = os::CurrentMachine().text();
  if (length < kShortSource) {
    wchar_t buffer[kWideStackChars];
    const int count = text.MultiByteToWideChar(codePage, bytes, length, buffer, kWideStackChars);
    if (count >= 1 && count < kWideStackChars) return std::wstring(buffer, static_cast<std::size_t>(count));
  } else if (length < INT_MAX) {
    // No code page gives more wide characters than it has bytes: one conversion into a buffer of
    // that size, without asking for the size first.
    std::wstring result(static_cast<std::size_t>(length) + 1, L'\0');
    const int count = text.MultiByteToWideChar(codePage, bytes, length, &result[0], length + 1);
    if (count >= 1 && count <= length) {
      result.resize(static_cast<std::size_t>(count));
      if (result.capacity() / 2 > result.size()) result.shrink_to_fit();
      return result;
    }
  }
  const int needed = text.MultiByteToWideChar(codePage, bytes, length, nullptr, 0);
  if (needed <= 0) {
    SetOk(ok, false);
    return std::wstring();
  }
  std::wstring result(static_cast<std::size_t>(needed) + 1, L'\0');
  const int count = text.MultiByteToWideChar(codePage, bytes, length, &result[0], needed + 1);
  if (count < 1 || count > needed) {
    SetOk(ok, false);
    return std::wstring();
  }
  result.resize(static_cast<std::size_t>(count));
  return result;
}

std::string WideToMultiByte(const wchar_t* source, int length, std::uint32_t codePage, bool* ok) {
  SetOk(ok, true);
  if (source == nullptr || length == 0 || source[0] == L'\0') return std::string();
  if (length == -1) length = static_cast<int>(std::wcslen(source));
  if (length < 1) return std::string();
  os::Text& text = os::CurrentMachine().text();
  if (length < kShortSource) {
    char buffer[kByteStackChars];
    const int count = text.WideCharToMultiByte(codePage, source, length, buffer, kByteStackChars);
    if (count >= 1 && count < kByteStackChars) return std::string(buffer, static_cast<std::size_t>(count));
  } else if (length < INT_MAX / 2) {
    // Text mostly of ASCII fits a buffer a little larger than itself: one conversion then, and
    // the size is asked for only when it did not fit.
    const int capacity = length + length / 4 + 16;
    std::string result(static_cast<std::size_t>(capacity), '\0');
    const int count = text.WideCharToMultiByte(codePage, source, length, &result[0], capacity);
    if (count >= 1 && count < capacity) {
      result.resize(static_cast<std::size_t>(count));
      return result;
    }
  }
  const int needed = text.WideCharToMultiByte(codePage, source, length, nullptr, 0);
  if (needed <= 0) {
    SetOk(ok, false);
    return std::string();
  }
  std::string result(static_cast<std::size_t>(needed) + 8, '\0');
  const int count = text.WideCharToMultiByte(codePage, source, length, &result[0], needed + 8);
  if (count < 1 || count > needed + 7) {
    SetOk(ok, false);
    return std::string();
  }
  result.resize(static_cast<std::size_t>(count));
  return result;
}

std::wstring AnsiToWide(const char* text) { return MultiByteToWide(text, -1, os::kCodePageAnsi); }

std::wstring Utf8ToWide(const std::string& text) {
  return MultiByteToWide(text.data(), static_cast<int>(text.size()), os::kCodePageUtf8);
}

std::string WideToAnsi(const std::wstring& text) {
  return WideToMultiByte(text.data(), static_cast<int>(text.size()), os::kCodePageAnsi);
}

std::string WideToUtf8(const std::wstring& text) {
  return WideToMultiByte(text.data(), static_cast<int>(text.size()), os::kCodePageUtf8);
}

}  // namespace QV
