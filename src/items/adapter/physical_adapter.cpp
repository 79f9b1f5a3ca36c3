// Physical adapters and installed network cards, as the registry describes them.
#include "items/adapter/physical_adapter.h"

#include <string>
#include <vector>

#include "os/registry_key.h"
#include "support/code_page.h"
#include "support/text_util.h"

namespace QV {
namespace {

// The network adapter device class; each numbered subkey is one adapter whose NetCfgInstanceID and
// Characteristics are read.
constexpr const wchar_t* kNetClassKey =
    L"System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002bE10318}";
constexpr const wchar_t* kNetworkCardsKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
// Bit of Characteristics that marks a physical adapter: an entry with 0x84 passes, one with 0x81
// does not.
constexpr std::uint32_t kNcfPhysical = 0x4;

// Description words of virtual and VPN adapters.
constexpr const wchar_t* kVirtualKeywords[] = {L"VMware", L"Anchorfree", L"TAP-Win32", L"VPN"};

}  // namespace

bool QVNetFixItemUtil::IsPhysicalAdapter(const os::AdapterInfo& adapter) {
  // Rejected before the registry is opened, whatever the description says.
  if (adapter.adapterName.empty()) return false;
  const std::wstring adapterName = AnsiToWide(adapter.adapterName.c_str());
  os::RegistryKey classKey;
  // A class key that cannot be opened rejects the adapter without consulting the description.
  if (classKey.Open(os::HkeyLocalMachine(), kNetClassKey, os::kKeyRead) != os::kErrorSuccess) return false;

  for (os::RegistrySubkeyIterator subkey(classKey, 256); subkey.Valid(); ++subkey) {
    os::RegistryKey entry;
    // Opened for all access, so an entry that allows only reading is skipped like a missing one.
    if (entry.Open(classKey.Handle(), subkey.Name(), os::kKeyAllAccess) != os::kErrorSuccess) continue;
    os::RegValue instance;
    if (entry.ReadValue(L"NetCfgInstanceID", 512, &instance) != os::kErrorSuccess) continue;
    const std::wstring instanceId = os::RegDataString(instance.data);
    // Matches when the id equals the name ignoring case or the name contains it, e.g. id {ab-1} in
    // name \DEVICE\{AB-1}; empty ids are skipped since every name contains them.
    if (instanceId.empty() || !(EqualsNoCase(instanceId, adapterName) || ContainsNoCase(adapterName, instanceId))) {
      continue;
    }
    std::uint32_t characteristics = 0;
    if (entry.ReadValueDW(L"Characteristics", &characteristics) != os::kErrorSuccess) continue;
    // The first matching entry with readable Characteristics decides, and later entries are never
    // looked at.
    return (characteristics & kNcfPhysical) != 0;
  }

  // Reached when no entry decided: an empty description is not physical, and otherwise any keyword
  // found case-insensitively anywhere (vpnva contains VPN) marks the adapter virtual.
  if (adapter.description.empty()) return false;
  const std::wstring description = AnsiToWide(adapter.description.c_str());
  for (const wchar_t* keyword : kVirtualKeywords) {
    if (ContainsNoCase(description, keyword)) return false;
  }
  return true;
}

void QVNetFixItemUtil::GetInstalledNetCards(std::vector<std::wstring>* cards) {
  os::RegistryKey cardsKey;
  // Opened for all access; when that fails the list is left untouched.
  if (cardsKey.Open(os::HkeyLocalMachine(), kNetworkCardsKey, os::kKeyAllAccess) != os::kErrorSuccess) return;
  for (os::RegistrySubkeyIterator subkey(cardsKey, 260); subkey.Valid(); ++subkey) {
    os::RegistryKey card;
    os::RegValue service;
    // ServiceName must fit 260 bytes with its terminator: 129 characters fit, 130 do not, and such
    // cards are skipped.
    if (card.Open(cardsKey.Handle(), subkey.Name(), os::kKeyRead) == os::kErrorSuccess &&
        card.ReadValue(L"ServiceName", 260, &service) == os::kErrorSuccess) {
      cards->push_back(os::RegDataString(service.data));
    }
  }
}

}  // namespace QV
