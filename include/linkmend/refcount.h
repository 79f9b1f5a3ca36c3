// Reference counting shared by the module and its host. Header-only: a host compiles the inline,
// non-virtual AddRef/Release of QVRefCounted itself, so these classes keep the table layout a
// host built by MSVC expects. None of them declares a C++ virtual destructor (GCC would give it
// two table slots, MSVC one); the destructor slot is an explicit deleting-destructor function.
#pragma once

#include <stdint.h>

#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace QV {

// Atomic add on a 32-bit count; returns the value before the add.
inline int32_t AtomicExchangeAdd32(volatile int32_t* target, int32_t value) {
#if defined(_MSC_VER)
  return static_cast<int32_t>(_InterlockedExchangeAdd(reinterpret_cast<volatile long*>(target), value));
#else
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
#endif
}

inline int32_t AtomicLoad32(const volatile int32_t* target) {
#if defined(_MSC_VER)
  return *target;
#else
  return __atomic_load_n(target, __ATOMIC_SEQ_CST);
#endif
}

// The deleting-destructor body of the module's counted classes (defined inside the module).
template <class T>
void* DestroyAs(T* self, unsigned flags);

// Root interface of everything that crosses the module boundary.
class IRefCount {
 public:
  virtual int32_t AddRef() = 0;                            // slot 0
  virtual int32_t Release() = 0;                           // slot 1
  virtual int32_t GetRefCount() = 0;                       // slot 2
  // Slot 3, the deleting destructor: destroys the object; frees it when bit 0 of flags is set.
  virtual void* DeletingDestructor(unsigned flags) = 0;

 protected:
  ~IRefCount() {}
};

class QVNonCopyable {
 protected:
  QVNonCopyable() {}
  ~QVNonCopyable() {}

 private:
  QVNonCopyable(const QVNonCopyable&);
  QVNonCopyable& operator=(const QVNonCopyable&);
};

// Base of every counted object of the module. Table: slot 0 the deleting destructor, slot 1
// DeleteThis. The count starts at 0 and changes only through atomic adds.
class QVRefCounted : private QVNonCopyable {
 public:
  QVRefCounted() : m_refCount(0) {}

  virtual void* DeletingDestructor(unsigned flags) = 0;    // slot 0
  virtual void DeleteThis() { DeletingDestructor(1); }     // slot 1

  int32_t AddRef() { return AtomicExchangeAdd32(&m_refCount, 1) + 1; }

  // Returns the count after the decrement; the object is gone when that is 0.
  int32_t Release() {
    const int32_t count = AtomicExchangeAdd32(&m_refCount, -1) - 1;
    if (count == 0) DeleteThis();
    return count;
  }

  int32_t GetRefCount() const { return AtomicLoad32(&m_refCount); }

 protected:
  ~QVRefCounted() {}
  // Decrements without destroying, for owners that decide themselves when to destroy.
  int32_t DropRef() { return AtomicExchangeAdd32(&m_refCount, -1) - 1; }

 private:
  volatile int32_t m_refCount;
};

// Makes interface I concrete as far as reference counting goes. Layout: I's table pointer
// first, then the QVRefCounted part (its table pointer and the count).
template <class I>
class QVRefCountImpl1 : public I, private QVRefCounted {
 public:
  // Returns the count before the increment.
  int32_t AddRef() override { return QVRefCounted::AddRef() - 1; }
  int32_t Release() override { return QVRefCounted::Release(); }
  int32_t GetRefCount() override { return QVRefCounted::GetRefCount(); }

 protected:
  ~QVRefCountImpl1() {}
  int32_t DropRef() { return QVRefCounted::DropRef(); }
  void DestroySelf() { QVRefCounted::DeleteThis(); }
};

}  // namespace QV
