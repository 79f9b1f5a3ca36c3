// The few kernel32 functions this host calls, declared as <windows.h> declares them. The host
// needs nothing else from Windows, so it builds without a Windows SDK; with one, include
// <windows.h> instead of this file.
#pragma once

extern "C" {

typedef void* HANDLE;
typedef void* HMODULE;
typedef int BOOL;
typedef unsigned long DWORD;
typedef int(__stdcall* FARPROC)();

const DWORD kStdOutputHandle = static_cast<DWORD>(-11);  // STD_OUTPUT_HANDLE
const DWORD kWaitObject0 = 0;                            // WAIT_OBJECT_0

__declspec(dllimport) HMODULE __stdcall LoadLibraryW(const wchar_t* file_name);
__declspec(dllimport) FARPROC __stdcall GetProcAddress(HMODULE module, const char* name);
__declspec(dllimport) BOOL __stdcall FreeLibrary(HMODULE module);
__declspec(dllimport) DWORD __stdcall GetLastError();
__declspec(dllimport) HANDLE __stdcall GetStdHandle(DWORD which);
__declspec(dllimport) BOOL __stdcall WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written,
                                               void* overlapped);
__declspec(dllimport) HANDLE __stdcall CreateEventW(void* security, BOOL manual_reset, BOOL initial_state,
                                                    const wchar_t* name);
__declspec(dllimport) BOOL __stdcall SetEvent(HANDLE event);
__declspec(dllimport) BOOL __stdcall ResetEvent(HANDLE event);
__declspec(dllimport) DWORD __stdcall WaitForSingleObject(HANDLE handle, DWORD milliseconds);
__declspec(dllimport) BOOL __stdcall CloseHandle(HANDLE handle);
__declspec(dllimport) DWORD __stdcall GetCurrentThreadId();
__declspec(dllimport) wchar_t* __stdcall GetCommandLineW();
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned exit_code);

}  // extern "C"
