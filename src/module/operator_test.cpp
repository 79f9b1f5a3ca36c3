// The passes as the host sees them: every record, in order, with every field.
#include "module/operator.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "support/log.h"
#include "testing/pass_test_support.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;
using testing::ItemScript;
using testing::RecordingCallback;
using Texts = std::vector<std::string>;

// Runs passes through a real module on a virtual clock, with the items driven by ItemScript; the
// callback keeps every record, so a test compares the texts each pass adds.
class PassTest : public ::testing::Test {
 protected:
  // The start tick is a parameter so that a subclass can begin just below the 32-bit wrap.
  explicit PassTest(std::uint32_t startTick = 1000000) : machine_(os::sim::ClockMode::kVirtual, startTick) {}
  void SetUp() override {
    module_ = testing::NewModule();
    ASSERT_NE(nullptr, module_);
    module_->Initialize();
    module_->SetCallback(&callback_);
  }
  // A test that releases the module itself sets module_ to null first.
  void TearDown() override {
    if (module_ != nullptr) module_->Release();
  }

  // Runs one pass to its end and returns the records it sent.
  Texts Run(std::int32_t mode) {
    // Records from earlier passes stay in the callback, so only the ones after this index belong
    // to this pass.
    const std::size_t before = callback_.records().size();
    EXPECT_TRUE(module_->Start(mode));
    // Run performs one pass and returns, so joining the worker's thread waits for the whole pass.
    module_->operater()->thread()->Join();
    Texts texts = callback_.texts();
    return Texts(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end());
  }

  ScopedMachineForTesting machine_;
  ItemScript script_;
  testing::ScopedScriptedItems items_{&script_};
  RecordingCallback callback_;
  QVLinkmendModule* module_ = nullptr;
};

// Each of the seven items gives a started and a finished record in id order, and only the final
// record is marked last.
TEST_F(PassTest, CheckWithoutFaultSendsFourteenRecords) {
  const Texts expected = {
      "k0 s1 i0 c0 f0 t0 x0 l0 p8 v1",  "k0 s3 i0 c0 f0 t0 x0 l0 p16 v1", "k0 s1 i1 c0 f0 t0 x0 l0 p24 v1",
      "k0 s3 i1 c0 f0 t0 x0 l0 p32 v1", "k0 s1 i2 c0 f0 t0 x0 l0 p40 v1", "k0 s3 i2 c0 f0 t0 x0 l0 p48 v1",
      "k0 s1 i3 c0 f0 t0 x0 l0 p56 v1", "k0 s3 i3 c0 f0 t0 x0 l0 p64 v1", "k0 s1 i4 c0 f0 t0 x0 l0 p72 v1",
      "k0 s3 i4 c0 f0 t0 x0 l0 p80 v1", "k0 s1 i5 c0 f0 t0 x0 l0 p88 v1", "k0 s3 i5 c0 f0 t0 x0 l0 p96 v1",
      "k0 s1 i6 c0 f0 t0 x0 l0 p98 v1", "k0 s3 i6 c0 f0 t0 x0 l1 p113 v1"};
  EXPECT_EQ(expected, Run(kModeCheck));
  // Each record arrives with one reference, the one Send adds before OnProgress.
  for (const testing::SeenRecord& record : callback_.records()) EXPECT_EQ(1, record.refCount);
  // Nothing found, nothing to repair.
  EXPECT_EQ(Texts{}, Run(kModeRepair));
}

TEST_F(PassTest, AdapterLinkFaultEndsTheCheckAndIsTheOnlyRepair) {
  // Item 0 is the adapter link item, so its fault clears the check queue; item 3's fault is never
  // found, and only item 0 is repaired.
  script_.faults[0] = 0x2;
  script_.faults[3] = 0x4;
  EXPECT_EQ((Texts{"k0 s1 i0 c0 f0 t0 x0 l0 p8 v1", "k0 s2 i0 c2 f0 t1 x0 l1 p16 v1"}), Run(kModeCheck));
  EXPECT_EQ(Texts{"check 0"}, script_.calls);
  EXPECT_EQ((Texts{"k2 s4 i0 c2 f0 t0 x0 l0 p98 v7", "k2 s3 i0 c2 f0 t0 x0 l1 p100 v100"}), Run(kModeRepair));
}

