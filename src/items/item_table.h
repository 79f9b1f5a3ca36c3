// The fixed table of items and the rows through which the operator creates and calls them.
#pragma once

#include <array>
#include <cstdint>

#include "items/net_fix_item.h"
#include "support/ref_ptr.h"

namespace QV {

// One row of the operator's item table.
struct ItemSlot {
  std::int32_t id = 0;
  RefPtr<INetFixItem> item;  // created on first need, kept for the operator's life
  std::uint32_t result = 0;  // fault word of the item's latest Check
};

using ItemSlots = std::array<ItemSlot, kNetFixItemCount>;

// Row k gets id k; items are released and stored results cleared.
void ResetSlots(ItemSlots& slots);

// The item class for id 0..6 (compared as unsigned) with one reference owned by the caller;
// null for any other id or a class the module does not have.
RefPtr<INetFixItem> CreateNetFixItem(std::int32_t id);

// Runs one item's check through the table: step lines, lazy creation, Check, stored result.
void CheckItem(ItemSlots& slots, std::int32_t id, std::uint32_t* fault);

// Runs one item's repair: step lines, lazy creation, every row's stored result through
// SetItemResult, then Repair.
void RepairItem(ItemSlots& slots, std::int32_t id, std::uint32_t checkFault, std::uint32_t* result);

// Writes "第 N 步检测：开始" and its siblings through MyOutput.
void ReportStep(std::int32_t step, bool start, bool check);

namespace testing {

// Makes CreateNetFixItem build items through factory (null restores the module's own classes).
// The factory returns an item with one reference owned by the caller, or null.
using NetFixItemFactory = INetFixItem* (*)(std::int32_t id);
void SetNetFixItemFactory(NetFixItemFactory factory);

}  // namespace testing
}  // namespace QV
