/*
 * Carries out the simulated kernel's text conversions with ICU. Each conversion checks its
 * arguments as Windows does, takes a per-thread cached converter for the resolved code page,
 * converts through a UTF-16 buffer, and hands the result over the way Windows fills a caller's
 * buffer. Input code page detection asks ICU's charset detector, keeps its latest answers per byte
 * string and logs every call; a test can set fixed answers instead. Outbound detection tries a
 * fixed list of code pages by exact conversion, and case mapping uses ICU's simple mapping per
 * UTF-16 unit.
 */
#include "os/sim/sim_text.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/uchar.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "os/sim/sim_kernel.h"
#include "os/sim/sim_system.h"

namespace os {
namespace sim {
namespace {

// Lets unique_ptr close each cached ICU converter when its thread's cache is destroyed.
struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's name of the converter that stands for a Windows code page.
std::string IcuName(std::uint32_t codePage) {
  // Code pages not listed become "windows-N", for example 1252 gives "windows-1252". ICU fails to
  // open names it does not know, so OpenCodePage returns null for them.
  switch (codePage) {
    case kCodePageUtf8: return "UTF-8";
    case 65000: return "UTF-7";
    case 20127: return "US-ASCII";
    case 936: return "windows-936-2000";
    case 54936: return "GB18030";
    default: return "windows-" + std::to_string(codePage);
  }
}

// How a converter maps characters the code page lacks: as the system's conversions do (Windows'
// default character and best-fit mappings), or not at all (the conversion stops there).
enum class Mapping { kBestFit, kExact };

// The ICU converter that behaves as the Windows code page does, or none for a code page the
// machine does not know. Each thread keeps the converters it opened (conversions reset them).
UConverter* OpenCodePage(std::uint32_t codePage, Mapping mapping = Mapping::kBestFit) {
  // The key includes the mapping, so exact and best-fit converters of one code page stay apart.
  // Converters hold conversion state, so each thread keeps its own and no lock is needed.
  thread_local std::map<std::pair<std::uint32_t, Mapping>, Converter> converters;
  auto found = converters.find({codePage, mapping});
  if (found != converters.end()) return found->second.get();
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(IcuName(codePage).c_str(), &status));
  // A failed open is not cached, so every later call tries again.
  if (U_FAILURE(status)) return nullptr;
  if (mapping == Mapping::kExact) {
    // Exact converters stop at the first character the code page lacks and use no fallbacks, so
    // HoldsText sees a failure instead of a substitute.
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFallback(converter.get(), false);
    if (U_FAILURE(status)) return nullptr;
  } else if (codePage != kCodePageUtf8) {
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    ucnv_setFallback(converter.get(), true);
  }
  return converters.emplace(std::make_pair(codePage, mapping), std::move(converter)).first->second.get();
}

// Wide text as UTF-16 units: wchar_t is UTF-32 off Windows. Lone surrogates stay as they are.
std::u16string ToUtf16(const wchar_t* text, int length) {
  // The first pass counts units so that the string is allocated once. Example: U+1F600 becomes
  // D83D DE00 (0xF600 >> 10 = 0x3D, 0xF600 & 0x3FF = 0x200). A value above 0x10FFFF becomes one
  // U+FFFD.
  std::size_t size = 0;
  for (int i = 0; i < length; ++i) {
    const std::uint32_t c = static_cast<std::uint32_t>(text[i]);
    size += c > 0xFFFF && c <= 0x10FFFF ? 2 : 1;
  }
  std::u16string units(size, u'\0');
  char16_t* out = &units[0];
  for (int i = 0; i < length; ++i) {
    const std::uint32_t c = static_cast<std::uint32_t>(text[i]);
    if (c > 0x10FFFF) {
      *out++ = u'\xFFFD';
    } else if (c > 0xFFFF) {
      *out++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(c);
    }
  }
  return units;
}

std::wstring FromUtf16(const std::u16string& units) {
  const char16_t* in = units.data();
  const std::size_t count = units.size();
  // Pairs are only joined when wchar_t is wider than 2 bytes. With a 16-bit wchar_t the units are
  // already the result, and a lone surrogate is copied as it is.
  auto pairAt = [in, count](std::size_t i) {
    return sizeof(wchar_t) != 2 && in[i] >= 0xD800 && in[i] < 0xDC00 && i + 1 < count && in[i + 1] >= 0xDC00 &&
           in[i + 1] < 0xE000;
  };
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i, ++size) {
    if (pairAt(i)) ++i;
  }
  std::wstring text(size, L'\0');
  wchar_t* out = &text[0];
  for (std::size_t i = 0; i < count; ++i) {
    if (pairAt(i)) {
      *out++ = static_cast<wchar_t>(0x10000 + ((in[i] - 0xD800) << 10) + (in[i + 1] - 0xDC00));
      ++i;
    } else {
      *out++ = static_cast<wchar_t>(in[i]);
    }
  }
  return text;
}

// Hands a converted result over as both conversions do: its size when capacity is 0, else the
// result when it fits, else as much as fits with ERROR_INSUFFICIENT_BUFFER and 0.
template <class Char>
int Deliver(SimKernel& kernel, const std::basic_string<Char>& result, Char* out, int capacity) {
  // Example: with a 5-unit result, capacity 3 copies 3 units and returns 0, and capacity 5 returns
  // 5. A negative capacity never gets here because ConverterForCall rejects it.
  const int needed = static_cast<int>(result.size());
  if (capacity == 0) {
    kernel.SetLastError(kErrorSuccess);
    return needed;
  }
  if (needed > capacity) {
    std::copy_n(result.data(), capacity, out);
    kernel.SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  std::copy_n(result.data(), needed, out);
  kernel.SetLastError(kErrorSuccess);
  return needed;
}

}  // namespace

UConverter* SimText::ConverterForCall(std::uint32_t codePage, bool hasInput, int length, int capacity, bool hasOut) {
  UConverter* converter = nullptr;
  // The input must be non-null, the length nonzero and at least -1, and the capacity non-negative;
  // out may be null only when the caller asks just for the size.
  if (hasInput && length != 0 && length >= -1 && capacity >= 0 && (hasOut || capacity == 0)) {
    // Resolving 0 through GetACP makes the refusal check and the converter follow the ANSI code
    // page a test set.
    const std::uint32_t actual = codePage == kCodePageAnsi ? GetACP() : codePage;
    {
      std::lock_guard<std::mutex> hold(lock_);
      // This returns early so that the refusal's own error is not replaced by
      // ERROR_INVALID_PARAMETER below.
      if (refusedCodePage_ && *refusedCodePage_ == actual) {
        kernel_.SetLastError(kErrorNoUnicodeTranslation);
        return nullptr;
      }
    }
    converter = OpenCodePage(actual);
  }
  // This covers both failed argument checks and a code page that ICU cannot open.
  if (converter == nullptr) kernel_.SetLastError(kErrorInvalidParameter);
  return converter;
}

void SimText::SetRefusedCodePage(std::optional<std::uint32_t> codePage) {
  std::lock_guard<std::mutex> hold(lock_);
  refusedCodePage_ = codePage;
}

int SimText::MultiByteToWideChar(std::uint32_t codePage, const char* bytes, int length, wchar_t* out,
                                 int capacity) {
  UConverter* converter = ConverterForCall(codePage, bytes != nullptr, length, capacity, out != nullptr);
  if (converter == nullptr) return 0;
  // With -1 the terminator is converted too, so the count returned includes it, as Windows counts
  // it.
  if (length == -1) length = static_cast<int>(std::strlen(bytes)) + 1;
  // Most code pages give at most one unit per byte; ICU tells the size when that is too small.
  std::u16string units(static_cast<std::size_t>(length) + 2, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t count = ucnv_toUChars(converter, reinterpret_cast<UChar*>(&units[0]), static_cast<int32_t>(units.size()),
                                bytes, length, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    units.assign(static_cast<std::size_t>(count) + 2, u'\0');
    status = U_ZERO_ERROR;
    count = ucnv_toUChars(converter, reinterpret_cast<UChar*>(&units[0]), static_cast<int32_t>(units.size()), bytes,
                          length, &status);
  }
  // Warnings pass; only a real failure gives ERROR_NO_UNICODE_TRANSLATION.
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
    kernel_.SetLastError(kErrorNoUnicodeTranslation);
    return 0;
  }
  units.resize(static_cast<std::size_t>(count));
  // count is in UTF-16 units. FromUtf16 joins pairs when wchar_t is 32-bit, so the returned count
  // is in wchar_t and can be smaller.
  return Deliver(kernel_, FromUtf16(units), out, capacity);
}

int SimText::WideCharToMultiByte(std::uint32_t codePage, const wchar_t* text, int length, char* out,
                                 int capacity) {
  UConverter* converter = ConverterForCall(codePage, text != nullptr, length, capacity, out != nullptr);
  if (converter == nullptr) return 0;
  // As in the other direction, -1 includes the terminator in the conversion and in the count.
  if (length == -1) length = static_cast<int>(std::wcslen(text)) + 1;
  const std::u16string units = ToUtf16(text, length);
  // Room for text mostly of ASCII; ICU tells the size when that is too small.
  std::string bytes(units.size() + units.size() / 2 + 4, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t count = ucnv_fromUChars(converter, &bytes[0], static_cast<int32_t>(bytes.size()),
                                  reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()),
                                  &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    bytes.assign(static_cast<std::size_t>(count) + 4, '\0');
    status = U_ZERO_ERROR;
    count = ucnv_fromUChars(converter, &bytes[0], static_cast<int32_t>(bytes.size()),
                            reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), &status);
  }
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
    // A failure in this direction reports ERROR_INVALID_PARAMETER, not
    // ERROR_NO_UNICODE_TRANSLATION.
    kernel_.SetLastError(kErrorInvalidParameter);
    return 0;
  }
  bytes.resize(static_cast<std::size_t>(count));
  return Deliver(kernel_, bytes, out, capacity);
}

