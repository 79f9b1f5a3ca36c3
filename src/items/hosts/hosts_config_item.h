// Item 4: whether the hosts file holds lines other than comments, the localhost line and the
// suite's anti-hijack pins.
#pragma once

#include "items/net_fix_item.h"

namespace QV {

class QVNetFixHostsConfig final : public QVRefCountImpl1<INetFixItem> {
 public:
  enum : std::uint32_t { kHostsFault = catalogue::hosts_file::kForeignLines };

  void* DeletingDestructor(unsigned flags) override;
  void SetItemResult(std::int32_t itemId, std::uint32_t fault) override;
  // Fault 1 when the hosts file holds an unacceptable line; 0 when the store cannot be set up.
  void Check(std::uint32_t* fault) override;
  // Comments out every unacceptable line, whatever the check found; 1 when that fails.
  void Repair(std::uint32_t checkFault, std::uint32_t* result) override;

 private:
  template <class T>
  friend void* DestroyAs(T* self, unsigned flags);
  ~QVNetFixHostsConfig() = default;
};

}  // namespace QV
