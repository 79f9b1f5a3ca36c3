// Short names of record kinds and states, as the host's record trace prints them.
#pragma once

#include <cstdint>
#include <string>

#include "report/run_record.h"

namespace QV {
namespace report {

// "check", "check-stopped", "repair", "repair-stopped", "repair-all", "strong-repair"; "?" otherwise.
const char* KindName(int32_t kind);
// "stopped", "check-started", "fault", "sound", ...; "?" for a code records do not use.
const char* StateName(int32_t state);
// Short item names: "adapter-link", "ip-config", ..., "pass"; "?" otherwise.
const char* ItemKey(int32_t itemId);

// One line with every field of the record:
// "record kind=0(check) state=3(sound) item=0(adapter-link) code=0x0 flags=0x0 tally=0 extra=0
//  percent=16 pace=1 last=0" (on one line, no line break at the end).
std::string RecordTraceLine(const RecordCopy& record);

}  // namespace report
}  // namespace QV