namespace {

constexpr std::int32_t kEInvalidArg = static_cast<std::int32_t>(0x80070057u);

// The Windows code page of a charset ICU's detector names; 0 for one without a match.
std::uint32_t CodePageOfCharset(const std::string& name) {
  // Several ICU names share one code page (ISO-8859-1 and windows-1252 both give 1252), so callers
  // must drop repeats. Names are matched exactly, with case.
  static const struct {
    const char* name;
    std::uint32_t codePage;
  } kCharsets[] = {
      {"UTF-8", 65001},        {"UTF-16LE", 1200},      {"UTF-16BE", 1201},     {"ISO-8859-1", 1252},
      {"windows-1252", 1252},  {"ISO-8859-2", 1250},    {"windows-1250", 1250}, {"ISO-8859-5", 1251},
      {"windows-1251", 1251},  {"KOI8-R", 20866},       {"ISO-8859-7", 1253},   {"ISO-8859-8", 1255},
      {"ISO-8859-8-I", 1255},  {"ISO-8859-9", 1254},    {"ISO-8859-6", 1256},   {"windows-1256", 1256},
      {"Shift_JIS", 932},      {"EUC-JP", 51932},       {"GB18030", 936},       {"Big5", 950},
      {"EUC-KR", 949},
  };
  for (const auto& charset : kCharsets) {
    if (name == charset.name) return charset.codePage;
  }
  return 0;
}

struct DetectorCloser {
  void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

// The code pages ICU's detector finds for bytes, most confident first, without repeats. Each
// thread keeps the detector it opened (setting a text starts a new detection).
std::vector<std::uint32_t> IcuCandidates(const char* bytes, int length) {
  std::vector<std::uint32_t> codePages;
  UErrorCode status = U_ZERO_ERROR;
  // The detector is opened lazily for each thread. A failed open is reset, so the next call tries
  // again, and this call gives an empty list.
  thread_local std::unique_ptr<UCharsetDetector, DetectorCloser> detector;
  if (!detector) {
    detector.reset(ucsdet_open(&status));
    if (U_FAILURE(status)) {
      detector.reset();
      return codePages;
    }
  }
  ucsdet_setText(detector.get(), bytes, length, &status);
  int32_t found = 0;
  // The matches belong to the detector and last only until its next text is set, so each name is
  // turned into a code page within this loop.
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &found, &status);
  if (U_FAILURE(status)) return codePages;
  for (int32_t i = 0; i < found; ++i) {
    UErrorCode nameStatus = U_ZERO_ERROR;
    const char* name = ucsdet_getName(matches[i], &nameStatus);
    if (U_FAILURE(nameStatus) || name == nullptr) continue;
    const std::uint32_t codePage = CodePageOfCharset(name);
    // Charsets missing from the table are skipped. A repeat keeps its first, more confident,
    // position.
    if (codePage != 0 && std::find(codePages.begin(), codePages.end(), codePage) == codePages.end()) {
      codePages.push_back(codePage);
    }
  }
  return codePages;
}

// Whether the code page holds every character of units, without substitutes or best fits.
bool HoldsText(std::uint32_t codePage, const std::u16string& units) {
  // UTF-16 (1200, 1201) and UTF-8 hold any text, so they are not tested.
  if (codePage == 1200 || codePage == 1201 || codePage == kCodePageUtf8) return true;
  UConverter* converter = OpenCodePage(codePage, Mapping::kExact);
  if (converter == nullptr) return false;
  UErrorCode status = U_ZERO_ERROR;
  // Four bytes per unit leave room for any encoding, so only a character the code page lacks can
  // make the conversion fail, never the buffer size.
  std::string bytes(units.size() * 4 + 4, '\0');
  ucnv_fromUChars(converter, &bytes[0], static_cast<int32_t>(bytes.size()),
                  reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), &status);
  return U_SUCCESS(status);
}

}  // namespace

