#include "os/registry_key.h"

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"

namespace os {
namespace {

constexpr const wchar_t* kPath = L"SOFTWARE\\Linkmend\\Test";

class RegistryKeyTest : public ::testing::Test {
 protected:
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
  EXPECT_EQ(kErrorSuccess, key.ReadValueDW(L"Short", &number));
  EXPECT_EQ(0x2Au, number);
  number = 77;
  EXPECT_EQ(kErrorMoreData, key.ReadValueDW(L"Long", &number));
  EXPECT_EQ(kErrorFileNotFound, key.ReadValueDW(L"Missing", &number));
  EXPECT_EQ(77u, number);

  std::wstring text = L"before";
  EXPECT_EQ(kErrorUnsupportedType, key.ReadString(L"Number", 64, &text));
  EXPECT_EQ(L"before", text);
  EXPECT_EQ(kErrorSuccess, key.ReadString(L"Text", 64, &text));
  EXPECT_EQ(L"%SystemRoot%\\hosts", text);
}

TEST_F(RegistryKeyTest, KeyIsClosedWhenTheOwnerGoesOrAnotherOpenFails) {
  machine_->sim_registry().AddKey(HkeyLocalMachine(), kPath);
  const std::size_t before = machine_->sim_registry().OpenKeyCount();
  {
    RegistryKey key;
    ASSERT_EQ(kErrorSuccess, key.Open(HkeyLocalMachine(), kPath, kKeyRead));
    EXPECT_EQ(before + 1, machine_->sim_registry().OpenKeyCount());
    EXPECT_NE(kErrorSuccess, key.Open(HkeyLocalMachine(), L"SOFTWARE\\Linkmend\\Missing", kKeyRead));
    EXPECT_FALSE(key.Valid());
    EXPECT_EQ(before, machine_->sim_registry().OpenKeyCount());
    ASSERT_EQ(kErrorSuccess, key.Open(HkeyLocalMachine(), kPath, kKeyRead));
  }
  EXPECT_EQ(before, machine_->sim_registry().OpenKeyCount());
}

}  // namespace
}  // namespace os
