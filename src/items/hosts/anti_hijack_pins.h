// The suite's DNS anti-hijack settings: host names pinned to the IPv4 address they are to
// resolve to. A hosts file line that pins one of them to its address is the suite's own.
#pragma once

#include <map>
#include <string>

namespace QV {

// Host name -> address text, both as written in the settings.
using AntiHijackPins = std::map<std::wstring, std::wstring>;

// Reads "DnsAntiHijack" in the suite configuration directory into pins. True when the file is
// absent or its value empty, or when the value was read and parsed; false when the file cannot
// be loaded or its value is not a JSON array with elements.
bool LoadAntiHijackPins(AntiHijackPins* pins);

// The JSON value of the settings: an array of objects with string members "name" and "ip".
// Elements without both are skipped; a later element with the same name wins.
bool ParseAntiHijackPins(const std::wstring& value, AntiHijackPins* pins);

}  // namespace QV
