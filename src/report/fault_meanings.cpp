/*
 * Turns an item's fault word into readable lines using the bit tables of the item catalogue.
 * CheckTable and RepairTable pick one of an item's two tables, and Decode matches its entries
 * against the word. Advice searches the check table for the first entry that fits. An item the
 * catalogue does not know gets an empty table, so each set bit reads as unknown.
 */
#include "report/fault_meanings.h"

#include <cstdio>

#include "linkmend/item_catalogue.h"

namespace QV {
namespace report {
namespace {

struct BitTable {
  const catalogue::BitInfo* bits = nullptr;
  size_t count = 0;
};

BitTable CheckTable(int32_t itemId) {
  const catalogue::ItemInfo* item = catalogue::FindItem(itemId);
  return item == nullptr ? BitTable() : BitTable{item->checkBits, item->checkBitCount};
}

BitTable RepairTable(int32_t itemId) {
  const catalogue::ItemInfo* item = catalogue::FindItem(itemId);
  return item == nullptr ? BitTable() : BitTable{item->repairBits, item->repairBitCount};
}

std::string UnknownBits(uint32_t bits) {
  char text[32];
  std::snprintf(text, sizeof text, "unknown bit 0x%X", static_cast<unsigned>(bits));
  return text;
}

// A table entry may name several bits together (0xC0000000); it applies when all of them are set.
// Each remaining bit is reported on its own.
std::vector<std::string> Decode(const BitTable& table, uint32_t word) {
  std::vector<std::string> meanings;
  uint32_t left = word;
  for (size_t i = 0; i < table.count; ++i) {
    const catalogue::BitInfo& entry = table.bits[i];
    // Entries are tried in table order and each match clears its bits, so a later entry sharing a
    // bit with an earlier match cannot match. For word 0xC0000000, an entry for 0xC0000000 gives
    // one line; 0x40000000 alone leaves that entry unmatched and falls through to the loop below.
    if ((left & entry.bits) == entry.bits) {
      meanings.push_back(entry.meaning);
      left &= ~entry.bits;
    }
  }
  // bit doubles until it shifts out past bit 31 and becomes 0, so the loop visits all 32 bits in
  // ascending order.
  for (uint32_t bit = 1; bit != 0; bit <<= 1) {
    if (left & bit) meanings.push_back(UnknownBits(bit));
  }
  return meanings;
}

}  // namespace

const char* ItemName(int32_t itemId) {
  if (const catalogue::ItemInfo* item = catalogue::FindItem(itemId)) return item->name;
  return itemId == kPassItemId ? "pass" : "unknown item";
}

std::vector<std::string> CheckFaultMeanings(int32_t itemId, uint32_t fault) {
  return Decode(CheckTable(itemId), fault);
}

std::vector<std::string> RepairResultMeanings(int32_t itemId, uint32_t result) {
  return Decode(RepairTable(itemId), result);
}

std::string Advice(int32_t itemId, uint32_t fault) {
  if (fault == 0) return std::string();
  const catalogue::ItemInfo* item = catalogue::FindItem(itemId);
  if (item == nullptr) return std::string();
  for (size_t i = 0; i < item->checkBitCount; ++i) {
    const catalogue::BitInfo& entry = item->checkBits[i];
    // The first entry whose bits are all set and that carries advice wins, so for a word with
    // several bits the table's order decides.
    if ((fault & entry.bits) == entry.bits && entry.advice != nullptr) return entry.advice;
  }
  return item->advice != nullptr ? item->advice : std::string();
}

}  // namespace report
}  // namespace QV
