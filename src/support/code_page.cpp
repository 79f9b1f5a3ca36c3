#include "support/code_page.h"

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

// The steps both directions share. convert(buffer, capacity) converts the whole source into
// buffer and returns the units written, or with no buffer the units needed. A short source tries
// a stack buffer of kStackChars first; otherwise the result gets the units needed plus spare,
// and a conversion that fills the spare room entirely or writes nothing counts as failed.
template <class Result, int kStackChars, class Convert>
Result ConvertInSteps(int length, int spare, Convert convert, bool* ok) {
  using Unit = typename Result::value_type;
  if (length < kShortSource) {
    Unit buffer[kStackChars];
    const int count = convert(buffer, kStackChars);
    if (count >= 1 && count < kStackChars) return Result(buffer, static_cast<std::size_t>(count));
  }
  const int needed = convert(nullptr, 0);
  if (needed <= 0) {
    SetOk(ok, false);
    return Result();
  }
  Result result(static_cast<std::size_t>(needed) + static_cast<std::size_t>(spare), Unit());
  const int count = convert(&result[0], needed + spare);
  if (count < 1 || count > needed + spare - 1) {
    SetOk(ok, false);
    return Result();
  }
  result.resize(static_cast<std::size_t>(count));
  return result;
}

}  // namespace

std::wstring MultiByteToWide(const char* bytes, int length, std::uint32_t codePage, bool* ok) {
  SetOk(ok, true);
  if (bytes == nullptr) return std::wstring();
  if (length == -1) length = static_cast<int>(std::strlen(bytes));
  if (length < 1) return std::wstring();
  os::Text& text = os::CurrentMachine().text();
  return ConvertInSteps<std::wstring, kWideStackChars>(
      length, 1,
      [&](wchar_t* buffer, int capacity) {
        return text.MultiByteToWideChar(codePage, bytes, length, buffer, capacity);
      },
      ok);
}

std::string WideToMultiByte(const wchar_t* source, int length, std::uint32_t codePage, bool* ok) {
  SetOk(ok, true);
  if (source == nullptr || length == 0 || source[0] == L'\0') return std::string();
  if (length == -1) length = static_cast<int>(std::wcslen(source));
  if (length < 1) return std::string();
  os::Text& text = os::CurrentMachine().text();
  return ConvertInSteps<std::string, kByteStackChars>(
      length, 8,
      [&](char* buffer, int capacity) {
        return text.WideCharToMultiByte(codePage, source, length, buffer, capacity);
      },
      ok);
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
