/*
 * Finds the module's files and the user's folders through the current machine. The module
 * directory is cut from the file name of the module that holds kModuleAnchor. The application-data
 * folder comes from three shell entry points, found through the library cache and run under the
 * crash guard, and otherwise from APPDATA. The configuration directory is built on that folder.
 */
#include "support/locations.h"

#include "os/machine.h"
#include "support/library_cache.h"
#include "support/path_util.h"

namespace QV {
namespace {

constexpr std::uint32_t kModulePathChars = 260;
constexpr std::size_t kShellPathChars = 1040;
constexpr std::uint32_t kEnvironmentChars = 520;

// Any object of the module's own image: the memory region holding it belongs to this module.
const char kModuleAnchor = 0;

// The three shell calls of the application-data lookup, run under a guard: whatever structured
// exception they raise abandons the routine. It allocates nothing, so abandoning it leaks nothing.
struct ShellRoute {
  os::ShellFolders* folders;
  os::EntryPoint getFolderLocation;
  os::EntryPoint getPathFromList;
  os::EntryPoint freeMemory;
  wchar_t path[kShellPathChars];
  bool found;
};

// Frees the item list whenever the folder call left one, even when the path conversion failed, so
// the shell's allocation does not outlive the routine.
void RunShellRoute(void* context) {
  ShellRoute& route = *static_cast<ShellRoute*>(context);
  os::ItemList list = nullptr;
  if (route.folders->CallShGetSpecialFolderLocation(route.getFolderLocation, os::kCsidlAppData, &list) >= 0) {
    route.found = route.folders->CallShGetPathFromIdList(route.getPathFromList, list, route.path);
  }
  if (list != nullptr) route.folders->CallCoTaskMemFree(route.freeMemory, list);
}

bool AppDataFromShell(std::wstring* path) {
  // Value-initialised, so found starts false and path zeroed; an exception that abandons the
  // routine leaves found false.
  ShellRoute route{};
  route.folders = &os::CurrentMachine().shellFolders();
  route.getFolderLocation = LookUpEntryPoint(L"Shell32.dll", "SHGetSpecialFolderLocation");
  route.getPathFromList = LookUpEntryPoint(L"Shell32.dll", "SHGetPathFromIDListW");
  route.freeMemory = LookUpEntryPoint(L"Ole32.dll", "CoTaskMemFree");
  if (route.getFolderLocation == nullptr || route.getPathFromList == nullptr || route.freeMemory == nullptr) {
    return false;
  }
  if (!os::CurrentMachine().crashGuard().CallGuarded(&RunShellRoute, &route) || !route.found) return false;
  // Terminates the buffer at its last element, so the copy stops inside it even when the shell
  // filled it to the end.
  route.path[kShellPathChars - 1] = L'\0';
  *path = route.path;
  return true;
}

}  // namespace

std::wstring GetModuleDir() {
  os::Process& process = os::CurrentMachine().process();
  std::wstring path;
  if (process.GetModuleFileName(process.GetModuleOfAddress(&kModuleAnchor), kModulePathChars, &path) == 0) {
    return std::wstring();
  }
  // For C:\Suite\Net\a.dll the last backslash is at index 12, so 13 characters are kept,
  // C:\Suite\Net\; a name with no backslash gives empty.
  const std::size_t cut = path.rfind(L'\\');
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

std::wstring GetDataFilePath(const std::wstring& name) {
  return CombinePath(CombinePath(GetModuleDir(), L"Data"), name);
}

bool GetAppDataDir(std::wstring* path) {
  path->clear();
  if (!AppDataFromShell(path)) {
    path->clear();
    std::wstring value;
    const std::uint32_t length =
        os::CurrentMachine().environment().GetEnvironmentVariable(L"APPDATA", kEnvironmentChars - 1, &value);
    // A length of zero, or one at or above the limit passed, leaves path empty, so the function
    // returns false.
    if (length > 0 && length < kEnvironmentChars - 1) *path = value;
  }
  return !path->empty();
}

std::wstring GetSuiteConfigDir() {
  std::wstring appData;
  if (!GetAppDataDir(&appData)) return std::wstring();
  const std::wstring directory = CombinePath(CombinePath(appData, L"Sentrova"), L"Config");
  if (!PathExists(directory)) CreateDirectoryTree(directory);
  return directory;
}

std::wstring ExpandEnvironment(const std::wstring& text) {
  if (text.find(L'%') == std::wstring::npos) return text;
  os::Environment& environment = os::CurrentMachine().environment();
  std::wstring unused;
  // The first call passes size zero to learn the size needed; the second gets one more, and a zero
  // or longer result leaves the text unchanged.
  const std::uint32_t needed = environment.ExpandEnvironmentStrings(text, 0, &unused);
  if (needed == 0) return text;
  std::wstring expanded;
  const std::uint32_t length = environment.ExpandEnvironmentStrings(text, needed + 1, &expanded);
  if (length == 0 || length > needed) return text;
  return expanded;
}

}  // namespace QV
