#include "support/config_store.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/sim/sim_machine.h"
#include "support/log.h"
#include "testing/mutex_holder.h"

namespace QV {
namespace {

using os::sim::ScopedMachineForTesting;

constexpr const wchar_t* kPath = L"C:\\Users\\user\\AppData\\Roaming\\Sentrova\\Config\\Settings";

TEST(ConfigStoreTest, ParsesSectionsKeysAndValues) {
  ScopedMachineForTesting machine;
  ConfigStore store;
  store.Parse(
      "\xEF\xBB\xBF; comment\r\nloose=before any section\r\n[One]\r\nkey=value=with=equals\r\n#x=y\r\n"
      "empty=\r\n[Two]\nkey=second\nno equals sign\n[Broken\nkey=lost\n[One]\nadded=\xE4\xB8\xAD");
  const struct {
    const wchar_t* section;
    const wchar_t* key;
    std::wstring value;
  } cases[] = {
      {L"One", L"key", L"value=with=equals"}, {L"One", L"empty", L""},      {L"One", L"#x", L"<default>"},
      {L"Two", L"key", L"second"},            {L"one", L"key", L"<default>"}, {L"One", L"added", L"\u4e2d"},
      {L"", L"loose", L"<default>"},          {L"Broken", L"key", L"<default>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, store.GetString(c.section, c.key, L"<default>")) << c.section << c.key;
  store.Clear();
  EXPECT_EQ(L"<default>", store.GetString(L"Two", L"key", L"<default>"));
}

TEST(ConfigStoreTest, LoadRetriesWhileTheFileIsHeld) {
  ScopedMachineForTesting machine;
  machine->sim_files().PutFile(kPath, "[S]\nk=v\n");
  os::Files& files = machine->files();
  os::Handle held = files.CreateFile(kPath, os::kGenericRead | os::kGenericWrite, 0, os::kOpenExisting, 0);
  ASSERT_NE(os::InvalidHandle(), held);
  ConfigStore store;
  const std::uint32_t start = machine->clock().GetTickCount();
  EXPECT_FALSE(store.Load(kPath));
  // 40 attempts, 50 ms apart.
  EXPECT_EQ(39u * 50u, machine->clock().GetTickCount() - start);
  files.CloseHandle(held);
  EXPECT_TRUE(store.Load(kPath));
  EXPECT_EQ(L"v", store.GetString(L"S", L"k", L""));
  EXPECT_FALSE(store.Load(L"C:\\missing"));
  EXPECT_EQ(L"", store.GetString(L"S", L"k", L""));  // a failed load leaves the store empty
}

// Loading waits for the suite's writers: the file is read only once the named mutex is free,
// and the mutex is free again afterwards.
TEST(ConfigStoreTest, LoadHoldsTheNamedMutexWhileReading) {
  ScopedMachineForTesting machine;
  machine->sim_files().PutFile(kPath, "[S]\nk=v\n");
  os::Sync& sync = machine->sync();
  struct Writer {
    os::Sync* sync;
    std::wstring name;
  } writer{&sync, ConfigStoreMutexName(kPath)};
  // Another thread of the suite holds the mutex for three seconds.
  std::uint32_t id = 0;
  os::Handle thread = sync.BeginThreadSuspended(
      [](void* param) -> std::uint32_t {
        auto* w = static_cast<Writer*>(param);
        os::Handle mutex = w->sync->CreateMutex(true, w->name);
        os::CurrentMachine().clock().Sleep(3000);
        w->sync->ReleaseMutex(mutex);
        w->sync->CloseHandle(mutex);
        return 0;
      },
      &writer, &id);
  ASSERT_NE(nullptr, thread);
  sync.ResumeThread(thread);
  machine->clock().Sleep(1);  // the writer takes the mutex first
  const std::uint32_t start = machine->clock().GetTickCount();
  ConfigStore store;
  EXPECT_TRUE(store.Load(kPath));
  EXPECT_GE(machine->clock().GetTickCount() - start, 2999u);
  EXPECT_EQ(L"v", store.GetString(L"S", L"k", L""));
  sync.WaitForSingleObject(thread, os::kInfinite);
  sync.CloseHandle(thread);

  // Released after the load: another thread gets it at once.
  std::uint32_t waited = 0xFFFF;
  struct Probe {
    os::Sync* sync;
    std::wstring name;
    std::uint32_t* result;
  } probe{&sync, writer.name, &waited};
  thread = sync.BeginThreadSuspended(
      [](void* param) -> std::uint32_t {
        auto* p = static_cast<Probe*>(param);
        os::Handle mutex = p->sync->CreateMutex(false, p->name);
        *p->result = p->sync->WaitForSingleObject(mutex, 0);
        p->sync->ReleaseMutex(mutex);
        p->sync->CloseHandle(mutex);
        return 0;
      },
      &probe, &id);
  ASSERT_NE(nullptr, thread);
  sync.ResumeThread(thread);
  sync.WaitForSingleObject(thread, os::kInfinite);
  sync.CloseHandle(thread);
  EXPECT_EQ(os::kWaitObject0, waited);
}

// Without its mutex the file is not read, and the load fails with an empty store.
TEST(ConfigStoreTest, LoadFailsWhenTheMutexCannotBeCreated) {
  ScopedMachineForTesting machine;
  machine->sim_files().PutFile(kPath, "[S]\nk=v\n");
  ConfigStore store;
  ASSERT_TRUE(store.Load(kPath));
  machine->kernel().FailMutexCreation(os::kErrorAccessDenied);
  EXPECT_FALSE(store.Load(kPath));
  EXPECT_EQ(L"", store.GetString(L"S", L"k", L""));
}

TEST(ConfigStoreTest, MutexNameDependsOnThePathOnly) {
  const std::wstring name = ConfigStoreMutexName(kPath);
  EXPECT_EQ(0u, name.find(L"{47FF0D24-E0A5-4163-8546-DE7217D2F141}."));
  EXPECT_EQ(name.size(), std::wstring(L"{47FF0D24-E0A5-4163-8546-DE7217D2F141}.").size() + 16);
  EXPECT_EQ(std::wstring::npos, name.find(L'\\'));
  EXPECT_EQ(name, ConfigStoreMutexName(L"c:\\users\\USER\\appdata\\roaming\\sentrova\\config\\settings"));
  EXPECT_NE(name, ConfigStoreMutexName(L"C:\\Other"));
}

// Another owner keeps the settings file's mutex: the load waits 30 s, then fails as for a file it
// cannot read, with a log line; once the mutex is free the file loads.
TEST(ConfigStoreTest, HeldMutexFailsTheLoadAfterThirtySeconds) {
  ScopedMachineForTesting machine;
  machine->sim_files().PutFile(kPath, "[S]\nk=v\n");
  ConfigStore store;
  testing::NamedMutexHolder holder(ConfigStoreMutexName(kPath));
  {
    testing::ScopedLogCapture capture;
    const std::uint32_t start = machine->clock().GetTickCount();
    EXPECT_FALSE(store.Load(kPath));
    EXPECT_EQ(30000u, machine->clock().GetTickCount() - start);
    EXPECT_EQ(std::vector<std::wstring>{L"settings mutex wait timed out, settings file not read\r\n"},
              capture.messages());
  }
  EXPECT_EQ(L"", store.GetString(L"S", L"k", L""));
  holder.LetGo();
  EXPECT_TRUE(store.Load(kPath));
  EXPECT_EQ(L"v", store.GetString(L"S", L"k", L""));
}

}  // namespace
}  // namespace QV
