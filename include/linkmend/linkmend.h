// The host-facing interface of Linkmend.dll: everything a host compiles against.
#pragma once

#include <stdint.h>

#include "linkmend/linkmend_data.h"
#include "linkmend/refcount.h"

namespace QV {

// Interface identifier in the usual GUID layout.
struct LinkmendIid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

// {B2072C6F-B234-4166-9B5C-A9961D2B37A1}
const LinkmendIid IID_ILinkmendModule = {
    0xB2072C6Fu, 0xB234, 0x4166, {0x9B, 0x5C, 0xA9, 0x96, 0x1D, 0x2B, 0x37, 0xA1}};

// Pass modes accepted by Start.
enum LinkmendMode {
  kModeCheck = 0,
  kModeRepair = 2,
  kModeRepairAll = 4,
  kModeStrongRepair = 5,
};

class ILinkmendModule : public IRefCount {
 public:
  virtual int32_t Initialize() = 0;                          // slot 4: always 0
  virtual void Stop() = 0;                                   // slot 5
  virtual void SetCallback(ILinkmendCallback* callback) = 0; // slot 6: stored, not counted
  virtual bool Start(int32_t mode) = 0;                      // slot 7
  virtual void SetStopFlag(bool stop) = 0;                   // slot 8
  virtual int32_t StrongRepair() = 0;                        // slot 9: 9 launched, 8 not

 protected:
  ~ILinkmendModule() {}
};

}  // namespace QV

// The one exported function (cdecl, undecorated). Stores a module with reference count 1 in *out
// and returns true when iid names ILinkmendModule; otherwise returns false and leaves *out alone.
extern "C" bool CreateObject(const QV::LinkmendIid* iid, void** out);

static_assert(sizeof(QV::LinkmendIid) == 16, "interface identifier is 16 bytes");