std::int32_t SimText::DetectInputCodepage(ComObject multiLanguage2, std::uint32_t /*flags*/,
                                          std::uint32_t preferredCodePage, const char* bytes, int length,
                                          int capacity, std::vector<std::uint32_t>* codePages) {
  // Unlike outbound detection, an empty input is rejected here.
  if (!system_.IsLiveInterface(multiLanguage2, kIidIMultiLanguage2) || bytes == nullptr || length <= 0 ||
      capacity <= 0 || codePages == nullptr) {
    return kEInvalidArg;
  }
  std::string input(bytes, static_cast<std::size_t>(length));
  std::optional<std::vector<std::uint32_t>> found;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Every valid call is logged before it is answered, even when fixed answers are set.
    inputDetections_.push_back({input, preferredCodePage, capacity});
    // Fixed answers take precedence over both the cache and ICU.
    found = inputCodePages_;
    if (!found) {
      auto same = std::find_if(detected_.begin(), detected_.end(),
                               [&input](const Detected& entry) { return entry.bytes == input; });
      if (same != detected_.end()) {
        found = same->codePages;
        // Moves the hit to the front so that the oldest entry is dropped first. Example: with A,
        // B, C, D cached, a hit on C gives C, A, B, D.
        std::rotate(detected_.begin(), same, same + 1);
      }
    }
  }
  if (!found) {
    // ICU runs without lock_ because it is the costliest step. Two threads detecting the same new
    // bytes can both detect and both insert an entry.
    found = IcuCandidates(bytes, length);
    std::lock_guard<std::mutex> hold(lock_);
    if (detected_.size() == kRememberedDetections) detected_.pop_back();
    detected_.insert(detected_.begin(), Detected{std::move(input), *found});
  }
  // An empty answer, whether fixed or from ICU, fails the call with E_FAIL.
  if (found->empty()) return kEFail;
  auto preferred = std::find(found->begin(), found->end(), preferredCodePage);
  // 0 means no preference. Example: with 1252, 1250, 1251 found and 1251 preferred, the result is
  // 1251, 1252, 1250.
  if (preferredCodePage != 0 && preferred != found->end()) std::rotate(found->begin(), preferred, preferred + 1);
  // The list is cut after the reordering, so the preferred code page survives it. Example:
  // capacity 1 keeps only 1251.
  if (found->size() > static_cast<std::size_t>(capacity)) found->resize(static_cast<std::size_t>(capacity));
  *codePages = std::move(*found);
  return kSOk;
}

