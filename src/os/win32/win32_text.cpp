/*
 * Windows implementations of the Text interface. Code-page conversions and the ANSI code page pass
 * straight to the Win32 calls, and letter case is mapped with the invariant locale. Code-page
 * detection goes through MLang's IMultiLanguage2 and IMultiLanguage3 objects, which arrive as
 * opaque ComObject values. The two detection methods copy at most capacity code pages into the
 * caller's vector, and they touch it only when the call reports S_OK or S_FALSE.
 */
#include "os/win32/win32_text.h"

#include "os/win32/windows_api.h"

#include <string>

#include <mlang.h>

namespace os {
namespace win32 {

int Win32Text::MultiByteToWideChar(std::uint32_t codePage, const char* bytes, int length, wchar_t* out,
                                   int capacity) {
  return ::MultiByteToWideChar(codePage, 0, bytes, length, out, capacity);
}

int Win32Text::WideCharToMultiByte(std::uint32_t codePage, const wchar_t* text, int length, char* out,
                                   int capacity) {
  return ::WideCharToMultiByte(codePage, 0, text, length, out, capacity, nullptr, nullptr);
}

std::uint32_t Win32Text::GetACP() { return ::GetACP(); }

void Win32Text::MapLetterCase(LetterCase to, wchar_t* text, std::size_t length) {
  // LCMapStringW takes an int count, so lengths past INT_MAX are refused, and an empty text has
  // nothing to map; in both cases text is left as it is.
  if (length == 0 || length > 0x7FFFFFFFu) return;
  // Case mapping keeps the length; the source and the destination stay apart, as the call asks.
  std::wstring mapped(length, L'\0');
  const DWORD flags = to == LetterCase::kUpper ? LCMAP_UPPERCASE : LCMAP_LOWERCASE;
  const int count = ::LCMapStringW(LOCALE_INVARIANT, flags, text, static_cast<int>(length), &mapped[0],
                                   static_cast<int>(length));
  // The text is overwritten only when every character was mapped; any other count, including 0 on
  // failure, leaves it unchanged.
  if (count == static_cast<int>(length)) mapped.copy(text, length);
}

std::int32_t Win32Text::DetectInputCodepage(ComObject multiLanguage2, std::uint32_t flags,
                                            std::uint32_t preferredCodePage, const char* bytes, int length,
                                            int capacity, std::vector<std::uint32_t>* codePages) {
  if (multiLanguage2 == nullptr || capacity <= 0) return E_INVALIDARG;
  std::vector<DetectEncodingInfo> scores(static_cast<std::size_t>(capacity));
  // size and count are in-out: on entry they hold the byte length and the room in scores, and on
  // return what the call used and how many scores it filled.
  INT size = length;
  INT count = capacity;
  const HRESULT result = static_cast<IMultiLanguage2*>(multiLanguage2)
                             ->DetectInputCodepage(flags, preferredCodePage, const_cast<CHAR*>(bytes), &size,
                                                   scores.data(), &count);
  if (result == S_OK || result == S_FALSE) {
    codePages->clear();
    // count is clamped to capacity too: with capacity 4 and a returned count of 2, the vector ends
    // up holding two code pages, in the order of scores.
    for (INT i = 0; i < count && i < capacity; ++i) codePages->push_back(scores[static_cast<std::size_t>(i)].nCodePage);
  }
  return result;
}

std::int32_t Win32Text::DetectOutboundCodePage(ComObject multiLanguage3, std::uint32_t flags, const wchar_t* text,
                                               int length, int capacity, std::vector<std::uint32_t>* codePages) {
  // A negative length is refused here because it is cast to UINT for the call.
  if (multiLanguage3 == nullptr || capacity <= 0 || length < 0) return E_INVALIDARG;
  std::vector<UINT> found(static_cast<std::size_t>(capacity));
  UINT count = static_cast<UINT>(capacity);
  const HRESULT result = static_cast<IMultiLanguage3*>(multiLanguage3)
                             ->DetectOutboundCodePage(flags, text, static_cast<UINT>(length), nullptr, 0, found.data(),
                                                      &count, nullptr);
  if (result == S_OK || result == S_FALSE) {
    codePages->clear();
    for (UINT i = 0; i < count && i < static_cast<UINT>(capacity); ++i) codePages->push_back(found[i]);
  }
  return result;
}

}  // namespace win32
}  // namespace os
