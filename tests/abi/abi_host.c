/* A host written in C that reaches Linkmend.dll only as a host built by another compiler would:
 * through the exported CreateObject and through table slots called with thiscall.
 * It loads Linkmend.dll from its own directory. Exit code 0 when every check passed. */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#define THISCALL __attribute__((thiscall))

typedef unsigned char (*CreateObjectFn)(const void* iid, void** out);
typedef int32_t(THISCALL* IntFn)(void* self);
typedef void(THISCALL* VoidFn)(void* self);
typedef void(THISCALL* SetCallbackFn)(void* self, void* callback);
typedef unsigned char(THISCALL* StartFn)(void* self, int32_t mode);
typedef void(THISCALL* SetStopFlagFn)(void* self, unsigned char stop);

enum { kAddRef = 0, kRelease = 1, kGetRefCount = 2, kInitialize = 4, kStop = 5, kSetCallback = 6,
       kStart = 7, kSetStopFlag = 8, kStrongRepair = 9 };

static const unsigned char kIid[16] = {0x6F, 0x2C, 0x07, 0xB2, 0x34, 0xB2, 0x66, 0x41,
                                       0x9B, 0x5C, 0xA9, 0x96, 0x1D, 0x2B, 0x37, 0xA1};

static int g_failures = 0;
#define CHECK(cond)                                                   \
  do {                                                                \
    if (!(cond)) {                                                    \
      printf("FAILED line %d: %s\n", __LINE__, #cond);                \
      ++g_failures;                                                   \
    }                                                                 \
  } while (0)

static void* Slot(void* object, int slot) { return (*(void***)object)[slot]; }
static int32_t CallInt(void* m, int slot) { return ((IntFn)Slot(m, slot))(m); }
static void CallVoid(void* m, int slot) { ((VoidFn)Slot(m, slot))(m); }
static unsigned char Start(void* m, int32_t mode) { return ((StartFn)Slot(m, kStart))(m, mode); }
static void SetCallback(void* m, void* cb) { ((SetCallbackFn)Slot(m, kSetCallback))(m, cb); }
static void SetStopFlag(void* m, unsigned char f) { ((SetStopFlagFn)Slot(m, kSetStopFlag))(m, f); }

/* The callback object: a table pointer to one thiscall slot, OnProgress. */
typedef struct Callback Callback;
typedef void(THISCALL* OnProgressFn)(Callback* self, void* record);
struct Callback {
  const OnProgressFn* table;
  LONG records;
  HANDLE lastSeen;
  int32_t kind[32], state[32], itemId[32], tally[32], percent[32], pace[32];
  unsigned char last[32];
};

static void THISCALL OnProgress(Callback* self, void* record) {
  /* Record layout: table, count, {last, percent, pace}, {kind, state, itemId, code, ...}. */
  const unsigned char* bytes = (const unsigned char*)record;
  int32_t count;
  memcpy(&count, bytes + 4, 4);
  CHECK(count == 1);
  LONG index = InterlockedIncrement(&self->records) - 1;
  if (index < 32) {
    self->last[index] = bytes[8];
    memcpy(&self->percent[index], bytes + 12, 4);
    memcpy(&self->pace[index], bytes + 16, 4);
    memcpy(&self->kind[index], bytes + 20, 4);
    memcpy(&self->state[index], bytes + 24, 4);
    memcpy(&self->itemId[index], bytes + 28, 4);
    memcpy(&self->tally[index], bytes + 40, 4);
    if (bytes[8]) SetEvent(self->lastSeen);
  }
  /* Release through the record's own DeleteThis path: QVRefCounted::Release is inline in the
   * header, so a host decrements the count and calls slot 1 when it reaches 0. */
  if (InterlockedDecrement((volatile LONG*)(bytes + 4)) == 0) ((VoidFn)Slot(record, 1))(record);
}

static const OnProgressFn kCallbackTable[1] = {OnProgress};

int main(void) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
  while (length > 0 && path[length - 1] != '\\' && path[length - 1] != '/') --length;
  strcpy(path + length, "Linkmend.dll");
  HMODULE dll = LoadLibraryA(path);
  if (dll == NULL) {
    printf("LoadLibrary failed: %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  CreateObjectFn create = (CreateObjectFn)(void*)GetProcAddress(dll, "CreateObject");
  CHECK(create != NULL);
  if (create == NULL) return 1;

  /* A null out pointer and any one wrong byte of the identifier are refused. */
  CHECK(create(kIid, NULL) == 0);
  for (int i = 0; i < 16; ++i) {
    unsigned char wrong[16];
    memcpy(wrong, kIid, 16);
    wrong[i] ^= 0x01;
    void* out = (void*)0x1234;
    CHECK(create(wrong, &out) == 0);
    CHECK(out == (void*)0x1234);
  }

  void* module = NULL;
  CHECK(create(kIid, &module) == 1);
  CHECK(module != NULL);
  if (module == NULL) return 1;
  CHECK(CallInt(module, kGetRefCount) == 1);
  CallInt(module, kAddRef);
  CHECK(CallInt(module, kGetRefCount) == 2);
  CHECK(CallInt(module, kRelease) == 1);
  CHECK(CallInt(module, kGetRefCount) == 1);

  /* Before any operator exists. */
  CHECK(Start(module, 0) == 0);
  CHECK(CallInt(module, kStrongRepair) == 8);
  CallVoid(module, kStop);
  SetStopFlag(module, 1);

  /* SetCallback creates the operator; Initialize keeps it and returns 0. */
  Callback callback;
  memset(&callback, 0, sizeof(callback));
  callback.table = kCallbackTable;
  callback.lastSeen = CreateEventA(NULL, TRUE, FALSE, NULL);
  SetCallback(module, &callback);
  CHECK(CallInt(module, kInitialize) == 0);

  /* A mode that is no pass starts a worker that ends at once without a record. */
  CHECK(Start(module, 99) == 1);
  CallVoid(module, kStop);
  CHECK(Start(module, 3) == 1);
  CallVoid(module, kStop);
  CHECK(callback.records == 0);

  /* A check pass: fourteen records, read by their binary layout. In the private network the web
   * answers, so no item finds a fault. */
  CHECK(Start(module, 0) == 1);
  CHECK(Start(module, 0) == 0); /* refused while the pass runs */
  CHECK(WaitForSingleObject(callback.lastSeen, 60000) == WAIT_OBJECT_0);
  CHECK(callback.records == 14);
  static const int32_t kPercents[14] = {8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 98, 113};
  for (int i = 0; i < 14 && i < callback.records; ++i) {
    CHECK(callback.kind[i] == 0);
    CHECK(callback.state[i] == (i % 2 == 0 ? 1 : 3));
    CHECK(callback.itemId[i] == i / 2);
    CHECK(callback.tally[i] == 0);
    CHECK(callback.percent[i] == kPercents[i]);
    CHECK(callback.pace[i] == 1);
    CHECK(callback.last[i] == (i == 13));
  }

  /* Each identifier passed creates a new, independent module. */
  void* second = NULL;
  CHECK(create(kIid, &second) == 1);
  CHECK(second != NULL && second != module);
  if (second != NULL) CHECK(CallInt(second, kRelease) == 0);

  /* Released right after the record marked last, as a host that is done with the pass does: the
   * release waits for the worker to leave, and the finished pass sends nothing more. */
  CHECK(CallInt(module, kRelease) == 0);
  CHECK(callback.records == 14);
  CloseHandle(callback.lastSeen);
  FreeLibrary(dll);

  printf("abi_host: %d failure(s)\n", g_failures);
  return g_failures == 0 ? 0 : 1;
}
