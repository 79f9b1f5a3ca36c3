// Physical adapters and installed network cards, as the registry describes them.
#pragma once

#include <string>
#include <vector>

#include "os/network.h"

namespace QV {
namespace QVNetFixItemUtil {

// False for virtual and VPN adapters: decided by the network class key's Characteristics when
// an entry there names the adapter, else by keywords of the description.
bool IsPhysicalAdapter(const os::AdapterInfo& adapter);
// Appends the service name of every installed network card.
void GetInstalledNetCards(std::vector<std::wstring>* cards);

}  // namespace QVNetFixItemUtil
}  // namespace QV
