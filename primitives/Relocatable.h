#pragma once
// Whether objects of a type may be moved to another address by copying their
// bytes (the old bytes are then treated as a different, still-live object).
// prim::Array grows by exchanging the bytes of old and new slots; that is only
// sound for types without pointers into themselves and without objects that
// remember their own address. Trivially copyable types qualify on their own;
// a class that holds only such members, plain pointers or framework handles
// (juce::String is one pointer to shared text) opts in by specialising:
//
//   template <> struct prim::IsRelocatable<MyType> : std::true_type {};
//
// The specialisation must sit in the header that defines the type, so that
// every file sees the same answer. Types that do not opt in are still stored
// safely: the array then exchanges them with std::swap instead.
#include <type_traits>

namespace prim
{
template <class T>
struct IsRelocatable : std::is_trivially_copyable<T>
{
};
} // namespace prim
