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
};

static void THISCALL OnProgress(Callback* self, void* record) {
  /* Record layout: table, count, {last, percent, pace}, {kind, state, itemId, code, ...}. */
  const unsigned char* bytes = (const unsigned char*)record;
  int32_t count;
  memcpy(&count, bytes + 4, 4);
  CHECK(count == 1);
  InterlockedIncrement(&self->records);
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
  Callback callback = {kCallbackTable, 0};
  SetCallback(module, &callback);
  CHECK(CallInt(module, kInitialize) == 0);

  /* A mode that is no pass starts a worker that ends at once without a record. */
  CHECK(Start(module, 99) == 1);
  CallVoid(module, kStop);
  CHECK(Start(module, 3) == 1);
  CallVoid(module, kStop);
  CHECK(callback.records == 0);

  /* Each identifier passed creates a new, independent module. */
  void* second = NULL;
  CHECK(create(kIid, &second) == 1);
  CHECK(second != NULL && second != module);
  if (second != NULL) CHECK(CallInt(second, kRelease) == 0);

  CHECK(CallInt(module, kRelease) == 0);
  FreeLibrary(dll);

  printf("abi_host: %d failure(s)\n", g_failures);
  return g_failures == 0 ? 0 : 1;
}
