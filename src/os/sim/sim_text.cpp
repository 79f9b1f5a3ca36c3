#include "os/sim/sim_text.h"

#include <unicode/ucnv.h>

#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <string>

#include "os/sim/sim_kernel.h"

namespace os {
namespace sim {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// The ICU converter that behaves as the Windows code page does, or none for a code page the
// machine does not know. Each thread keeps the converters it opened (conversions reset them).
UConverter* OpenCodePage(std::uint32_t codePage) {
  thread_local std::map<std::uint32_t, Converter> converters;
  auto found = converters.find(codePage);
  if (found != converters.end()) return found->second.get();
  std::string name;
  switch (codePage) {
    case kCodePageUtf8: name = "UTF-8"; break;
    case 20127: name = "US-ASCII"; break;
    case 936: name = "windows-936-2000"; break;
    default: name = "windows-" + std::to_string(codePage); break;
  }
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  if (codePage != kCodePageUtf8) {
    // Windows' own default character, and its best-fit mappings towards the code page.
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    ucnv_setFallback(converter.get(), true);
  }
  return converters.emplace(codePage, std::move(converter)).first->second.get();
}

// Wide text as UTF-16 units: wchar_t is UTF-32 off Windows. Lone surrogates stay as they are.
std::u16string ToUtf16(const wchar_t* text, int length) {
  std::u16string units;
  units.reserve(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    const std::uint32_t c = static_cast<std::uint32_t>(text[i]);
    if (c > 0x10FFFF) {
      units.push_back(u'\xFFFD');
    } else if (c > 0xFFFF) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  return units;
}

std::wstring FromUtf16(const std::u16string& units) {
  std::wstring text;
  text.reserve(units.size());
  if (sizeof(wchar_t) == 2) {
    for (char16_t unit : units) text.push_back(static_cast<wchar_t>(unit));
    return text;
  }
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
      ++i;
    } else {
      text.push_back(static_cast<wchar_t>(unit));
    }
  }
  return text;
}

}  // namespace

int SimText::MultiByteToWideChar(std::uint32_t codePage, const char* bytes, int length, wchar_t* out,
                                 int capacity) {
  if (bytes == nullptr || length == 0 || length < -1 || capacity < 0 || (out == nullptr && capacity != 0)) {
    kernel_.SetLastError(kErrorInvalidParameter);
    return 0;
  }
  UConverter* converter = OpenCodePage(codePage == kCodePageAnsi ? GetACP() : codePage);
  if (converter == nullptr) {
    kernel_.SetLastError(kErrorInvalidParameter);
    return 0;
  }
  if (length == -1) length = static_cast<int>(std::strlen(bytes)) + 1;
  std::u16string units(static_cast<std::size_t>(length) * 2 + 2, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t count = ucnv_toUChars(converter, reinterpret_cast<UChar*>(&units[0]),
                                      static_cast<int32_t>(units.size()), bytes, length, &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
    kernel_.SetLastError(kErrorNoUnicodeTranslation);
    return 0;
  }
  units.resize(static_cast<std::size_t>(count));
  const std::wstring text = FromUtf16(units);
  const int needed = static_cast<int>(text.size());
  if (capacity == 0) {
    kernel_.SetLastError(kErrorSuccess);
    return needed;
  }
  if (needed > capacity) {
    std::wmemcpy(out, text.data(), static_cast<std::size_t>(capacity));
    kernel_.SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  std::wmemcpy(out, text.data(), text.size());
  kernel_.SetLastError(kErrorSuccess);
  return needed;
}

int SimText::WideCharToMultiByte(std::uint32_t codePage, const wchar_t* text, int length, char* out,
                                 int capacity) {
  if (text == nullptr || length == 0 || length < -1 || capacity < 0 || (out == nullptr && capacity != 0)) {
    kernel_.SetLastError(kErrorInvalidParameter);
    return 0;
  }
  UConverter* converter = OpenCodePage(codePage == kCodePageAnsi ? GetACP() : codePage);
  if (converter == nullptr) {
    kernel_.SetLastError(kErrorInvalidParameter);
    return 0;
  }
  if (length == -1) length = static_cast<int>(std::wcslen(text)) + 1;
  const std::u16string units = ToUtf16(text, length);
  std::string bytes(units.size() * 4 + 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t count = ucnv_fromUChars(converter, &bytes[0], static_cast<int32_t>(bytes.size()),
                                        reinterpret_cast<const UChar*>(units.data()),
                                        static_cast<int32_t>(units.size()), &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
    kernel_.SetLastError(kErrorInvalidParameter);
    return 0;
  }
  const int needed = count;
  if (capacity == 0) {
    kernel_.SetLastError(kErrorSuccess);
    return needed;
  }
  if (needed > capacity) {
    std::memcpy(out, bytes.data(), static_cast<std::size_t>(capacity));
    kernel_.SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  std::memcpy(out, bytes.data(), static_cast<std::size_t>(needed));
  kernel_.SetLastError(kErrorSuccess);
  return needed;
}

}  // namespace sim
}  // namespace os
