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

// The steps both directions share. convert(buffer, capacity) converts the whole source into
// buffer and returns the units written, or with no buffer the units needed. A short source tries
// a stack buffer of kStackChars first. A long source tries one conversion into firstGuess units
// (0: no guess), so a long text is converted once without asking for its size; only when that
// does not fit is the size asked for, and the result gets the units needed plus spare. A
// conversion that fills its buffer entirely or writes nothing counts as failed.
template <class Result, int kStackChars, class Convert>
Result ConvertInSteps(int length, int firstGuess, int spare, Convert convert, bool* ok) {
  using Unit = typename Result::value_type;
  if (length < kShortSource) {
    Unit buffer[kStackChars];
    const int count = convert(buffer, kStackChars);
    if (count >= 1 && count < kStackChars) return Result(buffer, static_cast<std::size_t>(count));
  } else if (firstGuess > 0) {
    Result result(static_cast<std::size_t>(firstGuess), Unit());
    const int count = convert(&result[0], firstGuess);
    if (count >= 1 && count < firstGuess) {
      result.resize(static_cast<std::size_t>(count));
      if (result.capacity() / 2 > result.size()) result.shrink_to_fit();
      return result;
    }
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
  // No code page gives more wide characters than it has bytes.
  const int firstGuess = length < INT_MAX ? length + 1 : 0;
  return ConvertInSteps<std::wstring, kWideStackChars>(
      length, firstGuess, 1,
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
  // Text mostly of ASCII fits a buffer a little larger than itself.
  const int firstGuess = length < INT_MAX / 2 ? length + length / 4 + 16 : 0;
  return ConvertInSteps<std::string, kByteStackChars>(
      length, firstGuess, 8,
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
