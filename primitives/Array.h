#pragma once
// prim::Array: a growable array whose storage always holds the capacity class
// (NextPowerOfTwo) of its element count, so growth by one element reallocates
// only when the count crosses a power of two.
//
// Element types come in two sorts:
// - plain types (std::is_trivial: integers, doubles, pointers, bytes) live in
//   raw storage; slots that were never assigned hold zero bytes;
// - every other type is default-constructed in every slot of the block, so
//   each slot always holds a live object.
// On reallocation the kept elements change places with the fresh default
// objects of the new block: by exchanging bytes for relocatable types (see
// Relocatable.h; no constructor or assignment runs), element by element with
// std::swap otherwise. Either way every object is destroyed exactly once.
//
// References and pointers into the array are valid only until the next Resize,
// Add or Clear. An index outside 0..n-1 never touches memory outside the
// array: it yields a scratch element that is reset to its default value on
// every such access (callers keep their indices in range and must not rely on
// it).
#include "primitives/Math.h"
#include "primitives/Relocatable.h"
#include "primitives/Types.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace prim
{
// The capacity class of a count: counts up to 2 are their own class (a
// negative count is returned unchanged); above that, the first power of two
// that is not below the count; 0 for counts above 2^62, whose class would not
// fit below the top bit.
inline count NextPowerOfTwo(count n)
{
  if (n <= 2)
    return n;
  if (n > (count(1) << 62))
    return 0;
  return count(1) << (64 - __builtin_clzll(static_cast<unsigned long long>(n - 1)));
}

namespace Memory
{
// Exchanges the bytes of two ranges of `elements` elements through a buffer
// of 1024 bytes on the stack.
template <class T>
void Swap(T* a, T* b, count elements)
{
  if (a == b || a == nullptr || b == nullptr || elements <= 0)
    return;
  auto* x = reinterpret_cast<unsigned char*>(a);
  auto* y = reinterpret_cast<unsigned char*>(b);
  auto bytes = static_cast<std::size_t>(elements) * sizeof(T);
  unsigned char buffer[1024];
  while (bytes > 0)
  {
    std::size_t piece = bytes < sizeof buffer ? bytes : sizeof buffer;
    std::memcpy(buffer, x, piece);
    std::memmove(x, y, piece);
    std::memcpy(y, buffer, piece);
    x += piece;
    y += piece;
    bytes -= piece;
  }
}

// Copies a block of bytes (nothing for a null pointer or a count <= 0).
inline void CopyBlock(void* destination, const void* source, count bytes) { Copy(destination, source, bytes); }
} // namespace Memory

template <class T>
class Array
{
public:
  Array() = default;
  ~Array() { Resize(0); }

  Array(const Array& other) { copyFrom(other); }
  Array& operator=(const Array& other)
  {
    if (this != &other)
      copyFrom(other);
    return *this;
  }
  Array(Array&& other) noexcept : data(other.data), size(other.size)
  {
    other.data = nullptr;
    other.size = 0;
  }
  Array& operator=(Array&& other) noexcept
  {
    if (this != &other)
    {
      Resize(0);
      data = other.data;
      size = other.size;
      other.data = nullptr;
      other.size = 0;
    }
    return *this;
  }

  count n() const { return size; }

  T& operator[](count i) { return inRange(i) ? data[i] : scratch(); }
  const T& operator[](count i) const { return inRange(i) ? data[i] : scratch(); }

  // Element n-1-i: 0 is the last element.
  T& fromEnd(count i) { return inRange(i) ? data[size - 1 - i] : scratch(); }
  const T& fromEnd(count i) const { return inRange(i) ? data[size - 1 - i] : scratch(); }

  // Sets the element count. Returns the data pointer, null when the array is
  // empty afterwards or when storage for the new count could not be obtained
  // (the array is then left as it was).
  T* Resize(count newSize)
  {
    if (newSize == size)
      return data;
    if (newSize <= 0)
    {
      release(data);
      data = nullptr;
      size = 0;
      return nullptr;
    }
    count oldCapacity = NextPowerOfTwo(size);
    count newCapacity = NextPowerOfTwo(newSize);
    if (oldCapacity == newCapacity)
    {
      size = newSize;
      return data;
    }
    T* block = allocate(newCapacity);
    if (block == nullptr)
      return nullptr;
    move(block, data, size < newSize ? size : newSize);
    release(data);
    data = block;
    size = newSize;
    return data;
  }

  // Grows by one and returns the new last element for the caller to assign.
  T& Add()
  {
    count before = size;
    Resize(size + 1);
    return size == before ? scratch() : data[size - 1];
  }

  void Clear() { Resize(0); }

  T* begin() { return data; }
  T* end() { return data + size; }
  const T* begin() const { return data; }
  const T* end() const { return data + size; }

private:
  static constexpr bool plain = std::is_trivial<T>::value;
  static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned element types are not supported");

  bool inRange(count i) const { return static_cast<uint64>(i) < static_cast<uint64>(size); }

  static T& scratch()
  {
    static thread_local T spare{};
    spare = T{};
    return spare;
  }

  static T* allocate(count capacity)
  {
    if (capacity <= 0 || static_cast<uint64>(capacity) > PTRDIFF_MAX / sizeof(T))
      return nullptr;
    if constexpr (plain)
      return static_cast<T*>(std::calloc(static_cast<std::size_t>(capacity), sizeof(T)));
    else
      return new (std::nothrow) T[static_cast<std::size_t>(capacity)];
  }

  static void release(T* block)
  {
    if (block == nullptr)
      return;
    if constexpr (plain)
      std::free(block);
    else
      delete[] block;
  }

  // Moves the first `elements` elements of `from` into `to`, leaving the
  // (default) objects of `to` behind in `from`.
  static void move(T* to, T* from, count elements)
  {
    if constexpr (plain)
    {
      if (elements > 0)
        std::memcpy(to, from, static_cast<std::size_t>(elements) * sizeof(T));
    }
    else if constexpr (IsRelocatable<T>::value)
      Memory::Swap(to, from, elements);
    else
    {
      using std::swap;
      for (count i = 0; i < elements; ++i)
        swap(to[i], from[i]);
    }
  }

  void copyFrom(const Array& other)
  {
    if (Resize(other.size) == nullptr && other.size > 0)
      return;
    if constexpr (plain)
    {
      if (size > 0)
        std::memcpy(data, other.data, static_cast<std::size_t>(size) * sizeof(T));
    }
    else
    {
      for (count i = 0; i < size; ++i)
        data[i] = other.data[i];
    }
  }

  T* data = nullptr;
  count size = 0;
};
} // namespace prim
