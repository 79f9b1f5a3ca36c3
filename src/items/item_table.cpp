/*
 * Builds network items from their ids and runs their checks and repairs through a table of rows.
 * CheckItem and RepairItem find a row by id, create its item on first use and bracket the call
 * with step lines numbered by row. A check stores its fault word in the row, and each later repair
 * hands the stored words to its item. A test factory, when set, replaces the module's own classes.
 */
#include "items/item_table.h"

#include <atomic>
#include <new>
#include <string>

#include "items/proxy/browser_config_item.h"
#include "items/connection/connect_config_item.h"
#include "items/connection/dhcp_service_item.h"
#include "items/dns/dns_service_item.h"
#include "items/adapter/hardware_config_item.h"
#include "items/hosts/hosts_config_item.h"
#include "items/net_fix_item_util.h"
#include "items/web/url_test_item.h"
#include "os/machine.h"

namespace QV {
namespace {


// Null means the module's own classes are built; it changes only through SetNetFixItemFactory and
// ResetFactory.
std::atomic<testing::NetFixItemFactory> g_factory{nullptr};

void ResetFactory() { g_factory.store(nullptr); }

ItemSlot* FindSlot(ItemSlots& slots, std::int32_t id, int* index) {
  // Scans from the last row down, so with a repeated id the highest row wins; index gets the row,
  // which then numbers the step lines.
  for (int row = kNetFixItemCount - 1; row >= 0; --row) {
    if (slots[row].id == id) {
      *index = row;
      return &slots[row];
    }
  }
  return nullptr;
}

// The row's item, created on first need.
INetFixItem* EnsureItem(ItemSlot& slot) {
  // A failed creation leaves the row empty, so the next call tries again.
  if (!slot.item) slot.item = CreateNetFixItem(slot.id);
  return slot.item.get();
}

}  // namespace

void ResetSlots(ItemSlots& slots) {
  for (int row = 0; row < kNetFixItemCount; ++row) {
    slots[row].id = catalogue::kItems[row].id;
    slots[row].item.reset();
    slots[row].result = 0;
  }
}

RefPtr<INetFixItem> CreateNetFixItem(std::int32_t id) {
  // The unsigned compare also refuses negatives: -1 becomes 4294967295 and goes out with the
  // over-large ids.
  if (static_cast<std::uint32_t>(id) >= static_cast<std::uint32_t>(kNetFixItemCount)) return {};
  // The factory's item already carries the caller's reference, so it is adopted without an AddRef.
  if (testing::NetFixItemFactory factory = g_factory.load()) return RefPtr<INetFixItem>::Adopt(factory(id));
  INetFixItem* item = nullptr;
  switch (id) {
    case kItemHardware: item = new (std::nothrow) QVNetFixHardwareConfig(); break;
    case kItemConnect: item = new (std::nothrow) QVNetFixConnectConfig(); break;
    case kItemDhcp: item = new (std::nothrow) QVNetFixDHCPService(); break;
    case kItemDns: item = new (std::nothrow) QVNetFixDNSService(); break;
    case kItemHosts: item = new (std::nothrow) QVNetFixHostsConfig(); break;
    case kItemBrowser: item = new (std::nothrow) QVNetFixBrowserConfig(); break;
    case kItemUrlTest: item = new (std::nothrow) QVNetFixURLTest(); break;
    default: break;
  }
  if (item == nullptr) return {};
  item->AddRef();
  return RefPtr<INetFixItem>::Adopt(item);
}

void ReportStep(std::int32_t step, bool start, bool check) {
  std::wstring text = L"第 " + std::to_wstring(step) + L" 步";
  text += check ? L"检测" : L"修复";
  text += L"：";
  text += start ? L"开始" : L"结束";
  text += L"\r\n";
  QVNetFixItemUtil::MyOutput(text.c_str());
}

void CheckItem(ItemSlots& slots, std::int32_t id, std::uint32_t* fault) {
  *fault = 0;
  int row = 0;
  ItemSlot* slot = FindSlot(slots, id, &row);
  if (slot == nullptr) {
    QVNetFixItemUtil::MyOutput(L"错误的检测类型\r\n");
    return;
  }
  ReportStep(row, true, true);
  if (INetFixItem* item = EnsureItem(*slot)) {
    item->Check(fault);
    slot->result = *fault;
  }
  ReportStep(row, false, true);
}

void RepairItem(ItemSlots& slots, std::int32_t id, std::uint32_t checkFault, std::uint32_t* result) {
  *result = 0;
  int row = 0;
  ItemSlot* slot = FindSlot(slots, id, &row);
  if (slot == nullptr) {
    QVNetFixItemUtil::MyOutput(L"错误的修复类型\r\n");
    return;
  }
  ReportStep(row, true, false);
  INetFixItem* item = EnsureItem(*slot);
  if (item == nullptr) {
    ReportStep(row, false, false);
    return;
  }
  // Rows not checked since ResetSlots pass 0, and the item's own row is included.
  for (const ItemSlot& other : slots) item->SetItemResult(other.id, other.result);
  item->Repair(checkFault, result);
  ReportStep(row, false, false);
}

namespace testing {

void SetNetFixItemFactory(NetFixItemFactory factory) {
  os::testing::RegisterStateReset(&ResetFactory);
  g_factory.store(factory);
}

}  // namespace testing
}  // namespace QV
