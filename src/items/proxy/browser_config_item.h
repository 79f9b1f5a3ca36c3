// Item 5: whether the default (LAN) connection's browser settings send traffic through a proxy
// server or an automatic configuration script. The repair switches the connection to direct
// access and tells WinINet that its settings changed.
#pragma once

#include "items/net_fix_item.h"

namespace QV {

class QVNetFixBrowserConfig final : public QVRefCountImpl1<INetFixItem> {
 public:
  enum : std::uint32_t { kProxyInUse = catalogue::proxy::kProxyInUse };

  void* DeletingDestructor(unsigned flags) override;
  void SetItemResult(std::int32_t itemId, std::uint32_t fault) override;
  // A connection that WinINet cannot describe counts as sound. Automatic detection alone is no
  // fault.
  void Check(std::uint32_t* fault) override;
  // Re-registers the browser components once per module load, then replaces every flag of the
  // connection with "direct"; the proxy and script texts stay stored.
  void Repair(std::uint32_t checkFault, std::uint32_t* result) override;

 private:
  template <class T>
  friend void* DestroyAs(T* self, unsigned flags);
  ~QVNetFixBrowserConfig() = default;
};

}  // namespace QV
