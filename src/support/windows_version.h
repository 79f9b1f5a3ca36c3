// The running Windows release and whether the operating system is 64-bit.
#pragma once

#include "os/version.h"

namespace QV {

// The version record: major, minor, build, platform identifier and service-pack text.
using WindowsVersionRecord = os::OsVersionInfo;

// Fills record with the true Windows release: GetVersionExW's answer, corrected on 6.2 and later
// from kernel32's file version (which a process without a compatibility manifest is not told),
// with the build from RtlGetVersion when it answers. False when GetVersionExW fails; the record
// is then all zero.
bool GetWindowsVersion(WindowsVersionRecord* record);

// True on a 64-bit operating system, also when this process runs under WOW64.
bool IsNative64BitSystem();

}  // namespace QV
