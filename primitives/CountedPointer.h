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

#include <cstdint>
#include <new>
#include <type_traits>

namespace prim
{
namespace detail
{
// Every pointer that uses a block owns its object, so one count serves both:
// the last owner destroys the object and frees the block. The block is kept
// to 32 bytes, so that it shares a cache line with what an object made in
// place after it puts first.
struct CountedBlock
{
  bool isArray;
  bool inPlace;       // made by CountedPointer::make, the object right after the block
  std::uint8_t madeAt; // for one made in place: the block's distance from the memory's start
  count owners;
  void* object; // as first stored; null once destroyed
  void (*destroy)(void* object, bool isArray);
};
static_assert(sizeof(void*) != 8 || sizeof(CountedBlock) == 32, "a count block grown past half a cache line");

// The alignment of the memory CountedPointer::make takes: a cache line.
constexpr std::size_t madeAlignment = 64;

// Gives up one owning reference: the last owner destroys the object and
// frees the block.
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
    block = new detail::CountedBlock{isArray, false, 0, 1, static_cast<void*>(object), &destroyAs<U>};
    this->object = object;
  }

  CountedPointer(const CountedPointer& other) { share(other.block, other.object); }

  // A new T made from the arguments in one allocation with its count, the
  // object right after the count. Reading the object through a pointer does
  // not reach the count; copying a pointer or letting go of one does, and so
  // does a cast, which reads a polymorphic object's type. So the count and
  // the type of a polymorphic object share the end of a cache line and its
  // fields start the next one, where a class can put what a walk over many
  // of its objects reads together; any other object starts the line with
  // its count. The memory goes when the last pointer does, as the count's
  // own block would.
  template <class... Args>
  static CountedPointer make(Args&&... args)
  {
    static_assert(alignof(T) <= detail::madeAlignment, "an object aligned beyond a cache line");
    constexpr std::size_t block = sizeof(detail::CountedBlock);
    constexpr bool typeFirst = std::is_polymorphic<T>::value && alignof(T) <= alignof(void*) &&
                               block + sizeof(void*) <= detail::madeAlignment;
    constexpr std::size_t at = typeFirst ? detail::madeAlignment - sizeof(void*)
                                         : (block + alignof(T) - 1) / alignof(T) * alignof(T);
    constexpr std::size_t blockAt = at - block;
    static_assert(blockAt % alignof(detail::CountedBlock) == 0 && blockAt < 256, "a count block out of place");
    void* memory = ::operator new(at + sizeof(T), std::align_val_t(detail::madeAlignment));
    T* made = nullptr;
    try
    {
      made = new (static_cast<char*>(memory) + at) T(static_cast<Args&&>(args)...);
    }
    catch (...)
    {
      ::operator delete(memory, std::align_val_t(detail::madeAlignment));
      throw;
    }
    CountedPointer result;
    result.block = new (static_cast<char*>(memory) + blockAt)
        detail::CountedBlock{false, true, std::uint8_t(blockAt), 1, static_cast<void*>(made), &destroyInPlace<T>};
    result.object = made;
    return result;
  }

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

  // The object, or null when there is none. Every pointer that holds an
  // object owns it, so the object lives while the pointer does: the block
  // is not read, and a walk over many pointers reaches the objects alone.
  T* get() const { return object; }
  bool isValid() const { return get() != nullptr; }
  // How many pointers own the object (0 for none).
  count owners() const { return block != nullptr ? block->owners : 0; }

private:
  template <class>
  friend class CountedPointer;

  template <class U>
  static void destroyInPlace(void* object, bool)
  {
    static_cast<U*>(object)->~U();
  }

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