TEST_F(PassTest, ThreeFaultsAreRepairedInQueueOrder) {
  // Faults reach problemQueue in check order, so the repairs follow ids 1, 3 and 6.
  script_.faults[1] = 0x10;
  script_.faults[3] = 0x4;
  script_.faults[6] = 0x1;
  const Texts check = Run(kModeCheck);
  ASSERT_EQ(14u, check.size());
  EXPECT_EQ("k0 s2 i1 c10 f0 t1 x0 l0 p32 v1", check[3]);
  EXPECT_EQ("k0 s2 i3 c4 f0 t2 x0 l0 p64 v1", check[7]);
  EXPECT_EQ("k0 s3 i4 c0 f0 t2 x0 l0 p80 v1", check[9]);
  EXPECT_EQ("k0 s2 i6 c1 f0 t3 x0 l1 p113 v1", check[13]);
  // Percent and pace come from the count of faults still queued, which drops by one between an
  // item's started and finished records.
  const Texts expected = {"k2 s4 i1 c10 f0 t0 x0 l0 p20 v2", "k2 s3 i1 c10 f0 t0 x0 l0 p0 v4",
                          "k2 s4 i3 c4 f0 t0 x0 l0 p33 v4",  "k2 s3 i3 c4 f0 t0 x0 l0 p0 v7",
                          "k2 s4 i6 c1 f0 t0 x0 l0 p98 v7",  "k2 s3 i6 c1 f0 t0 x0 l1 p100 v100"};
  EXPECT_EQ(expected, Run(kModeRepair));
  // Each fault was repaired once; a further repair pass has nothing left.
  EXPECT_EQ(Texts{}, Run(kModeRepair));
}

TEST_F(PassTest, FailedRepairsAreRetriedFirstWithTheirCheckFaultWord) {
  script_.faults[2] = 0x20;
  script_.faults[5] = 0x3;
  // Item 2's repair fails on each of its two tries.
  script_.repairResults[2] = {8, 8};
  Run(kModeCheck);
  // The failed item 2 goes to retryQueue and the tally counts one failure; item 5 still follows in
  // the same pass.
  EXPECT_EQ((Texts{"k2 s4 i2 c20 f0 t0 x0 l0 p33 v4", "k2 s5 i2 c20 f0 t1 x0 l0 p0 v7",
                   "k2 s4 i5 c3 f0 t0 x0 l0 p98 v7", "k2 s3 i5 c3 f0 t1 x0 l1 p100 v100"}),
            Run(kModeRepair));
  // Only item 2 again; the failure count starts over in each repair pass.
  EXPECT_EQ((Texts{"k2 s4 i2 c20 f0 t0 x0 l0 p98 v7", "k2 s5 i2 c20 f0 t1 x0 l1 p100 v100"}), Run(kModeRepair));
  // Skips the seven check calls; each repair gets the fault word its check found, and item 2 keeps
  // its word on the retry.
  EXPECT_EQ((Texts{"repair 2 0x20", "repair 5 0x3", "repair 2 0x20"}),
            Texts(script_.calls.begin() + 7, script_.calls.end()));
}

TEST_F(PassTest, RestartResultSetsPassFlagsUntilTheNextCheck) {
  script_.faults[1] = 0x10;
  script_.faults[4] = 0x1;
  // Item 1's first repair asks for a restart and its second succeeds.
  script_.repairResults[1] = {0x10000, 0};
  // Item 4 fails with a different result, so its record carries the flags that item 1 set.
  script_.repairResults[4] = {0x10001};
  Run(kModeCheck);
  EXPECT_EQ((Texts{"k2 s4 i1 c10 f0 t0 x0 l0 p33 v4", "k2 s10 i1 c10 f10000 t1 x0 l0 p0 v7",
                   "k2 s4 i4 c1 f0 t0 x0 l0 p98 v7", "k2 s5 i4 c1 f10000 t2 x0 l1 p100 v100"}),
            Run(kModeRepair));
  // The flags accumulate over repair passes even when the repair now succeeds.
  EXPECT_EQ((Texts{"k2 s4 i1 c10 f0 t0 x0 l0 p33 v4", "k2 s3 i1 c10 f10000 t0 x0 l0 p0 v7",
                   "k2 s4 i4 c1 f0 t0 x0 l0 p98 v7", "k2 s3 i4 c1 f10000 t0 x0 l1 p100 v100"}),
            Run(kModeRepair));
  // The check pass calls ResetQueues, which clears passFlags, so the repair after it reports no
  // flags.
  Run(kModeCheck);
  script_.repairResults[1] = {0};
  EXPECT_EQ("k2 s3 i1 c10 f0 t0 x0 l0 p0 v7", Run(kModeRepair)[1]);
}

