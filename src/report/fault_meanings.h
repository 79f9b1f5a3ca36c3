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

// What a person can do about a check's fault word when the item's own repair did not clear it:
// the advice of its first set bit that has one, else the item's; empty for 0.
std::string Advice(int32_t itemId, uint32_t fault);

// The same for the word a repair left (the "Dhcp" service that did not start: restart Windows).
std::string RepairAdvice(int32_t itemId, uint32_t result);

// False for the items whose faults their own repair cannot clear (the cable, the web beyond this
// machine): their advice is worth showing after a check.
bool RepairIsTheAnswer(int32_t itemId);

// Whether the strong repair can help a fault word of the item: the IP configuration, DHCP and DNS
// items, and an adapter link without a usable adapter (not an unplugged cable or a missing card).
bool StrongRepairHelps(int32_t itemId, uint32_t fault);

}  // namespace report
}  // namespace QV
