#include "primitives/CountedPointer.h"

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
    delete block;
}
} // namespace prim::detail
