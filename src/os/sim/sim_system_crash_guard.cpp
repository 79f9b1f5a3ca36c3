// The simulated crash guard: a structured exception raised in an entry point ends the guarded
// routine there.
#include "os/sim/sim_system.h"

namespace os {
namespace sim {

bool SimSystem::CallGuarded(GuardedRoutine routine, void* context) {
  try {
    routine(context);
    return true;
  } catch (const RaisedException&) {
    return false;
  }
}

}  // namespace sim
}  // namespace os
