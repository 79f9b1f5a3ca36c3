// Item 6: whether this machine can fetch a web page over HTTP.
#pragma once

#include "items/net_fix_item.h"

namespace QV {

class QVNetFixURLTest final : public QVRefCountImpl1<INetFixItem> {
 public:
  enum : std::uint32_t { kProbeFailed = catalogue::web::kProbeFailed };

  void* DeletingDestructor(unsigned flags) override;
  void SetItemResult(std::int32_t itemId, std::uint32_t fault) override;
  // Fault bit 1 when the HTTP probe gets no response.
  void Check(std::uint32_t* fault) override;
  // Re-registers the browser components once per module load, then probes again when the check
  // had found a fault.
  void Repair(std::uint32_t checkFault, std::uint32_t* result) override;

 private:
  template <class T>
  friend void* DestroyAs(T* self, unsigned flags);
  ~QVNetFixURLTest() = default;
};

}  // namespace QV
