/*
 * ScopedScriptedItems points the item factory at MakeScriptedItem and the shared g_script at a
 * test's ItemScript. Each item made then answers Check and Repair from that script and logs the
 * call. RecordingCallback stores a description of each progress record, with the tick and
 * reference count seen, and then releases the record. g_script is a single global, so a nested
 * scope replaces the script, and ending either scope clears it.
 */
#include "testing/pass_test_support.h"

#include <algorithm>
#include <cstdio>

#include "os/machine.h"

namespace QV {
namespace testing {
namespace {

ItemScript* g_script = nullptr;

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%x", value);
  return text;
}

class ScriptedItem final : public QVRefCountImpl1<INetFixItem> {
 public:
  explicit ScriptedItem(std::int32_t id) : id_(id) {}
  // Runs the private destructor and frees the memory only when bit 0 of flags is set.
  void* DeletingDestructor(unsigned flags) override {
    this->~ScriptedItem();
    if ((flags & 1u) != 0) ::operator delete(this);
    return this;
  }
  void SetItemResult(std::int32_t itemId, std::uint32_t fault) override {
    // Only the item with id kItemDns logs results, as "itemId=0xfault", e.g. "5=0x4".
    if (id_ == kItemDns) g_script->dnsItemResults.push_back(std::to_string(itemId) + "=" + Hex(fault));
  }
  void Check(std::uint32_t* fault) override {
    g_script->calls.push_back("check " + std::to_string(id_));
    if (g_script->checkMs[id_] != 0) os::CurrentMachine().clock().Sleep(g_script->checkMs[id_]);
    if (g_script->onCheck) g_script->onCheck(id_);
    *fault = g_script->faults[id_];
  }
  void Repair(std::uint32_t checkFault, std::uint32_t* result) override {
    g_script->calls.push_back("repair " + std::to_string(id_) + " " + Hex(checkFault));
    // Results are used front to back. With {4} queued, the first repair gives 4 and every later
    // repair gives 0.
    std::deque<std::uint32_t>& results = g_script->repairResults[id_];
    *result = results.empty() ? 0 : results.front();
    if (!results.empty()) results.pop_front();
    if (g_script->onRepair) g_script->onRepair(id_);
  }

 private:
  ~ScriptedItem() = default;
  const std::int32_t id_;
};

INetFixItem* MakeScriptedItem(std::int32_t id) {
  const std::vector<std::int32_t>& missing = g_script->missing;
  // An id listed in missing yields null, and created counts only items actually made.
  if (std::find(missing.begin(), missing.end(), id) != missing.end()) return nullptr;
  ++g_script->created[id];
  ScriptedItem* item = new ScriptedItem(id);
  // The reference taken here goes to the caller along with the item.
  item->AddRef();
  return item;
}

}  // namespace

ScopedScriptedItems::ScopedScriptedItems(ItemScript* script) {
  g_script = script;
  SetNetFixItemFactory(&MakeScriptedItem);
}

ScopedScriptedItems::~ScopedScriptedItems() {
  // The factory is cleared before the script, so no item can be made while g_script is null.
  SetNetFixItemFactory(nullptr);
  g_script = nullptr;
}

std::string Describe(const ResultInfo& r, const ProgressInfo& p) {
  char text[160];
  std::snprintf(text, sizeof(text), "k%d s%d i%d c%x f%x t%d x%d l%d p%d v%d", r.kind, r.state, r.itemId,
                static_cast<unsigned>(r.code), static_cast<unsigned>(r.flags), r.tally, r.extra, p.last ? 1 : 0,
                p.percent, p.pace);
  return text;
}

void RecordingCallback::OnProgress(QVLinkmendData* data) {
  // The reference count is sampled before this callback's Release, so it shows what the host
  // received.
  SeenRecord seen{Describe(data->result, data->progress), data->result, data->progress,
                  os::CurrentMachine().clock().GetTickCount(), data->GetRefCount()};
  {
    std::lock_guard<std::mutex> hold(lock_);
    records_.push_back(seen);
  }
  data->Release();
  // onRecord runs outside the lock, so it may call records() without deadlocking on the
  // non-recursive mutex.
  if (onRecord) onRecord(seen.result);
}

std::vector<SeenRecord> RecordingCallback::records() const {
  std::lock_guard<std::mutex> hold(lock_);
  return records_;
}

std::vector<std::string> RecordingCallback::texts() const {
  std::vector<std::string> texts;
  for (const SeenRecord& record : records()) texts.push_back(record.text);
  return texts;
}

QVLinkmendModule* NewModule() {
  void* out = nullptr;
  // The double cast applies the pointer adjustment from the interface to the class.
  if (!CreateObject(&IID_ILinkmendModule, &out)) return nullptr;
  return static_cast<QVLinkmendModule*>(static_cast<ILinkmendModule*>(out));
}

}  // namespace testing
}  // namespace QV
