// The structured-exception guard, written in assembly (call_guarded_i686.S): links an exception
// registration record on fs:0, calls routine(context) and unlinks it. An exception that escapes
// the routine is unwound to the guard's frame and makes it return 0; otherwise it returns 1.
// Exceptions the routine's callees handle themselves never reach the guard.
#pragma once

extern "C" int linkmend_call_guarded(void (*routine)(void*), void* context);
