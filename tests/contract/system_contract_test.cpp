// Guarded calls, libraries and entry points, and the environment, on both backends.
#include <string>

#include "contract/contract_machine.h"

namespace contract {
namespace {

class SystemContractTest : public ContractTest {
 protected:
  os::CrashGuard& crashGuard() { return machine().crashGuard(); }
  os::Environment& environment() { return machine().environment(); }
  os::Libraries& libraries() { return machine().libraries(); }
  os::Process& process() { return machine().process(); }
  os::ShellFolders& shellFolders() { return machine().shellFolders(); }
};

// before and after count steps on either side of a possible raise. innerResult holds the nested
// guard's result.
struct Steps {
  int before = 0;
  int after = 0;
  bool innerResult = true;
};

void RunsThrough(void* context) {
  Steps* steps = static_cast<Steps*>(context);
  ++steps->before;
  ++steps->after;
}

void Raises(void* context) {
  Steps* steps = static_cast<Steps*>(context);
  ++steps->before;
  // Control leaves here, so the increment below never runs when the exception is raised, as the
  // test checks.
  ContractTest::RaiseStructuredException();
  ++steps->after;
}

// Raises inside and handles it itself: the outer guard never sees it.
void HandlesItsOwn(void* context) {
  Steps* steps = static_cast<Steps*>(context);
  Steps inner;
  // The nested guard catches the exception Raises raises and returns false, and this function then
  // carries on.
  steps->innerResult = os::CurrentMachine().crashGuard().CallGuarded(&Raises, &inner);
  // Adds the inner count, so the outer test can see that Raises ran once.
  steps->before += inner.before;
  ++steps->after;
}

TEST_F(SystemContractTest, CallGuardedReportsOnlyEscapingExceptions) {
  Steps plain;
  EXPECT_TRUE(crashGuard().CallGuarded(&RunsThrough, &plain));
  EXPECT_EQ(1, plain.after);

  Steps raising;
  EXPECT_FALSE(crashGuard().CallGuarded(&Raises, &raising));
  EXPECT_EQ(1, raising.before);
  EXPECT_EQ(0, raising.after);  // abandoned where it raised

  Steps handled;
  // The outer guard returns true because the exception was handled inside. before is 1 from the
  // inner Raises, and after is 1 from this function's own step.
  EXPECT_TRUE(crashGuard().CallGuarded(&HandlesItsOwn, &handled));
  EXPECT_FALSE(handled.innerResult);
  EXPECT_EQ(1, handled.before);
  EXPECT_EQ(1, handled.after);

  // The guard leaves nothing behind: a later raise is caught again.
  Steps again;
  EXPECT_FALSE(crashGuard().CallGuarded(&Raises, &again));
}

TEST_F(SystemContractTest, LibrariesAndEntryPoints) {
  os::ModuleHandle shell = libraries().LoadLibrary(L"Shell32.dll");
  ASSERT_NE(nullptr, shell);
  // Loading the same library under another case returns the same module handle.
  EXPECT_EQ(shell, libraries().LoadLibrary(L"SHELL32.DLL"));
  EXPECT_NE(nullptr, libraries().GetProcAddress(shell, "SHGetPathFromIDListW"));
  EXPECT_EQ(nullptr, libraries().GetProcAddress(shell, "NoSuchFunctionAnywhere"));
  // A failed lookup sets kErrorProcNotFound, and a missing library sets kErrorModNotFound.
  EXPECT_EQ(os::kErrorProcNotFound, sync().GetLastError());
  EXPECT_EQ(nullptr, libraries().LoadLibrary(L"no-such-library-zq.dll"));
  EXPECT_EQ(os::kErrorModNotFound, sync().GetLastError());
}

TEST_F(SystemContractTest, ShellGivesTheApplicationDataFolder) {
  os::ModuleHandle shell = libraries().LoadLibrary(L"Shell32.dll");
  os::ModuleHandle ole = libraries().LoadLibrary(L"Ole32.dll");
  ASSERT_NE(nullptr, shell);
  ASSERT_NE(nullptr, ole);
  os::ItemList list = nullptr;
  // The entry points are looked up by name and passed to shellFolders' call helpers. A result of
  // zero or more counts as success.
  ASSERT_GE(shellFolders().CallShGetSpecialFolderLocation(libraries().GetProcAddress(shell, "SHGetSpecialFolderLocation"),
                                                    os::kCsidlAppData, &list),
            0);
  ASSERT_NE(nullptr, list);
  wchar_t path[1040] = {};
  EXPECT_TRUE(shellFolders().CallShGetPathFromIdList(libraries().GetProcAddress(shell, "SHGetPathFromIDListW"), list, path));
  // The item list is freed with Ole32's CoTaskMemFree only after the path has been read from it.
  shellFolders().CallCoTaskMemFree(libraries().GetProcAddress(ole, "CoTaskMemFree"), list);
  const std::wstring folder = path;
  // The path starts with a drive letter, as in "C:\...", so characters 1 and 2 are ":\".
  EXPECT_EQ(L":\\", folder.substr(1, 2));
}

TEST_F(SystemContractTest, EnvironmentQueriesAndExpansion) {
  std::wstring value = L"untouched";
  // A missing variable returns 0, sets kErrorEnvVarNotFound and leaves the output string
  // unchanged.
  EXPECT_EQ(0u, environment().GetEnvironmentVariable(L"LINKMEND_NO_SUCH_VARIABLE", 520, &value));
  EXPECT_EQ(os::kErrorEnvVarNotFound, sync().GetLastError());
  EXPECT_EQ(L"untouched", value);
  const std::uint32_t length = environment().GetEnvironmentVariable(L"APPDATA", 520, &value);
  EXPECT_GT(length, 0u);
  // On success the return is the length without the terminator.
  EXPECT_EQ(length, value.size());
  // Too small a buffer: the size needed, terminator included, and nothing written.
  std::wstring small = L"untouched";
  EXPECT_EQ(length + 1, environment().GetEnvironmentVariable(L"APPDATA", 2, &small));
  EXPECT_EQ(L"untouched", small);

  std::wstring expanded;
  // A capacity of 0 asks only for the size needed: the value's length plus 3 for the backslash,
  // 'x' and the terminator. A 20-character APPDATA, for example, needs 23.
  const std::uint32_t needed = environment().ExpandEnvironmentStrings(L"%APPDATA%\\x", 0, &expanded);
  EXPECT_EQ(value.size() + 3, needed);
  EXPECT_EQ(needed, environment().ExpandEnvironmentStrings(L"%APPDATA%\\x", needed, &expanded));
  EXPECT_EQ(value + L"\\x", expanded);
  // An undefined variable is left as written: the 22 characters of "%LINKMEND_NO_SUCH_VAR%" plus
  // the terminator give 23.
  EXPECT_EQ(23u, environment().ExpandEnvironmentStrings(L"%LINKMEND_NO_SUCH_VAR%", 100, &expanded));
  EXPECT_EQ(L"%LINKMEND_NO_SUCH_VAR%", expanded);
}

TEST_F(SystemContractTest, ProcessAndModuleNames) {
  EXPECT_NE(0u, process().GetCurrentProcessId());
  std::wstring executable;
  // nullptr asks for the running executable. The return is its length in characters without the
  // terminator.
  const std::uint32_t length = process().GetModuleFileName(nullptr, 260, &executable);
  EXPECT_EQ(length, executable.size());
  EXPECT_EQ(L".exe", executable.substr(executable.size() - 4));
  std::wstring cut;
  // A 4-character buffer takes 3 characters plus the terminator, and the return equals the buffer
  // size, 4.
  EXPECT_EQ(4u, process().GetModuleFileName(nullptr, 4, &cut));
  EXPECT_EQ(executable.substr(0, 3), cut);
  static const int anchor = 0;
  // A static object in this test binary lies inside some loaded module.
  EXPECT_NE(nullptr, process().GetModuleOfAddress(&anchor));
  os::LocalTime now;
  process().GetLocalTime(&now);
  // Only a plausible range is checked, not an exact time.
  EXPECT_GE(now.year, 2000);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
}

}  // namespace
}  // namespace contract
