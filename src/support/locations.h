// Where the module finds its files: its own directory, its data directory, the user's
// application-data folder and the suite's configuration directory. Computed anew at every call.
#pragma once

#include <string>

namespace QV {

// The directory of the module's own file (not the host's executable), ending in "\".
std::wstring GetModuleDir();
// The module directory's "Data" directory combined with name.
std::wstring GetDataFilePath(const std::wstring& name);
// The user's roaming application-data folder, from the shell or else from APPDATA; true when a
// non-empty path was found.
bool GetAppDataDir(std::wstring* path);
// The application-data folder's "Sentrova\Config", created when missing; empty without the folder.
std::wstring GetSuiteConfigDir();
// text with its %NAME% references replaced from the environment; text itself when that fails.
std::wstring ExpandEnvironment(const std::wstring& text);

}  // namespace QV
