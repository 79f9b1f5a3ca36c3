// The module-wide network-reachable flag: whether the last check of the adapter link item got an
// answer from the web. Every such check writes it; the configuration, DHCP and DNS checks of the
// same pass read it to skip work that only matters when the web is unreachable. False at load.
#pragma once

namespace QV {

bool IsNetworkReachable();
void SetNetworkReachable(bool reachable);

}  // namespace QV