TEST_F(PassTest, StopDuringItemThreeEndsAfterItsRecords) {
  script_.faults[1] = 0x10;
  script_.faults[3] = 0x4;
  // The stop is set in item 3's started record, but StopRequested is tested only after an item's
  // finished record, so item 3 is still checked and reported.
  callback_.onRecord = [this](const ResultInfo& r) {
    if (r.kind == kKindCheck && r.state == kStateCheckStarted && r.itemId == 3) module_->SetStopFlag(true);
  };
  const Texts records = Run(kModeCheck);
  ASSERT_EQ(9u, records.size());
  EXPECT_EQ("k0 s2 i3 c4 f0 t2 x0 l0 p64 v1", records[7]);
  EXPECT_EQ("k1 s-1 i7 c0 f0 t2 x0 l0 p0 v1", records[8]);
  EXPECT_EQ((Texts{"check 0", "check 1", "check 2", "check 3"}), script_.calls);
  // The stop flag is cleared by the next Start; the faults found are repaired.
  callback_.onRecord = nullptr;
  // Start clears the stop flag, and the two faults found before the stop give four repair records.
  EXPECT_EQ(4u, Run(kModeRepair).size());
}

TEST_F(PassTest, StopDuringRepairSendsTheStopRecordWithCounters) {
  script_.faults[1] = 0x10;
  script_.faults[2] = 0x20;
  script_.faults[6] = 0x1;
  // Item 1's repair fails, so the stop record carries failedCount, one, as extra, and as tally the
  // two faults still queued behind it.
  script_.repairResults[1] = {4};
  Run(kModeCheck);
  callback_.onRecord = [this](const ResultInfo& r) {
    if (r.kind == kKindRepair && r.state == kStateRepairStarted && r.itemId == 1) module_->SetStopFlag(true);
  };
  EXPECT_EQ((Texts{"k2 s4 i1 c10 f0 t0 x0 l0 p20 v2", "k2 s5 i1 c10 f0 t1 x0 l0 p0 v4",
                   "k3 s-1 i7 c0 f0 t2 x1 l0 p0 v1"}),
            Run(kModeRepair));
}

// Run is called on the test thread, which is not the worker: a stopped check sends only its stop
// record, a full check of fourteen records finds item 2, and a stopped repair sends only its stop
// record with item 2 still queued, sixteen records in all.
TEST_F(PassTest, StopFlagAtTheStartOfAPassSendsOnlyTheStopRecord) {
  // Start always clears the flag, so drive the operator directly as its worker would.
  QVLinkmendOperater* op = module_->operater();
  script_.faults[2] = 0x20;
  op->SetMode(kModeCheck);
  op->SetStopFlag(true);
  op->Run();
  op->SetStopFlag(false);
  op->Run();
  op->SetMode(kModeRepair);
  op->SetStopFlag(true);
  op->Run();
  const Texts records = callback_.texts();
  ASSERT_EQ(16u, records.size());
  EXPECT_EQ("k1 s-1 i7 c0 f0 t0 x0 l0 p0 v1", records[0]);
  EXPECT_EQ("k3 s-1 i7 c0 f0 t1 x0 l0 p0 v1", records[15]);
}

// RepairAll calls every item with a zero fault word and sends a single record after at least two
// seconds.
TEST_F(PassTest, RepairAllRepairsEveryItemAndReportsTheLastFailure) {
  const std::uint32_t start = machine_->clock().GetTickCount();
  EXPECT_EQ(Texts{"k4 s7 i7 c0 f0 t0 x0 l0 p0 v1"}, Run(kModeRepairAll));
  EXPECT_GE(callback_.records().back().tick - start, 2000u);
  EXPECT_EQ((Texts{"repair 0 0x0", "repair 1 0x0", "repair 2 0x0", "repair 3 0x0", "repair 4 0x0", "repair 5 0x0",
                   "repair 6 0x0"}),
            script_.calls);
  // Both items fail, and the record keeps the code of the later failure, item 4's.
  script_.repairResults[1] = {8};
  script_.repairResults[4] = {2};
  EXPECT_EQ(Texts{"k4 s6 i7 c2 f0 t0 x0 l0 p0 v1"}, Run(kModeRepairAll));
  // The queues are empty afterwards.
  EXPECT_EQ(Texts{}, Run(kModeRepair));
}

