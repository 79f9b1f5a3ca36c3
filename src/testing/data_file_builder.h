// Builds data containers for tests: an 80-byte header whose every field a test may set, and a
// payload scrambled with the header's method and key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace QV {
namespace testing {

struct DataFileSpec {
  std::string magic = "Orvo";
  std::uint32_t headerSize = 80;
  std::uint64_t valueA = 0;
  std::uint32_t valueB = 0;
  std::optional<std::uint32_t> fileSize;  // the real size when unset
  std::uint32_t payloadOffset = 80;
  std::uint32_t sizingWord = 0;
  std::uint32_t method = 1;
  std::uint32_t keyWord = 0x5A;
  std::optional<std::uint32_t> plainLength;  // the payload's length when unset
};

inline std::uint8_t ScrambleByte(std::uint32_t method, std::uint8_t key, std::uint8_t b) {
  switch (method) {
    case 0: return static_cast<std::uint8_t>(~b);
    case 1: return static_cast<std::uint8_t>(b ^ key);
    case 2: return b == 0 ? b : static_cast<std::uint8_t>(b ^ key);
    default: return (b == 0 || b == key) ? b : static_cast<std::uint8_t>(b ^ key);
  }
}

inline void PutWord(std::string* bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The container's bytes for payload (not yet scrambled).
inline std::string BuildDataFile(const std::string& payload, const DataFileSpec& spec = DataFileSpec()) {
  std::string bytes(80, '\0');
  bytes.replace(0, 4, spec.magic.substr(0, 4));
  PutWord(&bytes, 4, spec.headerSize);
  PutWord(&bytes, 8, static_cast<std::uint32_t>(spec.valueA));
  PutWord(&bytes, 12, static_cast<std::uint32_t>(spec.valueA >> 32));
  PutWord(&bytes, 16, spec.valueB);
  PutWord(&bytes, 24, spec.fileSize.value_or(static_cast<std::uint32_t>(80 + payload.size())));
  PutWord(&bytes, 36, spec.payloadOffset);
  PutWord(&bytes, 40, spec.sizingWord);
  PutWord(&bytes, 44, spec.method);
  PutWord(&bytes, 48, spec.keyWord);
  PutWord(&bytes, 52, spec.plainLength.value_or(static_cast<std::uint32_t>(payload.size())));
  const std::uint8_t key = static_cast<std::uint8_t>(spec.keyWord & 0xFF);
  for (char c : payload) bytes.push_back(static_cast<char>(ScrambleByte(spec.method, key, static_cast<std::uint8_t>(c))));
  return bytes;
}

}  // namespace testing
}  // namespace QV
