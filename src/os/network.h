// IP Helper, Winsock names, NDIS queries through the adapter's device.
#pragma once

namespace os {

class Network {
 public:
  virtual ~Network() = default;
};

}  // namespace os
