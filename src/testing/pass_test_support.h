// Scripted items and a recording host callback for tests of the passes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "items/item_table.h"
#include "linkmend/linkmend.h"
#include "module/module.h"

namespace QV {
namespace testing {

// What the scripted items answer, and what they were asked.
struct ItemScript {
  std::array<std::uint32_t, kNetFixItemCount> faults{};
  std::array<std::deque<std::uint32_t>, kNetFixItemCount> repairResults;  // 0 once used up
  std::array<std::uint32_t, kNetFixItemCount> checkMs{};                   // time a check takes
  std::array<int, kNetFixItemCount> created{};
  std::vector<std::int32_t> missing;                                       // ids without a class
  std::vector<std::string> calls;                                          // "check 3", "repair 3 0x4"
  std::vector<std::string> dnsItemResults;                                 // SetItemResult seen by item 3
  std::function<void(std::int32_t id)> onCheck;   // after the check's own sleep
  std::function<void(std::int32_t id)> onRepair;
};

// Installs the scripted items for the scope; the script must outlive it.
class ScopedScriptedItems {
 public:
  explicit ScopedScriptedItems(ItemScript* script);
  ~ScopedScriptedItems();
};

struct SeenRecord {
  std::string text;  // "k0 s1 i0 c0 f0 t0 x0 l0 p8 v1"
  ResultInfo result;
  ProgressInfo progress;
  std::uint32_t tick;
  std::int32_t refCount;
};

// A host callback that keeps a description of every record and releases it.
class RecordingCallback final : public ILinkmendCallback {
 public:
  void OnProgress(QVLinkmendData* data) override;
  std::vector<SeenRecord> records() const;
  std::vector<std::string> texts() const;
  std::function<void(const ResultInfo&)> onRecord;

 private:
  mutable std::mutex lock_;
  std::vector<SeenRecord> records_;
};

std::string Describe(const ResultInfo& result, const ProgressInfo& progress);

// A module made through CreateObject, as a host gets it.
QVLinkmendModule* NewModule();

}  // namespace testing
}  // namespace QV
