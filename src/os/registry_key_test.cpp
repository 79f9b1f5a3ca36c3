/*
 * Tests RegistryKey and RegistrySubkeyIterator against the simulated machine. Each test fills the
 * fixture machine's simulated registry, then opens keys only through the seam. The checks cover
 * DWORD reads of short and over-long values, the string-type check, outputs left untouched on
 * failure, key closing as measured by the simulated open-key count, and subkey walks with
 * different name-buffer sizes and failing keys.
 */
#include "os/registry_key.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"

namespace os {
namespace {

constexpr const wchar_t* kPath = L"SOFTWARE\\Linkmend\\Test";

class RegistryKeyTest : public ::testing::Test {
 protected:
  // Installed as the current machine for the lifetime of each test, so CurrentMachine() inside
  // RegistryKey reaches this simulated registry.
  sim::ScopedMachineForTesting machine_;
};

TEST_F(RegistryKeyTest, ReadsDwordsAndStringsAndLeavesOutputsOnFailure) {
  machine_->sim_registry().PutDword(HkeyLocalMachine(), kPath, L"Number", 0x01020304u);
  machine_->sim_registry().PutString(HkeyLocalMachine(), kPath, L"Text", L"%SystemRoot%\\hosts");
  machine_->sim_registry().Put(HkeyLocalMachine(), kPath, L"Short", RegValue{kRegBinary, {0x2A}});
  machine_->sim_registry().Put(HkeyLocalMachine(), kPath, L"Long", RegValue{kRegBinary, {1, 2, 3, 4, 5}});

  RegistryKey key;
  ASSERT_EQ(kErrorSuccess, key.Open(HkeyLocalMachine(), kPath, kKeyRead));

  std::uint32_t number = 0;
  EXPECT_EQ(kErrorSuccess, key.ReadValueDW(L"Number", &number));
  EXPECT_EQ(0x01020304u, number);
  // A one-byte REG_BINARY value is zero-extended to 0x2A, because ReadValueDW does not check the
  // value's type.
  EXPECT_EQ(kErrorSuccess, key.ReadValueDW(L"Short", &number));
  EXPECT_EQ(0x2Au, number);
  number = 77;
  // Five bytes exceed the 4-byte buffer, giving ERROR_MORE_DATA. Together with the missing value
  // on the next line, this shows that number keeps 77 through both failures.
  EXPECT_EQ(kErrorMoreData, key.ReadValueDW(L"Long", &number));
  EXPECT_EQ(kErrorFileNotFound, key.ReadValueDW(L"Missing", &number));
  EXPECT_EQ(77u, number);

  std::wstring text = L"before";
  // The REG_DWORD value reads successfully, then fails the type check, so text keeps "before".
  EXPECT_EQ(kErrorUnsupportedType, key.ReadString(L"Number", 64, &text));
  EXPECT_EQ(L"before", text);
  EXPECT_EQ(kErrorSuccess, key.ReadString(L"Text", 64, &text));
  // The stored text comes back unexpanded: %SystemRoot% stays literal.
  EXPECT_EQ(L"%SystemRoot%\\hosts", text);
}

TEST_F(RegistryKeyTest, KeyIsClosedWhenTheOwnerGoesOrAnotherOpenFails) {
  machine_->sim_registry().AddKey(HkeyLocalMachine(), kPath);
  // Counts are compared against this baseline instead of an absolute number of open keys.
  const std::size_t before = machine_->sim_registry().OpenKeyCount();
  {
    RegistryKey key;
    ASSERT_EQ(kErrorSuccess, key.Open(HkeyLocalMachine(), kPath, kKeyRead));
    EXPECT_EQ(before + 1, machine_->sim_registry().OpenKeyCount());
    EXPECT_NE(kErrorSuccess, key.Open(HkeyLocalMachine(), L"SOFTWARE\\Linkmend\\Missing", kKeyRead));
    EXPECT_FALSE(key.Valid());
    // The failed open closed the key held before, so the count is back to the baseline.
    EXPECT_EQ(before, machine_->sim_registry().OpenKeyCount());
    ASSERT_EQ(kErrorSuccess, key.Open(HkeyLocalMachine(), kPath, kKeyRead));
  }
  // Leaving the scope closes the reopened key through the owner's destructor.
  EXPECT_EQ(before, machine_->sim_registry().OpenKeyCount());
}

// Each name the walk gives, with its index, and the result that ended it.
std::vector<std::pair<std::uint32_t, std::wstring>> Walk(const RegistryKey& key, std::uint32_t nameChars,
                                                         std::uint32_t* ended) {
  std::vector<std::pair<std::uint32_t, std::wstring>> names;
  RegistrySubkeyIterator subkey(key, nameChars);
  // Records each name with the index it was read at, so the indices of skipped names show up as
  // gaps.
  for (; subkey.Valid(); ++subkey) names.emplace_back(subkey.Index(), subkey.Name());
  *ended = subkey.Result();
  return names;
}

TEST_F(RegistryKeyTest, SubkeyWalkPassesOverNamesTooLongForTheBufferAndEndsAtTheLast) {
  for (const wchar_t* name : {L"0000", L"0001-long-name", L"0002", L"0003-long-name"}) {
    machine_->sim_registry().AddKey(HkeyLocalMachine(), std::wstring(kPath) + L"\\" + name);
  }
  RegistryKey key;
  ASSERT_EQ(kErrorSuccess, key.Open(HkeyLocalMachine(), kPath, kKeyRead));
  std::uint32_t ended = kErrorSuccess;
  using Names = std::vector<std::pair<std::uint32_t, std::wstring>>;
  // Five characters hold a four-character name and its terminator.
  EXPECT_EQ((Names{{0, L"0000"}, {2, L"0002"}}), Walk(key, 5, &ended));
  // With 5 characters, indices 1 and 3 answer ERROR_MORE_DATA and are skipped, and index 4 ends
  // the walk.
  EXPECT_EQ(kErrorNoMoreItems, ended);
  EXPECT_EQ((Names{{0, L"0000"}, {1, L"0001-long-name"}, {2, L"0002"}, {3, L"0003-long-name"}}),
            Walk(key, 256, &ended));
  EXPECT_EQ(kErrorNoMoreItems, ended);
  // Four characters cannot hold any of these names plus its terminator, so every index is skipped,
  // yet the walk still ends normally at ERROR_NO_MORE_ITEMS.
  EXPECT_EQ(Names{}, Walk(key, 4, &ended));
  EXPECT_EQ(kErrorNoMoreItems, ended);
}

TEST_F(RegistryKeyTest, SubkeyWalkEndsAtAFailure) {
  machine_->sim_registry().AddKey(HkeyLocalMachine(), std::wstring(kPath) + L"\\Child");
  RegistryKey key;
  std::uint32_t ended = kErrorSuccess;
  // This key was never opened, so it holds a null handle, and the first enumeration fails with an
  // error other than the normal end.
  EXPECT_TRUE(Walk(key, 256, &ended).empty());
  EXPECT_NE(kErrorSuccess, ended);
  EXPECT_NE(kErrorNoMoreItems, ended);

  // Opened without the right to enumerate subkeys.
  ASSERT_EQ(kErrorSuccess, key.Open(HkeyLocalMachine(), kPath, kKeyQueryValue));
  // kKeyQueryValue lacks kKeyEnumerateSubKeys, so the very first EnumKey answers
  // ERROR_ACCESS_DENIED.
  EXPECT_TRUE(Walk(key, 256, &ended).empty());
  EXPECT_EQ(kErrorAccessDenied, ended);
}

}  // namespace
}  // namespace os