TEST_F(PassTest, StopDuringRepairAllFinishesTheCurrentItemOnly) {
  script_.repairResults[2] = {8};
  // The stop is set during item 2's RepairItem, so RepairAll breaks before it looks at that
  // result; the two-second minimum still applies.
  script_.onRepair = [this](std::int32_t id) {
    if (id == 2) module_->SetStopFlag(true);
  };
  const std::uint32_t start = machine_->clock().GetTickCount();
  // Item 2's failure is not looked at once the stop was seen.
  EXPECT_EQ(Texts{"k4 s7 i7 c0 f0 t0 x0 l0 p0 v1"}, Run(kModeRepairAll));
  EXPECT_EQ((Texts{"repair 0 0x0", "repair 1 0x0", "repair 2 0x0"}), script_.calls);
  EXPECT_GE(callback_.records().back().tick - start, 2000u);
}

TEST_F(PassTest, StrongRepairWithoutTheSystemToolSendsStateEight) {
  // On this machine ResetNetStack returns false, so the pass sends the missing-tool state.
  EXPECT_EQ(Texts{"k5 s8 i7 c0 f0 t0 x0 l0 p0 v1"}, Run(kModeStrongRepair));
}

TEST_F(PassTest, NoRecordWithoutCallbackOrForOtherModes) {
  // Modes outside the four handled ones fall to the default case, and without a callback Run skips
  // the switch, so no item is touched.
  for (std::int32_t mode : {-1, 1, 3, 6, 100}) EXPECT_EQ(Texts{}, Run(mode)) << mode;
  module_->SetCallback(nullptr);
  for (std::int32_t mode : {0, 2, 4, 5}) EXPECT_EQ(Texts{}, Run(mode)) << mode;
  EXPECT_TRUE(script_.calls.empty());
}

// No check has filled problemQueue, so the repair loop never runs.
TEST_F(PassTest, RepairBeforeAnyCheckSendsNothing) { EXPECT_EQ(Texts{}, Run(kModeRepair)); }

TEST_F(PassTest, EveryCheckAndRepairTakesAtLeastOneSecond) {
  script_.faults[2] = 0x20;
  script_.checkMs[4] = 1500;  // a slow item is not made slower
  Run(kModeCheck);
  Run(kModeRepair);
  const std::vector<testing::SeenRecord> records = callback_.records();
  ASSERT_EQ(16u, records.size());
  // Records come in pairs of started and finished, and the difference of their ticks is the time
  // each item took after WaitAtLeast padded it.
  for (std::size_t i = 0; i < records.size(); i += 2) {
    const std::uint32_t took = records[i + 1].tick - records[i].tick;
    EXPECT_EQ(records[i].result.itemId == 4 && records[i].result.kind == kKindCheck ? 1500u : 1000u, took)
        << records[i].text;
  }
}

class PassAcrossTickWrapTest : public PassTest {
 protected:
  // Starts 2500 ms before the 32-bit tick count wraps, so a check of seven one-second items
  // crosses the wrap.
  PassAcrossTickWrapTest() : PassTest(0xFFFFFFFFu - 2500) {}
};

TEST_F(PassAcrossTickWrapTest, MinimumWaitsHoldWhenTheTickCountWraps) {
  Run(kModeCheck);
  const std::vector<testing::SeenRecord> records = callback_.records();
  ASSERT_EQ(14u, records.size());
  for (std::size_t i = 0; i < records.size(); i += 2) EXPECT_EQ(1000u, records[i + 1].tick - records[i].tick);
  EXPECT_LT(records.back().tick, records.front().tick);  // it did wrap
}

