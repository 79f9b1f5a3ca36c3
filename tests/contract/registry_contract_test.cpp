// Registry keys and values behave as Windows documents them, on both backends. Every test works
// under its own key of HKCU and removes it.
#include <algorithm>
#include <string>
#include <vector>

#include "contract/contract_machine.h"
#include "os/unique_handle.h"
#include "os/registry.h"

namespace contract {
namespace {

// Each test works only under this HKCU path, so deleting it wipes everything the tests create.
constexpr const wchar_t* kTestKey = L"Software\\LinkmendContractTest";

class RegistryContractTest : public ContractTest {
 protected:
  // Deleting here as well as in the destructor clears a tree left behind by an earlier aborted run
  // before the test starts.
  RegistryContractTest() { registry().DeleteTree(os::HkeyCurrentUser(), kTestKey); }
  ~RegistryContractTest() override { registry().DeleteTree(os::HkeyCurrentUser(), kTestKey); }

  os::Registry& registry() { return machine().registry(); }

  // Creates kTestKey followed by subKey, which is empty or starts with a backslash. A failed
  // create is recorded as a test failure but still returns a wrapper, which callers check with
  // ASSERT_TRUE before use.
  os::UniqueRegKey Create(const std::wstring& subKey, std::uint32_t access = os::kKeyAllAccess) {
    os::RegKey key = nullptr;
    EXPECT_EQ(os::kErrorSuccess,
              registry().CreateKey(os::HkeyCurrentUser(), std::wstring(kTestKey) + subKey, access, &key));
    return os::UniqueRegKey(key);
  }

