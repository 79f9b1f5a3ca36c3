// The module object the host receives from CreateObject.
#pragma once

#include "linkmend/linkmend.h"
#include "module/operator.h"

namespace QV {

class QVLinkmendModule final : public QVRefCountImpl1<ILinkmendModule> {
 public:
  QVLinkmendModule() = default;

  void* DeletingDestructor(unsigned flags) override;
  std::int32_t Release() override;

  std::int32_t Initialize() override;
  void Stop() override;
  void SetCallback(ILinkmendCallback* callback) override;
  bool Start(std::int32_t mode) override;
  void SetStopFlag(bool stop) override;
  std::int32_t StrongRepair() override;

  // For tests: the operator, null until Initialize or SetCallback.
  QVLinkmendOperater* operater() const { return operator_; }

 private:
  template <class T>
  friend void* DestroyAs(T* self, unsigned flags);
  ~QVLinkmendModule();
  bool EnsureOperator();
  static void DestroyDeferred(void* self);

  QVLinkmendOperater* operator_ = nullptr;
};

}  // namespace QV