TEST_F(PassTest, StartWhileRunningIsRefusedButReplacesModeAndClearsStop) {
  // A manual-reset event set by the first record shows that the worker is inside the pass and has
  // read its mode.
  os::Handle begun = machine_->sync().CreateEvent(true, false);
  callback_.onRecord = [begun](const ResultInfo&) { os::CurrentMachine().sync().SetEvent(begun); };
  ASSERT_TRUE(module_->Start(kModeCheck));
  machine_->sync().WaitForSingleObject(begun, os::kInfinite);  // the pass has read its mode
  module_->SetStopFlag(true);
  // Start clears the flag and stores the mode before StartThread refuses, so the running pass sees
  // the stop withdrawn.
  EXPECT_FALSE(module_->Start(kModeRepair));
  EXPECT_FALSE(module_->operater()->StopFlag());
  EXPECT_EQ(kModeRepair, module_->operater()->Mode());
  module_->operater()->thread()->Join();
  machine_->sync().CloseHandle(begun);
  // The running pass kept its mode and, with the stop withdrawn, checked every item.
  EXPECT_EQ(14u, callback_.records().size());
}

TEST_F(PassTest, ItemsAreCreatedOncePerOperatorAndMissingOnesCountAsSound) {
  // Item 2 is absent: it is never created, and its check counts as sound.
  script_.missing = {2};
  script_.faults[1] = 0x10;
  script_.faults[3] = 0x4;
  Run(kModeCheck);
  Run(kModeRepair);
  const Texts again = Run(kModeCheck);
  // Item 2's finished record; its tally of one is item 1's fault, found just before it.
  EXPECT_EQ("k0 s3 i2 c0 f0 t1 x0 l0 p48 v1", again[5]);
  for (int id : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(1, script_.created[id]) << id;
  EXPECT_EQ(0, script_.created[2]);
}

TEST_F(PassTest, RepairTellsTheItemEveryRowsStoredFaultWordInRowOrder) {
  script_.faults[1] = 0x10;
  script_.faults[3] = 0x4;
  Run(kModeCheck);
  // Clearing item 1's scripted fault after the check shows that repairs use the words stored by
  // the check, not fresh ones.
  script_.faults[1] = 0;
  Run(kModeRepair);
  // Before item 1's repair and before item 3's repair: rows 0..6 with the latest checks' words.
  const Texts once = {"0=0x0", "1=0x10", "2=0x0", "3=0x4", "4=0x0", "5=0x0", "6=0x0"};
  ASSERT_EQ(7u, script_.dnsItemResults.size());
  EXPECT_EQ(once, script_.dnsItemResults);
}

TEST_F(PassTest, ChecksAndRepairsWriteNumberedStepLines) {
  // Each check and repair writes a start line and an end line, so seven checks and one repair give
  // sixteen.
  QV::testing::ScopedLogCapture log;
  script_.faults[6] = 0x1;
  Run(kModeCheck);
  Run(kModeRepair);
  const std::vector<std::wstring> messages = log.messages();
  ASSERT_EQ(16u, messages.size());
  EXPECT_EQ(L"第 0 步检测：开始\r\n", messages[0]);
  EXPECT_EQ(L"第 0 步检测：结束\r\n", messages[1]);
  EXPECT_EQ(L"第 6 步检测：结束\r\n", messages[13]);
  EXPECT_EQ(L"第 6 步修复：开始\r\n", messages[14]);
  EXPECT_EQ(L"第 6 步修复：结束\r\n", messages[15]);
  for (const auto& statement : log.statements()) {
    EXPECT_EQ(4u, statement.level);
    EXPECT_EQ(L"QV::QVNetFixItemUtil::MyOutput", statement.function);
    EXPECT_EQ(76, statement.line);
  }
}

TEST_F(PassTest, CallbackClearedDuringAPassGetsNoFurtherRecords) {
  callback_.onRecord = [this](const ResultInfo& r) {
    // Cleared on item 2's finished check record; Send reads the callback again for every record,
    // so the six records up to it are all that arrive.
    if (r.itemId == 2 && r.state == kStateSound) module_->SetCallback(nullptr);
  };
  EXPECT_EQ(6u, Run(kModeCheck).size());
}

TEST_F(PassTest, FinalReleaseDuringAPassStopsItAndWaitsForItsThread) {
  // The fixture's pointer is cleared so that TearDown does not release the module a second time.
  QVLinkmendModule* module = module_;
  module_ = nullptr;
  os::Sync& sync = machine_->sync();
  os::Handle releaser = nullptr;
  callback_.onRecord = [&](const ResultInfo& r) {
    // The host drops its last reference from another thread while the pass runs (a thread of the
    // simulated machine, so the virtual clock waits for it).
    if (r.itemId != 1 || r.state != kStateCheckStarted) return;
    std::uint32_t id = 0;
    releaser = sync.BeginThreadSuspended(
        [](void* m) -> std::uint32_t { return static_cast<std::uint32_t>(static_cast<QVLinkmendModule*>(m)->Release()); },
        module, &id);
    sync.ResumeThread(releaser);
  };
  ASSERT_TRUE(module->Start(kModeCheck));
  // Waits until both the worker and the releasing thread have ended.
  machine_->kernel().WaitForAllThreads();
  ASSERT_NE(nullptr, releaser);
  sync.CloseHandle(releaser);
  const auto records = callback_.records();
  // The other thread's Release reaches the destructor, whose WaitForWorker marks the owner
  // released, so the pass ends at the next item boundary with a stop record.
  ASSERT_LT(records.size(), 14u);
  EXPECT_EQ(kKindCheckStopped, records.back().result.kind);
  EXPECT_EQ(0u, machine_->kernel().OpenThreadHandleCount());
}

// A host may drop its last reference as soon as it has seen the record marked last, inside
// OnProgress or from another thread: that pass is complete and no stop record follows it.
TEST_F(PassTest, FinalReleaseAfterTheLastRecordAddsNoStopRecord) {
  script_.faults[0] = 0x1;  // a check pass of two records, and a repair pass of two
  os::Sync& sync = machine_->sync();
  for (const std::int32_t mode : {kModeCheck, kModeRepair}) {
    for (const bool onAnotherThread : {false, true}) {
      SCOPED_TRACE(std::string(mode == kModeCheck ? "check" : "repair") +
                   (onAnotherThread ? ", released on another thread" : ", released inside OnProgress"));
      QVLinkmendModule* module = testing::NewModule();
      RecordingCallback callback;
      module->SetCallback(&callback);
      if (mode == kModeRepair) {
        ASSERT_TRUE(module->Start(kModeCheck));
        module->operater()->thread()->Join();
      }
      const std::size_t before = callback.records().size();
      os::Handle releaser = nullptr;
      callback.onRecord = [&](const ResultInfo&) {
        // Only the record marked last triggers the release; Send sets lastRecordSent_ before
        // OnProgress, so StopRequested no longer treats the released owner as a stop.
        if (!callback.records().back().progress.last) return;
        if (!onAnotherThread) {
          // Inside OnProgress this is the worker thread, so Release hands destruction to
          // DestroyOwnerAfterRun, to run once Run returns.
          module->Release();
          return;
        }
        std::uint32_t id = 0;
        releaser = sync.BeginThreadSuspended(
            [](void* m) -> std::uint32_t {
              return static_cast<std::uint32_t>(static_cast<QVLinkmendModule*>(m)->Release());
            },
            module, &id);
        sync.ResumeThread(releaser);
        // The releaser runs until it waits for this worker; only then does the clock move on.
        machine_->clock().Sleep(50);
      };
      ASSERT_TRUE(module->Start(mode));
      machine_->kernel().WaitForAllThreads();
      if (releaser != nullptr) sync.CloseHandle(releaser);
      const auto records = callback.records();
      // Exactly the pass's two records, with no stop record after them.
      EXPECT_EQ(before + 2, records.size());
      EXPECT_TRUE(records.back().progress.last);
      EXPECT_EQ(0u, machine_->kernel().OpenThreadHandleCount());
    }
  }
}

TEST_F(PassTest, FinalReleaseInsideOnProgressDestroysTheModuleAfterThePass) {
  callback_.onRecord = [this](const ResultInfo& r) {
    // Releasing inside OnProgress marks the owner released; item 1 still finishes and a stop
    // record follows, five records in all.
    if (r.itemId == 1 && r.state == kStateCheckStarted) {
      module_->Release();
      module_ = nullptr;
    }
  };
  ASSERT_TRUE(module_->Start(kModeCheck));
  machine_->kernel().WaitForAllThreads();
  // Nobody holds the module any more: the pass stops after the current item, as on the stop
  // flag, and the module goes with it, closing every handle it held.
  const auto records = callback_.records();
  ASSERT_EQ(5u, records.size());
  EXPECT_EQ(kKindCheckStopped, records.back().result.kind);
  EXPECT_EQ(0u, machine_->kernel().OpenThreadHandleCount());
}

}  // namespace
}  // namespace QV
