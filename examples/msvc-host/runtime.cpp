// What the compiler may call on its own in a program built without the C runtime.
#include "kernel32.h"

// Called through the table of an abstract class only if a pure function were ever called.
extern "C" int __cdecl _purecall() { ExitProcess(3); }
