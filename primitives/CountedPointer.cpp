/*
 * Counts one owner out; the last one out has the object destroyed before the memory holding the
 * count goes.
 */
#include "primitives/CountedPointer.h"

#include <new>

namespace prim::detail
{
void releaseOwner(CountedBlock* block)
{
  if (--block->owners != 0)
    return;
  if (block->object != nullptr)
  {
    void* dead = block->object;
    bool wasArray = block->isArray;
    // Cleared before destroy runs, so copying a pointer to this block meanwhile yields null.
    block->object = nullptr;
    block->isArray = false;
    block->destroy(dead, wasArray);
  }
  if (block->inPlace)
    ::operator delete(static_cast<void*>(reinterpret_cast<char*>(block) - block->madeAt),
                      std::align_val_t(madeAlignment)); // block and object together
  else
    delete block;
}
} // namespace prim::detail
