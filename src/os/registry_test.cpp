/*
 * Checks REG_MULTI_SZ encoding byte for byte and decoding back: two strings take 18 bytes, each
 * string with its terminator plus one final zero unit, and an empty list is a single zero unit.
 * Decoding stops at a leading empty string, ignores zero padding such as a 520-byte read buffer,
 * and still returns strings when the final terminator is missing.
 */
#include "os/registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace os {
namespace {

TEST(RegMultiStringTest, RoundTripStopsAtTheEmptyString) {
  const std::vector<std::uint8_t> data = RegMultiStringData({L"NSI", L"Tdx"});
  EXPECT_EQ((std::vector<std::uint8_t>{'N', 0, 'S', 0, 'I', 0, 0, 0, 'T', 0, 'd', 0, 'x', 0, 0, 0, 0, 0}), data);
  EXPECT_EQ((std::vector<std::wstring>{L"NSI", L"Tdx"}), RegDataMultiString(data));
  EXPECT_EQ((std::vector<std::uint8_t>{0, 0}), RegMultiStringData({}));
  EXPECT_TRUE(RegDataMultiString({0, 0, 'A', 0, 0, 0}).empty());
  std::vector<std::uint8_t> padded = data;
  padded.resize(520, 0);  // a zeroed read buffer
  EXPECT_EQ((std::vector<std::wstring>{L"NSI", L"Tdx"}), RegDataMultiString(padded));
  EXPECT_EQ((std::vector<std::wstring>{L"A", L"B"}), RegDataMultiString({'A', 0, 0, 0, 'B', 0}));  // unterminated
}

}  // namespace
}  // namespace os
