// The process's cache of system libraries loaded by name at run time: each is loaded once and
// stays loaded until the module is unloaded.
#pragma once

#include <string>

#include "os/system.h"

namespace QV {

// The library's handle, loaded with the name exactly as passed the first time it is asked for
// (names compare without regard to case); null when it cannot be loaded or the name is empty.
os::ModuleHandle LoadLibraryCached(const std::wstring& name);

// The entry point of a cached library, or null when the library or the function is missing.
os::EntryPoint LookUpEntryPoint(const std::wstring& library, const char* function);

}  // namespace QV
