#pragma once
// prim::CountedPointer: a shared owning pointer with a separate control block.
// The last owner destroys the object; the block lives until the last pointer
// that uses it lets go. Pointers over related polymorphic classes share one
// block: a pointer to a base converts to a pointer to a derived class by a test
// of the object's dynamic type (null when the object is not of that class).
//
// The object is destroyed as the type it was handed over with, so an array
// (made with new[]) is destroyed element by element, last to first, even when
// the pointer's own type is a base class.
#include "primitives/Relocatable.h"
#include "primitives/Types.h"

#include <type_traits>

namespace prim
{
namespace detail
{
struct CountedBlock
{
  bool isArray;
  count references;
  count owners;
  void* object; // as first stored; null once destroyed
  void (*destroy)(void* object, bool isArray);
};

// Gives up one owning reference: the last owner destroys the object, the last
// reference frees the block.
void releaseOwner(CountedBlock* block);
} // namespace detail

template <class T>
class CountedPointer
{
public:
  CountedPointer() = default;

  // Takes ownership of `object` (made with new, or with new[] when isArray).
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  explicit CountedPointer(U* object, bool isArray = false)
  {
    if (object == nullptr)
      return;
    block = new detail::CountedBlock{isArray, 1, 1, static_cast<void*>(object), &destroyAs<U>};
    this->object = object;
  }

  CountedPointer(const CountedPointer& other) { share(other.block, other.object); }

  CountedPointer(CountedPointer&& other) noexcept : block(other.block), object(other.object)
  {
    other.block = nullptr;
    other.object = nullptr;
  }

  // Shares the block of a pointer over a related polymorphic class when its
  // object is a T; null otherwise.
  template <class U, class = std::enable_if_t<!std::is_same<U, T>::value && std::is_polymorphic<U>::value &&
                                              std::is_polymorphic<T>::value>>
  CountedPointer(const CountedPointer<U>& other)
  {
    U* source = other.get();
    T* cast = source != nullptr ? dynamic_cast<T*>(source) : nullptr;
    if (cast != nullptr)
      share(other.block, cast);
  }

  ~CountedPointer() { release(); }

  // Assigning a pointer that yields the same object changes nothing.
  CountedPointer& operator=(const CountedPointer& other)
  {
    if (get() == other.get())
      return *this;
    // Take the new share before letting go of the old one: the old object may
    // be what keeps the other's object alive.
    CountedPointer keep(other);
    swapWith(keep);
    return *this;
  }

  CountedPointer& operator=(CountedPointer&& other) noexcept
  {
    if (this != &other)
    {
      CountedPointer keep(static_cast<CountedPointer&&>(other));
      swapWith(keep);
    }
    return *this;
  }

  // The object, or null when there is none or it has been destroyed.
  T* get() const { return block != nullptr && block->object != nullptr ? object : nullptr; }
  bool isValid() const { return get() != nullptr; }

private:
  template <class>
  friend class CountedPointer;

  template <class U>
  static void destroyAs(void* object, bool isArray)
  {
    if (isArray)
      delete[] static_cast<U*>(object);
    else
      delete static_cast<U*>(object);
  }

  void share(detail::CountedBlock* otherBlock, T* otherObject)
  {
    if (otherBlock == nullptr || otherBlock->object == nullptr)
      return;
    ++otherBlock->references;
    ++otherBlock->owners;
    block = otherBlock;
    object = otherObject;
  }

  void release()
  {
    object = nullptr;
    if (block != nullptr)
      detail::releaseOwner(block);
    block = nullptr;
  }

  void swapWith(CountedPointer& other) noexcept
  {
    detail::CountedBlock* b = block;
    T* o = object;
    block = other.block;
    object = other.object;
    other.block = b;
    other.object = o;
  }

  detail::CountedBlock* block = nullptr;
  T* object = nullptr;
};

template <class T>
struct IsRelocatable<CountedPointer<T>> : std::true_type
{
};
} // namespace prim
