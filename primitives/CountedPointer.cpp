#include "primitives/CountedPointer.h"

#include <new>

namespace prim::detail
{
void releaseOwner(CountedBlock* block)
{
  if (--block->owners == 0 && block->object != nullptr)
  {
    void* dead = block->object;
    bool wasArray = block->isArray;
    block->object = nullptr;
    block->isArray = false;
    block->destroy(dead, wasArray);
  }
  if (--block->references == 0)
  {
    if (block->inPlace)
      ::operator delete(static_cast<void*>(block), std::align_val_t(madeAlignment)); // block and object together
    else
      delete block;
  }
}
} // namespace prim::detail
