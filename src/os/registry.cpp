// Operating system independent code only: the byte forms of registry strings and numbers.
#include "os/registry.h"

namespace os {
namespace {

// Appends one UTF-16 unit as two bytes, low byte first; bits above 16 are dropped.
void PutUnit(std::vector<std::uint8_t>* data, std::uint32_t unit) {
  data->push_back(static_cast<std::uint8_t>(unit & 0xFF));
  data->push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> RegStringData(const std::wstring& text) {
  std::vector<std::uint8_t> data;
  data.reserve((text.size() + 1) * 2);
  for (wchar_t c : text) {
    const std::uint32_t code = static_cast<std::uint32_t>(c);
    // This path is reachable only where wchar_t is 32 bits. For example, U+1F600 gives 0x1F600 -
    // 0x10000 = 0xF600; 0xF600 >> 10 = 0x3D, so the high unit is 0xD83D, and 0xF600 & 0x3FF =
    // 0x200, so the low unit is 0xDE00.
    if (code > 0xFFFF) {  // a UTF-32 character outside the BMP becomes a surrogate pair
      PutUnit(&data, 0xD800 + ((code - 0x10000) >> 10));
      PutUnit(&data, 0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      PutUnit(&data, code);
    }
  }
  // The terminator unit: L"AB" gives the six bytes 'A',0,'B',0,0,0.
  PutUnit(&data, 0);
  return data;
}

std::wstring RegDataString(const std::vector<std::uint8_t>& data) {
  std::wstring text;
  // Reads whole units only, so an odd trailing byte is ignored.
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    std::uint32_t unit = data[i] | (static_cast<std::uint32_t>(data[i + 1]) << 8);
    if (unit == 0) break;
    // Rejoins a surrogate pair only on 32-bit wchar_t builds, for example D83D DE00 back to
    // 0x1F600. A high unit without a valid low unit after it is kept as it is.
    if (sizeof(wchar_t) > 2 && unit >= 0xD800 && unit < 0xDC00 && i + 3 < data.size()) {
      const std::uint32_t low = data[i + 2] | (static_cast<std::uint32_t>(data[i + 3]) << 8);
      if (low >= 0xDC00 && low < 0xE000) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    text.push_back(static_cast<wchar_t>(unit));
  }
  return text;
}

std::vector<std::uint8_t> RegDwordData(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
          static_cast<std::uint8_t>((value >> 16) & 0xFF), static_cast<std::uint8_t>((value >> 24) & 0xFF)};
}

std::uint32_t RegDataDword(const std::vector<std::uint8_t>& data) {
  std::uint32_t value = 0;
  // Stops at four bytes or at the end of the data, so {0x2A} reads as 0x2A and any bytes after the
  // fourth are ignored.
  for (std::size_t i = 0; i < data.size() && i < 4; ++i) value |= static_cast<std::uint32_t>(data[i]) << (8 * i);
  return value;
}

std::vector<std::uint8_t> RegMultiStringData(const std::vector<std::wstring>& texts) {
  std::vector<std::uint8_t> data;
  for (const std::wstring& text : texts) {
    const std::vector<std::uint8_t> one = RegStringData(text);
    data.insert(data.end(), one.begin(), one.end());
  }
  // The extra zero unit that ends the list, so an empty list is just {0,0}.
  PutUnit(&data, 0);
  return data;
}

std::vector<std::wstring> RegDataMultiString(const std::vector<std::uint8_t>& data) {
  std::vector<std::wstring> texts;
  std::size_t at = 0;
  while (at + 1 < data.size()) {
    // Decodes the string starting at byte offset at, up to its terminator; an empty string there
    // ends the list, and so does zero padding.
    const std::wstring text = RegDataString(std::vector<std::uint8_t>(data.begin() + at, data.end()));
    if (text.empty()) break;
    texts.push_back(text);
    std::size_t units = 1;  // the terminator
    // Advances by the units the string took in the data, counting two for a character above 0xFFFF
    // because it was stored as a pair. For example, "NSI" takes 3 + 1 = 4 units, which is 8 bytes.
    for (wchar_t c : text) units += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    at += units * 2;
  }
  return texts;
}

}  // namespace os
