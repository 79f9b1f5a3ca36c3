// The module's one exported function.
#include <cstdint>
#include <cstring>
#include <new>

#include "linkmend/linkmend.h"
#include "module/module.h"

// Creates a module only for the module interface id, comparing the id's 16 bytes as four 32-bit
// words. The new module gets one AddRef for the caller, and a null argument, another id, a failed
// allocation or an exception gives false.
extern "C" bool CreateObject(const QV::LinkmendIid* iid, void** out) {
  try {
    if (out == nullptr || iid == nullptr) return false;
    std::uint32_t given[4];
    std::uint32_t wanted[4];
    std::memcpy(given, iid, sizeof(given));
    std::memcpy(wanted, &QV::IID_ILinkmendModule, sizeof(wanted));
    for (int i = 0; i < 4; ++i) {
      if (given[i] != wanted[i]) return false;
    }
    QV::QVLinkmendModule* module = new (std::nothrow) QV::QVLinkmendModule();
    if (module == nullptr) return false;
    module->AddRef();
    *out = static_cast<QV::ILinkmendModule*>(module);
    return true;
  } catch (...) {
    return false;
  }
}
