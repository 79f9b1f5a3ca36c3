/*
 * Turns record kind and state codes and item ids into short names, and builds a one-line trace of
 * every field of a record. Unknown kinds, states and items map to "?", so a trace line can always
 * be printed. Item names come from the item catalogue, and the pass id is named "pass".
 */
#include "report/record_names.h"

#include <cstdio>

#include "linkmend/item_catalogue.h"

namespace QV {
namespace report {

const char* KindName(int32_t kind) {
  switch (kind) {
    case kKindCheck: return "check";
    case kKindCheckStopped: return "check-stopped";
    case kKindRepair: return "repair";
    case kKindRepairStopped: return "repair-stopped";
    case kKindRepairAll: return "repair-all";
    case kKindStrongRepair: return "strong-repair";
    default: return "?";
  }
}

const char* StateName(int32_t state) {
  switch (state) {
    case kStateStopped: return "stopped";
    case kStateCheckStarted: return "check-started";
    case kStateFault: return "fault";
    case kStateSound: return "sound";
    case kStateRepairStarted: return "repair-started";
    case kStateRepairFailed: return "repair-failed";
    case kStateRepairAllFailed: return "some-repairs-failed";
    case kStateRepairAllSound: return "all-repaired";
    case kStateToolMissing: return "tool-missing";
    case kStateToolLaunched: return "tool-launched";
    case kStateRepairNeedsRestart: return "repaired-restart-needed";
    default: return "?";
  }
}

const char* ItemKey(int32_t itemId) {
  // A catalogue entry wins; only an id the catalogue does not know falls through to the pass-id
  // test.
  if (const catalogue::ItemInfo* item = catalogue::FindItem(itemId)) return item->key;
  return itemId == kPassItemId ? "pass" : "?";
}

std::string RecordTraceLine(const RecordCopy& record) {
  const ResultInfo& r = record.result;
  // Only check and repair records name an item; the others speak for the pass as a whole.
  const bool namesItem = r.kind == kKindCheck || r.kind == kKindRepair;
  // Only a record that names no item and carries the pass id skips the lookup. A non-check,
  // non-repair record with any other id is still looked up, so an odd id shows as its own name or
  // "?" rather than as "pass".
  const char* itemKey = namesItem || r.itemId != kPassItemId ? ItemKey(r.itemId) : "pass";
  const ProgressInfo& p = record.progress;
  char line[320];
  // snprintf cuts the text to the 320-byte buffer and always ends it with a terminator. Code and
  // flags are cast to unsigned for the hex fields.
  std::snprintf(line, sizeof line,
                "record kind=%d(%s) state=%d(%s) item=%d(%s) code=0x%x flags=0x%x tally=%d extra=%d percent=%d "
                "pace=%d last=%d",
                static_cast<int>(r.kind), KindName(r.kind), static_cast<int>(r.state), StateName(r.state),
                static_cast<int>(r.itemId), itemKey, static_cast<unsigned>(r.code),
                static_cast<unsigned>(r.flags), static_cast<int>(r.tally), static_cast<int>(r.extra),
                static_cast<int>(p.percent), static_cast<int>(p.pace), p.last ? 1 : 0);
  return line;
}

}  // namespace report
}  // namespace QV
