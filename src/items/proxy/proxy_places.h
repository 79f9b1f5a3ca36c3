// The places the browser proxy item's repair writes: WinINet keeps the per-connection options of
// the default connection and of each named connection in the current user's Internet settings.
#pragma once

#include <vector>

#include "items/repair_places.h"

namespace QV {

constexpr const wchar_t* kInternetSettingsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr const wchar_t* kInternetConnectionsKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
// The Connections value that holds the default connection's options.
constexpr const wchar_t* kDefaultConnectionValue = L"DefaultConnectionSettings";

// The proxy switch, server, bypass list and script address, and every connection's options.
std::vector<RepairPlace> ProxyRepairPlaces();
std::vector<LastingEffect> ProxyLastingEffects();

}  // namespace QV
