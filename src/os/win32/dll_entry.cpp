// Entry routine of Linkmend.dll: static construction is all that loading does.
#include "os/win32/windows_api.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
