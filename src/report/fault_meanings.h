// What the items' fault words mean, bit by bit, for a person reading a report, as the item
// catalogue gives them for each item's check and for what its repair leaves behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "linkmend/item_catalogue.h"

namespace QV {
namespace report {

const int32_t kItemCount = catalogue::kItemCount;

// "adapter link", "IP configuration", ... for ids 0 to 6, "pass" for 7, "unknown item" otherwise.
const char* ItemName(int32_t itemId);

// One line per set bit of the fault word a check reported, in ascending bit order. A bit the item
// does not define reads "unknown bit 0x...". Empty for 0.
std::vector<std::string> CheckFaultMeanings(int32_t itemId, uint32_t fault);

// The same for the word an item's repair leaves: what is still wrong after the repair.
std::vector<std::string> RepairResultMeanings(int32_t itemId, uint32_t result);

// What a person can try next for an item whose fault the module cannot repair itself (the adapter
// link, the web beyond this machine); empty for the items whose repair is the answer.
std::string Advice(int32_t itemId, uint32_t fault);

}  // namespace report
}  // namespace QV