  // Opens relative to kTestKey and checks the status against expected, so a caller can assert a
  // failure such as kErrorFileNotFound. The wrapper holds whatever key the call stored, or null if
  // it stored none.
  os::UniqueRegKey Open(const std::wstring& subKey, std::uint32_t access, std::uint32_t expected) {
    os::RegKey key = nullptr;
    EXPECT_EQ(expected, registry().OpenKey(os::HkeyCurrentUser(), std::wstring(kTestKey) + subKey, access, &key));
    return os::UniqueRegKey(key);
  }
};

TEST_F(RegistryContractTest, TypedValuesRoundTripWithCaseInsensitiveNames) {
  os::UniqueRegKey key = Create(L"");
  ASSERT_TRUE(key);
  EXPECT_EQ(os::kErrorSuccess, registry().SetValue(key.get(), L"ServiceName", os::kRegSz, os::RegStringData(L"e1000")));
  EXPECT_EQ(os::kErrorSuccess,
            registry().SetValue(key.get(), L"Characteristics", os::kRegDword, os::RegDwordData(0x84)));
  os::RegValue value;
  // The name is queried in a different case from the one it was written with, so the match must
  // ignore case. The 260 is a limit in bytes of data.
  EXPECT_EQ(os::kErrorSuccess, registry().QueryValue(key.get(), L"SERVICENAME", 260, &value));
  EXPECT_EQ(os::kRegSz, value.type);
  EXPECT_EQ(L"e1000", os::RegDataString(value.data));
  // REG_SZ data is UTF-16, so (5 + 1) characters times 2 bytes gives 12.
  EXPECT_EQ(12u, value.data.size());  // five characters and the terminator
  // A DWORD is exactly 4 bytes, so a limit of 4 is just enough.
  EXPECT_EQ(os::kErrorSuccess, registry().QueryValue(key.get(), L"characteristics", 4, &value));
  EXPECT_EQ(os::kRegDword, value.type);
  EXPECT_EQ(0x84u, os::RegDataDword(value.data));
}

TEST_F(RegistryContractTest, MissingAndOversizedValuesLeaveTheOutputUntouched) {
  os::UniqueRegKey key = Create(L"");
  ASSERT_TRUE(key);
  // 130 characters plus the terminator come to 131 × 2 = 262 bytes, two more than the 260-byte
  // limit used next.
  registry().SetValue(key.get(), L"Long", os::kRegSz, os::RegStringData(std::wstring(130, L'x')));
  os::RegValue value;
  // 99 is a sentinel type. The checks below show that neither the too-small query nor the
  // missing-value query wrote to value.
  value.type = 99;
  EXPECT_EQ(os::kErrorMoreData, registry().QueryValue(key.get(), L"Long", 260, &value));
  EXPECT_EQ(os::kErrorFileNotFound, registry().QueryValue(key.get(), L"Absent", 260, &value));
  EXPECT_EQ(99u, value.type);
  EXPECT_TRUE(value.data.empty());
  // A limit of exactly 262 bytes succeeds, so the limit is inclusive.
  EXPECT_EQ(os::kErrorSuccess, registry().QueryValue(key.get(), L"Long", 262, &value));
  EXPECT_EQ(262u, value.data.size());
  // A missing subkey reports the same kErrorFileNotFound as a missing value.
  Open(L"\\Absent", os::kKeyRead, os::kErrorFileNotFound);
}

TEST_F(RegistryContractTest, SubkeysEnumerateSortedWithoutCaseAndKeepTheirCase) {
  // The subkeys are created in mixed order and case. The handles Create returns are dropped at
  // once, because enumeration goes through a fresh handle.
  for (const wchar_t* name : {L"\\b", L"\\C2", L"\\A", L"\\c10"}) Create(name);
  os::UniqueRegKey key = Open(L"", os::kKeyRead, os::kErrorSuccess);
  ASSERT_TRUE(key);
  std::vector<std::wstring> names;
  std::wstring name;
  std::uint32_t index = 0;
  for (; registry().EnumKey(key.get(), index, 256, &name) == os::kErrorSuccess; ++index) names.push_back(name);
  // Names are ordered without regard to case: "A" < "b" < "c10" < "C2", because '1' sorts before
  // '2'. Each name keeps the case it was created with.
  EXPECT_EQ((std::vector<std::wstring>{L"A", L"b", L"c10", L"C2"}), names);
  // Index 4 is one past the four subkeys.
  EXPECT_EQ(os::kErrorNoMoreItems, registry().EnumKey(key.get(), 4, 256, &name));
  name = L"kept";
  // The limit counts characters including the terminator, and 3 is one short. The failed call must
  // leave name as it was.
  EXPECT_EQ(os::kErrorMoreData, registry().EnumKey(key.get(), 2, 3, &name));  // "c10" needs 4 characters
  EXPECT_EQ(L"kept", name);
  EXPECT_EQ(os::kErrorSuccess, registry().EnumKey(key.get(), 2, 4, &name));
  EXPECT_EQ(L"c10", name);
  // A subkey opens relative to its parent's handle, in any case.
  os::RegKey child = nullptr;
  EXPECT_EQ(os::kErrorSuccess, registry().OpenKey(key.get(), L"C10", os::kKeyRead, &child));
  // Wrapping the child closes its handle at the end of the test body.
  os::UniqueRegKey owned(child);
}

TEST_F(RegistryContractTest, ValueNamesEnumerateWithTheirCase) {
  os::UniqueRegKey key = Create(L"");
  ASSERT_TRUE(key);
  for (const wchar_t* name : {L"ProxyEnable", L"ProxyServer", L"DefaultConnectionSettings"}) {
    registry().SetValue(key.get(), name, os::kRegDword, os::RegDwordData(1));
  }
  std::vector<std::wstring> names;
  std::wstring name;
  std::uint32_t index = 0;
  for (; registry().EnumValueName(key.get(), index, 256, &name) == os::kErrorSuccess; ++index) names.push_back(name);
  // The names are sorted because only the set of names is compared, not the order of enumeration.
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::wstring>{L"DefaultConnectionSettings", L"ProxyEnable", L"ProxyServer"}), names);
  EXPECT_EQ(os::kErrorNoMoreItems, registry().EnumValueName(key.get(), 3, 256, &name));
  std::uint32_t tooShort = 0;
  // With a 12-character limit, "ProxyEnable" (11 + 1) and "ProxyServer" (11 + 1) fit exactly. Only
  // "DefaultConnectionSettings" (25 + 1) is too long.
  for (std::uint32_t i = 0; i < 3; ++i) {
    if (registry().EnumValueName(key.get(), i, 12, &name) == os::kErrorMoreData) ++tooShort;
  }
  EXPECT_EQ(1u, tooShort);  // "DefaultConnectionSettings" needs 26 characters
  os::UniqueRegKey writeOnly = Open(L"", os::kKeySetValue, os::kErrorSuccess);
  ASSERT_TRUE(writeOnly);
  // Enumerating value names needs read access, and a handle opened only with kKeySetValue lacks
  // it.
  EXPECT_EQ(os::kErrorAccessDenied, registry().EnumValueName(writeOnly.get(), 0, 256, &name));
}