std::int32_t SimText::DetectOutboundCodePage(ComObject multiLanguage3, std::uint32_t /*flags*/, const wchar_t* text,
                                             int length, int capacity, std::vector<std::uint32_t>* codePages) {
  if (!system_.IsLiveInterface(multiLanguage3, kIidIMultiLanguage3) || text == nullptr || length < 0 ||
      capacity <= 0 || codePages == nullptr) {
    return kEInvalidArg;
  }
  const std::u16string units = ToUtf16(text, length);
  // The ANSI code page is tried first, and a repeat of it later in the list is skipped. Example:
  // with ANSI 1252, ASCII text and capacity 3, the result is 1252, 1250, 1251.
  const std::uint32_t candidates[] = {GetACP(), 1252, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 874,
                                      932,      936,  949,  950,  65001, 1200};
  std::vector<std::uint32_t> found;
  for (std::uint32_t codePage : candidates) {
    if (found.size() >= static_cast<std::size_t>(capacity)) break;
    if (std::find(found.begin(), found.end(), codePage) != found.end()) continue;
    if (HoldsText(codePage, units)) found.push_back(codePage);
  }
  *codePages = found;
  return kSOk;
}

void SimText::SetInputCodePages(const std::optional<std::vector<std::uint32_t>>& codePages) {
  std::lock_guard<std::mutex> hold(lock_);
  inputCodePages_ = codePages;
}

std::vector<SimText::InputDetection> SimText::InputDetections() {
  std::lock_guard<std::mutex> hold(lock_);
  return inputDetections_;
}

void SimText::MapLetterCase(LetterCase to, wchar_t* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<UChar32>(text[i]);
    // The system's table maps UTF-16 units: characters beyond them keep their case.
    if (c < 0 || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
    text[i] = static_cast<wchar_t>(to == LetterCase::kUpper ? u_toupper(c) : u_tolower(c));
  }
}

}  // namespace sim
}  // namespace os
