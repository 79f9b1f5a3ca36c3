// The change report: what the passes changed on the simulated machine, for people and as JSON.
#pragma once

#include <optional>
#include <string>

#include <json/json.h>

#include "machine_changes.h"

namespace linkmend_sim {

// "REG_DWORD 0x1", "REG_SZ \"text\"", "REG_MULTI_SZ [\"a\", \"b\"]", "(absent)".
std::string FormatRegValue(const std::optional<os::RegValue>& value);
std::string ChangesText(const MachineChanges& changes);
Json::Value ChangesJson(const MachineChanges& changes);

}  // namespace linkmend_sim
