// The progress record the module hands to the host's callback, one per event of a pass.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "linkmend/refcount.h"

namespace QV {

// How far the pass is.
struct ProgressInfo {
  bool last;        // true in the record that ends the pass normally
  int32_t percent;  // progress value; may exceed 100
  int32_t pace;     // 1 in check records; derived from the faults still queued in repair records

  ProgressInfo() : last(false), percent(0), pace(1) {}
};

// What happened. Also the element of the module's fault queues.
struct ResultInfo {
  int32_t kind;    // record kind 0..5
  int32_t state;   // state code -1..10
  int32_t itemId;  // item 0..6, or 7 for the pass as a whole
  int32_t code;    // an item's fault word or a repair result
  int32_t flags;   // pass flags (repair records)
  int32_t tally;   // a pass counter; meaning by kind
  int32_t extra;   // a second pass counter; meaning by kind

  ResultInfo() : kind(0), state(-1), itemId(0), code(0), flags(0), tally(0), extra(0) {}
};

// Record kinds.
enum RecordKind {
  kKindCheck = 0,
  kKindCheckStopped = 1,
  kKindRepair = 2,
  kKindRepairStopped = 3,
  kKindRepairAll = 4,
  kKindStrongRepair = 5,
};

// State codes.
enum RecordState {
  kStateStopped = -1,
  kStateCheckStarted = 1,
  kStateFault = 2,
  kStateSound = 3,
  kStateRepairStarted = 4,
  kStateRepairFailed = 5,
  kStateRepairAllFailed = 6,
  kStateRepairAllSound = 7,
  kStateToolMissing = 8,
  kStateToolLaunched = 9,
  kStateRepairNeedsRestart = 10,
};

const int32_t kPassItemId = 7;
const uint32_t kRepairResultRestart = 0x10000;

// Table: slot 0 the deleting destructor, slot 1 DeleteThis. A record reaches the host with count
// 1; the host owns that reference and releases it when done.
class QVLinkmendData : public QVRefCounted {
 public:
  QVLinkmendData() {}
  void* DeletingDestructor(unsigned flags) override;

  ProgressInfo progress;
  ResultInfo result;

 private:
  template <class T>
  friend void* DestroyAs(T* self, unsigned flags);
  ~QVLinkmendData() {}
};

// The host's callback. The module calls slot 0 only, once per record, on its worker thread.
class ILinkmendCallback {
 public:
  virtual void OnProgress(QVLinkmendData* data) = 0;

 protected:
  ~ILinkmendCallback() {}
};

}  // namespace QV

// The layout a 32-bit host reads: table pointer, count, ProgressInfo, ResultInfo.
#if defined(_M_IX86) || defined(__i386__)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
static_assert(sizeof(QV::ProgressInfo) == 12, "ProgressInfo layout");
static_assert(sizeof(QV::ResultInfo) == 28, "ResultInfo layout");
static_assert(offsetof(QV::QVLinkmendData, progress) == 8, "QVLinkmendData.progress offset");
static_assert(offsetof(QV::QVLinkmendData, result) == 20, "QVLinkmendData.result offset");
static_assert(sizeof(QV::QVLinkmendData) == 48, "QVLinkmendData size");
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#endif
