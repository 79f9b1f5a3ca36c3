// The body of every deleting destructor of the module's counted objects: destroy the most
// derived object and, when bit 0 of flags is set, free its memory.
#pragma once

#include <new>

#include "linkmend/refcount.h"

namespace QV {

template <class T>
void* DestroyAs(T* self, unsigned flags) {
  self->~T();
  if ((flags & 1u) != 0) ::operator delete(static_cast<void*>(self));
  return self;
}

}  // namespace QV