TEST_F(RegistryContractTest, HandleAccessRightsAreEnforced) {
  // A subkey exists, so EnumKey's refusal below comes from access rights, not from an empty key.
  Create(L"\\Sub");
  os::UniqueRegKey readOnly = Open(L"", os::kKeyRead, os::kErrorSuccess);
  ASSERT_TRUE(readOnly);
  EXPECT_EQ(os::kErrorAccessDenied, registry().SetValue(readOnly.get(), L"V", os::kRegDword, os::RegDwordData(1)));
  os::UniqueRegKey writeOnly = Open(L"", os::kKeySetValue, os::kErrorSuccess);
  ASSERT_TRUE(writeOnly);
  // The same value can be written through a handle opened only for setting values.
  EXPECT_EQ(os::kErrorSuccess, registry().SetValue(writeOnly.get(), L"V", os::kRegDword, os::RegDwordData(1)));
  os::RegValue value;
  EXPECT_EQ(os::kErrorAccessDenied, registry().QueryValue(writeOnly.get(), L"V", 4, &value));
  std::wstring name;
  EXPECT_EQ(os::kErrorAccessDenied, registry().EnumKey(writeOnly.get(), 0, 256, &name));
}

TEST_F(RegistryContractTest, SHSetValueCreatesTheKeyAndWritesEmptyStrings) {
  const std::wstring path = std::wstring(kTestKey) + L"\\Interfaces\\{E1E1-0042}";
  // SHSetValue creates the missing keys Interfaces and {E1E1-0042} on the way to the value.
  EXPECT_EQ(os::kErrorSuccess,
            registry().SHSetValue(os::HkeyCurrentUser(), path, L"EnableDHCP", os::kRegDword, os::RegDwordData(1)));
  // Empty data is stored as a REG_SZ of zero bytes, with no terminator added, as the query below
  // checks.
  EXPECT_EQ(os::kErrorSuccess, registry().SHSetValue(os::HkeyCurrentUser(), path, L"NameServer", os::kRegSz, {}));
  // The key is opened with lower-case letters, so key paths must also match without regard to
  // case.
  os::UniqueRegKey key = Open(L"\\Interfaces\\{e1e1-0042}", os::kKeyRead, os::kErrorSuccess);
  ASSERT_TRUE(key);
  os::RegValue value;
  EXPECT_EQ(os::kErrorSuccess, registry().QueryValue(key.get(), L"EnableDHCP", 4, &value));
  EXPECT_EQ(1u, os::RegDataDword(value.data));
  EXPECT_EQ(os::kErrorSuccess, registry().QueryValue(key.get(), L"NameServer", 512, &value));
  EXPECT_EQ(os::kRegSz, value.type);
  EXPECT_TRUE(value.data.empty());
}

TEST_F(RegistryContractTest, DeletingValuesAndTrees) {
  os::UniqueRegKey key = Create(L"\\Deep\\Deeper");
  ASSERT_TRUE(key);
  registry().SetValue(key.get(), L"V", os::kRegDword, os::RegDwordData(7));
  // The value is deleted by a lower-case name. A second delete of a value that is already gone
  // reports kErrorFileNotFound.
  EXPECT_EQ(os::kErrorSuccess, registry().DeleteValue(key.get(), L"v"));
  EXPECT_EQ(os::kErrorFileNotFound, registry().DeleteValue(key.get(), L"v"));
  // The handle into the tree is closed before the tree is deleted.
  key.reset();
  // Deleting Deep removes Deeper with it, while the parent kTestKey survives, as the last open
  // shows.
  EXPECT_EQ(os::kErrorSuccess, registry().DeleteTree(os::HkeyCurrentUser(), std::wstring(kTestKey) + L"\\Deep"));
  Open(L"\\Deep", os::kKeyRead, os::kErrorFileNotFound);
  Open(L"", os::kKeyRead, os::kErrorSuccess);
}

}  // namespace
}  // namespace contract
