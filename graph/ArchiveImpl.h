/*
 * Turns typed C++ values into archive nodes and back. A field operation appends or takes a node,
 * then writeValue or readValue picks the codec from the member's type at compile time; numbers and
 * text sit in the node itself, while objects go to an entry of the object table and the node holds
 * only the entry's index. On reading, readEntry makes that entry's children the current list, runs
 * the object's serialize routine and restores the previous list, so nested objects recurse through
 * the same path. The slots remember what was made from each entry, which is how shared and cyclic
 * references resolve. The depth counter, the entry budget and the failed flag are shared by these
 * paths, and once failed is set the rest of the load or save unwinds without further work.
 */
#pragma once
// Template definitions of Archive; included at the end of Archive.h.

namespace archive_detail
{
// The result is a raw owning pointer. ReadReferenceNode puts it in a table slot before reading its
// fields, so the archive can delete it if the read fails.
template <class C>
C* Create(const ArchiveConstruction& construction)
{
  if constexpr (std::is_constructible_v<C, const ArchiveConstruction&>)
    return new C(construction);
  else
    return new C();
}

// Looks for a member named Reserve in the container's traits, inherited ones included. The
// framework's arrays have one; prim::Array and prim::List do not, so readContainer skips the
// reservation for them.
template <class Traits, class = void>
struct HasReserve : std::false_type
{
};
template <class Traits>
struct HasReserve<Traits, std::void_t<decltype(&Traits::Reserve)>> : std::true_type
{
};

// The number of elements a container's block splits into, up to the first
// that runs past it.
inline std::size_t CountElements(ArchiveCursor cursor)
{
  // The cursor is a copy, so counting does not move the caller's position. A broken element merely
  // ends the count here; readContainer meets it again and reports it.
  std::size_t n = 0;
  ArchiveReadNode element;
  while (!cursor.AtEnd() && element.Parse(cursor, false))
    ++n;
  return n;
}

// Little-endian numbers of W bytes.
template <int W>
std::uint64_t LoadLE(const std::uint8_t* p)
{
  std::uint64_t v = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Fills the W low bytes of a zeroed number, so the upper ones stay zero, and needs no alignment
  // of p. For W = 2 the bytes 34 12 give 0x1234.
  std::memcpy(&v, p, W);
#else
  for (int i = 0; i < W; ++i)
    v |= std::uint64_t(p[i]) << (8 * i);
#endif
  return v;
}

// A decoded number into a member of another width or kind: sign or zero
// extension by the stored kind, truncation to a narrower integer, floats
// truncated toward zero (NaN gives 0, values beyond 64 bits are held at the
// ends of the range first), any non-zero value true.
template <class T, class I>
void FromInteger(T& value, I i)
{
  // The whole number is tested, so a stored 256 reads as true in a bool, while an 8-bit integer
  // keeps only the low byte, 0.
  if constexpr (std::is_same_v<T, bool>)
    value = i != 0;
  else
    value = static_cast<T>(i);
}
template <class T>
void FromFloat(T& value, double d)
{
  if constexpr (std::is_same_v<T, bool>)
    value = d != 0.0;
  else if constexpr (std::is_floating_point_v<T>)
    value = static_cast<T>(d);
  else
  {
    std::int64_t i = 0;
    // Converting NaN or an out-of-range double to an integer is undefined in C++, so these cases
    // are settled before the cast. NaN is the value that differs from itself. The upper limit as a
    // double is 2^63, the first value that no longer fits, hence >= there.
    if (d != d)
      i = 0;
    else if (d >= 9223372036854775807.0)
      i = std::numeric_limits<std::int64_t>::max();
    else if (d <= -9223372036854775808.0)
      i = std::numeric_limits<std::int64_t>::min();
    else
      i = static_cast<std::int64_t>(d);
    // The narrowing comes after the 64-bit step: 300.7 into an unsigned byte becomes 300, then 44.
    value = static_cast<T>(i);
  }
}
} // namespace archive_detail

//==============================================================================
// Whole files

template <class T>
bool Archive::Save(T& root)
{
  // An archive saves once. The flag is set before the first byte goes out, so a failed attempt
  // cannot be repeated on the same archive and append a second container to the stream.
  if (!IsWriting() || saved)
    return false;
  saved = true;
  if (!graph::qvm::WriteMagic(*output))
    return Fail("could not write the Qvm archive");
  writeEmbedded(AppendField(""), root);
  if (failed)
    return false;
  // Addresses are looked up only while objects are being serialised, so the table can go before
  // the body is compressed.
  pointerToIndex.Clear();
  // The body is written only after the whole object graph has been serialised. If a routine fails,
  // the stream has received the magic and nothing more.
  if (!graph::qvm::WriteBody(*output, writer))
    return Fail("could not write the Qvm archive");
  return true;
}

template <class T>
bool Archive::SaveFile(const juce::File& file, T& root)
{
  // The container is built in memory first, so a failure while serialising returns before the
  // target file is touched.
  juce::MemoryOutputStream bytes;
  {
    // The inner scope destroys the archive, with its entry buffers, before the file write begins;
    // only the finished bytes are kept.
    Archive archive(bytes);
    if (!archive.Save(root))
      return false;
  }
  if (!prim::WriteFile(file, bytes.getData(), prim::count(bytes.getDataSize())))
  {
    prim::console.Line("Error: could not write ") << file.getFullPathName() << "\n";
    return false;
  }
  return true;
}

template <class T>
bool Archive::Load(T& target)
{
  if (!IsReading() || !Load())
    return false;
  const ArchiveReadNode root = TakeChild("");
  if (!failed)
  {
    if (!root.IsValid() || root.IsEmpty())
      Fail("Qvm archive has no root object");
    else
      readEmbedded(root, target);
  }
  // Runs on failure as well as success, and the result is read from the flag afterwards, so a
  // failure recorded while finishing also makes the load return false.
  finishLoad();
  return !failed;
}

//==============================================================================
// Field operations

template <class T>
bool Archive::Field(ArchiveKey key, T& value)
{
  if (failed)
    return false;
  if (mode == 1)
    return writeValue(AppendField(key), value);
  if (mode == 0)
  {
    const ArchiveReadNode node = TakeChild(key);
    // False means either that the field is absent, which leaves the archive usable, or that
    // reading it went wrong. HasFailed tells the two apart.
    return node.IsValid() && readValue(node, value, false);
  }
  return false;
}

template <class T, class D>
void Archive::Field(ArchiveKey key, T& value, const D& defaultValue)
{
  // After a failure each further Field returns false, so the members still to come receive their
  // defaults rather than keeping old values.
  if (mode == 1)
    Field(key, value);
  else if (mode == 0 && !Field(key, value))
    value = defaultValue;
}

template <class T>
bool Archive::WriteOnlyField(ArchiveKey key, const T& value)
{
  // Serialize routines serve both directions and take a non-const reference, so the const is cast
  // away to share writeValue with the other fields.
  if (mode == 1)
    return !failed && writeValue(AppendField(key), const_cast<T&>(value));
  // Nothing is taken in read mode. The node stays unread in the list, and a later read of the same
  // key would find it.
  return mode == 0;
}

template <class T>
bool Archive::LegacyField(ArchiveKey key, T& value)
{
  if (mode == 1)
    return true;
  return Field(key, value);
}

template <class T, class D>
void Archive::LegacyField(ArchiveKey key, T& value, const D& defaultValue)
{
  if (mode == 0)
    Field(key, value, defaultValue);
}

template <class C>
bool Archive::Field(ArchiveKey key, Owned<C> owned)
{
  if (failed)
    return false;
  // Ownership makes no difference on writing: the node is the same as for a plain field.
  if (mode == 1)
    return writeValue(AppendField(key), owned.target);
  if (mode == 0)
  {
    const ArchiveReadNode node = TakeChild(key);
    return node.IsValid() && readValue(node, owned.target, true);
  }
  return false;
}

template <class T>
bool Archive::WriteReference(ArchiveKey key, T* pointer)
{
  // Outside write mode this returns false, whereas ReadReference returns true outside read mode
  // and leaves the pointer alone. A routine that combines both results has to allow for that.
  if (mode != 1 || failed)
    return false;
  WriteReferenceNode(AppendField(key), pointer);
  return !failed;
}

template <class T>
bool Archive::ReadReference(ArchiveKey key, T*& pointer)
{
  if (mode != 0)
    return true;
  if (failed)
    return false;
  const ArchiveReadNode node = TakeChild(key);
  // An absent field leaves the pointer unchanged and returns false; a present but empty node is a
  // stored null, sets the pointer to null and returns true.
  return node.IsValid() && ReadReferenceNode(node, pointer, false);
}

template <class T>
bool Archive::Claim(T* object)
{
  if (!IsReading() || object == nullptr || failed)
    return false;
  // With multiple inheritance a base pointer may point into the middle of an object. The cast to
  // void gives the start of the complete object, so the lookup by address does not depend on which
  // base the owner holds.
  if constexpr (std::is_polymorphic_v<T>)
    return claimAddress(dynamic_cast<const void*>(object));
  else
    return claimAddress(object);
}

template <class T>
void Archive::ArrayView<T>::serialize(Archive& archive)
{
  if (archive.IsReading())
  {
    // Count and elements share the empty key and are told apart only by their order, so the count
    // must be taken first.
    int n = 0;
    if (!archive.Field("", n))
      n = 0;
    // With a capacity of 8, a stored count of 12 becomes 8 and a stored -1 becomes 0, so the loop
    // stays inside the caller's array.
    n = juce::jlimit(0, capacity, n);
    *count = n;
    for (int i = 0; i < n; ++i)
      archive.Field("", elements[i]);
  }
  else
  {
    archive.Field("", *count);
    for (int i = 0; i < *count; ++i)
      archive.Field("", elements[i]);
  }
}

//==============================================================================
// Values

template <class T>
bool Archive::writeValue(ArchiveNode node, T& value)
{
  using U = std::remove_cv_t<T>;
  // The order of the branches matters: a raw-value codec wins over the pointer and container
  // handling of the same type, and what matches no branch is an object with a serialize routine.
  // readValue must test in the same order, or a member would be read in another form than it was
  // written.
  if constexpr (std::is_enum_v<U>)
  {
    // An enum is stored as its underlying integer. Since readScalar converts between widths, a
    // later change of the underlying type can still read values that fit.
    writeScalar(node, static_cast<std::underlying_type_t<U>>(value));
    return true;
  }
  else if constexpr (std::is_arithmetic_v<U>)
  {
    writeScalar(node, value);
    return true;
  }
  else if constexpr (std::is_same_v<U, juce::String>)
  {
    writeText(node, value);
    return true;
  }
  else if constexpr (std::is_same_v<U, prim::String>)
  {
    writeText(node, value.juceString());
    return true;
  }
  else if constexpr (std::is_same_v<U, juce::MemoryBlock>)
  {
    // The bytes carry no length of their own; the node's block length is the size on reading.
    node.Append(value.getData(), value.getSize());
    return true;
  }
  else if constexpr (std::is_same_v<U, std::unique_ptr<juce::XmlElement>>)
  {
    writeXml(node, value.get());
    return true;
  }
  else if constexpr (std::is_same_v<U, prim::StringMap>)
  {
    return writeMap(node, value);
  }
  else if constexpr (ArchiveRawValue<U>::value)
  {
    ArchiveRawValue<U>::Write(node, value);
    return true;
  }
  else if constexpr (std::is_pointer_v<U>)
  {
    using P = std::remove_cv_t<std::remove_pointer_t<U>>;
    if constexpr (ArchivePolymorphic<P>::value)
      WritePolymorphic<P>(node, value);
    else
      WriteReferenceNode<P>(node, value);
    // Neither call returns a result, so the flag is consulted. A null pointer leaves the node
    // empty and counts as success.
    return !failed;
  }
  else if constexpr (ArchiveContainer<U>::value)
  {
    return writeContainer(node, value);
  }
  else
  {
    return writeEmbedded(node, value);
  }
}

// The claim flag has an effect only for pointers and containers; the other kinds of value ignore
// it.
template <class T>
bool Archive::readValue(const ArchiveReadNode& node, T& value, bool claim)
{
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_enum_v<U>)
  {
    // Reading into a temporary keeps the member unchanged when the number cannot be read.
    std::underlying_type_t<U> raw{};
    if (!readScalar(node, raw))
      return false;
    value = static_cast<U>(raw);
    return true;
  }
  else if constexpr (std::is_arithmetic_v<U>)
  {
    return readScalar(node, value);
  }
  else if constexpr (std::is_same_v<U, juce::String>)
  {
    return readText(node, value);
  }
  else if constexpr (std::is_same_v<U, prim::String>)
  {
    juce::String text;
    if (!readText(node, text))
      return false;
    value = text;
    return true;
  }
  else if constexpr (std::is_same_v<U, juce::MemoryBlock>)
  {
    // An empty node is a valid empty block, so the old contents are dropped rather than kept.
    if (node.IsEmpty())
      value.reset();
    else
      value.replaceAll(node.GetStart(), std::size_t(node.GetLength()));
    return true;
  }
  else if constexpr (std::is_same_v<U, std::unique_ptr<juce::XmlElement>>)
  {
    return readXml(node, value);
  }
  else if constexpr (std::is_same_v<U, prim::StringMap>)
  {
    return readMap(node, value);
  }
  else if constexpr (ArchiveRawValue<U>::value)
  {
    return ArchiveRawValue<U>::Read(*this, node, value);
  }
  else if constexpr (std::is_pointer_v<U>)
  {
    using P = std::remove_cv_t<std::remove_pointer_t<U>>;
    if constexpr (ArchivePolymorphic<P>::value)
      return ReadPolymorphic<P>(node, value, claim);
    else
      return ReadReferenceNode<P>(node, value, claim);
  }
  else if constexpr (ArchiveContainer<U>::value)
  {
    return readContainer(node, value, claim);
  }
  else
  {
    return readEmbedded(node, value);
  }
}

template <class T>
void Archive::writeScalar(ArchiveNode node, T value)
{
  // One tag byte plus at most eight bytes of payload.
  std::uint8_t bytes[9];
  int n = 0;
  auto put = [&](std::uint8_t tag, std::uint64_t bits, int width) {
    bytes[0] = tag;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Copies eight bytes whatever the width; only the first 1 + width bytes are appended. The int
    // 300 goes out as tag 4 and 2C 01 00 00, five bytes in all.
    std::memcpy(bytes + 1, &bits, 8);
#else
    for (int i = 0; i < 8; ++i)
      bytes[1 + i] = std::uint8_t(bits >> (8 * i));
#endif
    n = 1 + width;
  };
  if constexpr (std::is_same_v<T, bool>)
    put(1, value ? 1 : 0, 1);
  else if constexpr (std::is_floating_point_v<T> && sizeof(T) == 4)
  {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    put(8, bits, 4);
  }
  else if constexpr (std::is_floating_point_v<T>)
  {
    // Floating types other than the 4-byte one are stored as a double, so a wider long double is
    // rounded to it.
    const double d = double(value);
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    put(9, bits, 8);
  }
  else if constexpr (sizeof(T) == 1)
  {
    // Tag 0 is never written: a signed byte goes out as a 16-bit number.
    if constexpr (std::is_signed_v<T>)
      put(2, std::uint64_t(std::int64_t(value)), 2);
    else
      put(1, std::uint64_t(value), 1);
  }
  else if constexpr (sizeof(T) == 2)
    put(std::is_signed_v<T> ? 2 : 3, std::uint64_t(std::int64_t(value)), 2);
  else if constexpr (sizeof(T) == 4)
    put(std::is_signed_v<T> ? 4 : 5, std::uint64_t(std::int64_t(value)), 4);
  else
    put(6, std::uint64_t(value), 8); // every 64-bit integer is tag 6
  node.Append(bytes, std::size_t(n));
}

template <class T>
bool Archive::readScalar(const ArchiveReadNode& node, T& value)
{
  using namespace archive_detail;
  const std::uint8_t* p = node.GetStart();
  const std::uint64_t n = node.GetLength();
  // An absent number is allowed, but a node that is present without even a tag byte fails the
  // load.
  if (n == 0)
    return Fail("Qvm archive is damaged: a number field is empty");
  const std::uint8_t tag = p[0];
  // Payload size for each tag. The test for tags above 9 has to come before the lookup, which
  // would otherwise run past the table.
  static constexpr std::uint8_t widths[10] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8};
  if (tag > 9)
  {
    FromInteger(value, std::int64_t(0)); // an unknown tag decodes as 0
    return true;
  }
  // n is at least 1 here, so the subtraction cannot wrap. Bytes beyond the payload are ignored.
  if (n - 1 < widths[tag])
    return Fail("Qvm archive is damaged: a number field is cut short");
  ++p;
  switch (tag)
  {
    case 0: FromInteger(value, std::int64_t(std::int8_t(p[0]))); break;
    case 1: FromInteger(value, std::uint64_t(p[0])); break;
    // The cast to the signed stored width comes first so that widening copies the sign: FF FF
    // reads as -1 under tag 2, but as 65535 under tag 3.
    case 2: FromInteger(value, std::int64_t(std::int16_t(LoadLE<2>(p)))); break;
    case 3: FromInteger(value, LoadLE<2>(p)); break;
    case 4: FromInteger(value, std::int64_t(std::int32_t(LoadLE<4>(p)))); break;
    case 5: FromInteger(value, LoadLE<4>(p)); break;
    // Unsigned 64-bit members arrive here too, and casting back restores their bits: 2^64 - 1
    // passes through as -1 and comes out as 2^64 - 1.
    case 6: FromInteger(value, std::int64_t(LoadLE<8>(p))); break;
    case 7: FromInteger(value, LoadLE<8>(p)); break;
    case 8:
    {
      const auto bits = std::uint32_t(LoadLE<4>(p));
      float f;
      std::memcpy(&f, &bits, 4);
      FromFloat(value, double(f));
      break;
    }
    // Only tag 9 gets here, since larger tags have already returned.
    default:
    {
      const std::uint64_t bits = LoadLE<8>(p);
      double d;
      std::memcpy(&d, &bits, 8);
      FromFloat(value, d);
      break;
    }
  }
  return true;
}

//==============================================================================
// Containers

template <class C>
bool Archive::writeContainer(ArchiveNode node, C& container)
{
  using Traits = ArchiveContainer<C>;
  // Containers without a count still write a 0, because a version 2 reader takes a count from
  // every container block before its elements.
  node.AppendVarint(Traits::counted ? Traits::Size(container) : 0);
  if (!enterWrite())
    return false;
  // A node is added for each element, even one that writes nothing into it such as a null pointer,
  // so positions survive the round trip.
  Traits::ForEach(container, [&](auto& element) {
    if (!failed)
      writeValue(node.AddUnnamedChild(), element);
  });
  leaveWrite();
  return !failed;
}

template <class C>
bool Archive::readContainer(const ArchiveReadNode& node, C& container, bool claim)
{
  using Traits = ArchiveContainer<C>;
  using E = typename Traits::Element;
  // An owning container deletes its elements itself, so it must claim them even when the field was
  // read without Owning; otherwise the archive would delete them too.
  claim = claim || Traits::owning;
  // The old contents go before anything is checked. After a failure the container holds what was
  // read so far, not its previous elements.
  Traits::Clear(container);
  ArchiveCursor cursor = node.GetCursor();
  std::uint64_t count = 0;
  [[maybe_unused]] bool presized = false;
  if (version >= 2)
  {
    if (!cursor.ReadVarint(count))
      return Fail("Qvm archive is damaged: a container's element count is malformed");
    if constexpr (Traits::counted)
    {
      // Every element takes at least one byte, so a larger count is a lie.
      if (count > cursor.Remaining())
        return Fail("Qvm archive is damaged: a container's element count exceeds its block");
      // The slots are made with default values up front. With a count of 3 and only two elements
      // in the block, the third slot keeps its default.
      if (!Traits::Resize(container, std::size_t(count)))
        return Fail("Qvm archive needs more memory than there is");
      presized = true;
    }
  }
  if constexpr (archive_detail::HasReserve<Traits>::value)
  {
    // Containers without a count (and every container of version 1) are
    // given their storage once, for the elements the block holds, instead of
    // growing element by element.
    if (!presized && !Traits::Reserve(container, archive_detail::CountElements(cursor)))
      return Fail("Qvm archive needs more memory than there is");
  }
  // Containers and entries share one depth counter, so a nest that alternates between them is
  // bounded as a whole.
  if (depth >= MaxDepth)
    return Fail("Qvm archive is nested too deeply");
  ++depth;
  std::uint64_t i = 0;
  while (!cursor.AtEnd() && !failed)
  {
    ArchiveReadNode element;
    if (!element.Parse(cursor, false))
    {
      Fail("Qvm archive is damaged: a container element runs past its block");
      break;
    }
    bool inPlace = false;
    if constexpr (Traits::counted)
    {
      // Version 2: element i goes into slot i; elements beyond the count are
      // appended. Version 1 has no count and appends what reads.
      if (presized && i < count)
      {
        inPlace = true;
        // The result is not needed: an element that reads as nothing leaves its slot at the
        // default, and the later elements keep their positions.
        readValue(element, Traits::At(container, std::size_t(i)), claim);
      }
    }
    if (!inPlace)
    {
      E value{};
      // Without presized slots an element that reads as nothing is dropped and the later ones move
      // up: of three pointers whose second has an unregistered class name, two remain.
      if (readValue(element, value, claim))
        Traits::Append(container, std::move(value));
    }
    ++i;
  }
  --depth;
  return !failed;
}

//==============================================================================
// Embedded objects and references

template <class T>
bool Archive::writeEmbedded(ArchiveNode node, T& object)
{
  // An embedded record of a tracked type gets an entry keyed by its address, so a pointer to that
  // same record with the same type shares the entry.
  return writeObject(node, object, IsTracked<T>());
}

template <class T>
bool Archive::writeObject(ArchiveNode node, T& object, bool tracked)
{
  std::uint32_t index = 0;
  // The entry is registered before the fields are written, which is what ends cycles: if A refers
  // to B and B back to A, the second meeting with A finds its index and writes only that.
  if (entryFor(&object, typeid(T), tracked, index))
  {
    if (!enterWrite())
      return false;
    {
      ScopedChildList list(*this, index);
      archive_detail::CallSerialize(*this, object);
    }
    leaveWrite();
  }
  putIndex(node, index);
  return !failed;
}

template <class T>
bool Archive::readEmbedded(const ArchiveReadNode& node, T& object)
{
  // An empty node is not a failure; the object keeps the values it had.
  if (failed || node.IsEmpty())
    return false;
  std::uint32_t index = 0;
  if (!decodeIndex(node, index))
    return false;
  if constexpr (IsTracked<T>())
  {
    // One entry may fill several records, but it cannot serve both as a record and as a separately
    // created object. The state is set before the fields are read, so a reference from inside the
    // record to its own entry is refused too.
    Slot& slot = slots[index];
    if (slot.state == SlotState::created || slot.state == SlotState::claimed)
      return Fail("Qvm archive is damaged: a record refers to an object's entry");
    slot.state = SlotState::record;
  }
  return readEntry(index, [&] { archive_detail::CallSerialize(*this, object); });
}

template <class T>
void Archive::WriteReferenceNode(ArchiveNode node, T* pointer)
{
  if (failed || pointer == nullptr || mode != 1)
    return;
  // Passes true whatever the type's tracking trait says, because a reference must lead to one
  // shared entry per object.
  writeObject(node, *pointer, true);
}

template <class C>
const Archive::SlotType& Archive::slotTypeOf()
{
  // A slot keeps its object as void*, and these functions restore the class. C must be the very
  // type the pointer had when it was stored, since a void* may only be cast back to that type.
  static const SlotType type{&typeid(C), [](void* p) { throw static_cast<C*>(p); },
                             [](void* p) { delete static_cast<C*>(p); }};
  return type;
}

template <class T>
T* Archive::slotAs(const Slot& slot)
{
  // The exact class is by far the cheaper test and avoids throwing an exception.
  if (*slot.type->type == typeid(T))
    return static_cast<T*>(slot.object);
  // Not the exact class: ask the language whether the object's class
  // converts to T (a public, unambiguous base), by throwing it as a pointer
  // to its own class and catching it as a pointer to T.
  try
  {
    slot.type->raise(slot.object);
  }
  catch (T* object)
  {
    // The caught pointer is already adjusted to the T part of the object, so its address can
    // differ from the one in the slot.
    return object;
  }
  catch (...)
  {
  }
  return nullptr;
}

template <class T>
bool Archive::ReadReferenceNode(const ArchiveReadNode& node, T*& pointer, bool claim,
                                T* (*make)(const ArchiveConstruction&), const std::type_info* exact)
{
  if (failed || mode != 0)
    return false;
  if (node.IsEmpty())
  {
    pointer = nullptr;
    return true;
  }
  std::uint32_t index = 0;
  if (!decodeIndex(node, index))
    return false;
  Slot& slot = slots[index];
  switch (slot.state)
  {
    case SlotState::record:
      return Fail("Qvm archive is damaged: a reference names a record's entry");
    case SlotState::created:
    case SlotState::claimed:
    {
      T* object = slotAs<T>(slot);
      // Only for a polymorphic class does typeid report the object's real class rather than the
      // pointer's, so the exact test is confined to those.
      if constexpr (std::is_polymorphic_v<T>)
        if (object != nullptr && exact != nullptr && typeid(*object) != *exact)
          object = nullptr;
      if (object == nullptr)
        return Fail("Qvm archive is damaged: a reference names an object of another class");
      if (claim && !claimSlot(slot))
        return false;
      pointer = object;
      return true;
    }
    case SlotState::empty:
      break;
  }
  T* object = nullptr;
  // The caller's factory comes first, then the class's own constructors. An abstract class, or one
  // with no suitable constructor, still compiles and simply creates nothing.
  if (make != nullptr)
    object = make(ArchiveConstruction{context, owner});
  else if constexpr (!std::is_abstract_v<T> && (std::is_constructible_v<T, const ArchiveConstruction&> ||
                                                 std::is_default_constructible_v<T>))
    object = archive_detail::Create<T>(ArchiveConstruction{context, owner});
  if (object == nullptr)
    return false; // nothing to make it with: the reference reads as nothing
  // The void pointer and its slot type must be set from the same T, as raise and destroy cast back
  // to it.
  slot.object = static_cast<void*>(object);
  slot.type = &slotTypeOf<T>();
  slot.state = SlotState::created;
  // Once an earlier Claim has built the address index, new objects have to be added to it or a
  // later Claim would not find them.
  noteCreated(index);
  // The object is in its slot before its fields are read, so references back
  // to it from inside resolve to it. When the read fails it stays unclaimed
  // and the archive deletes it.
  if (!readEntry(index, [&] { archive_detail::CallSerialize(*this, *object); }))
    return false;
  // Claimed only after its fields were read, so until then the archive stays responsible for
  // deleting it. If something inside the object already claimed it through a cycle, this second
  // claim fails the load.
  if (claim && !claimSlot(slots[index]))
    return false;
  pointer = object;
  return true;
}

template <class T>
void Archive::WritePolymorphic(ArchiveNode element, T* pointer)
{
  using Traits = ArchivePolymorphic<T>;
  using Base = typename Traits::Base;
  if (failed || pointer == nullptr || reentered || mode != 1)
    return;
  // The object's dynamic class is looked up, not T, so a pointer to a base class stores the name
  // of the real class.
  const auto* entry = Traits::Registry().FindByType(typeid(*pointer));
  if (entry == nullptr)
    return; // an unregistered class is stored as a null pointer
  TypeNameGuard guard(*this, entry->name);
  std::uint32_t wrapper = 0;
  // No address and no tracking, so each pointer gets a wrapper entry of its own that is never
  // found again.
  entryFor(nullptr, typeid(void), false, wrapper);
  putIndex(element, wrapper);
  if (!enterWrite())
    return;
  {
    ScopedChildList list(*this, wrapper);
    // The name is stored without a terminating zero; the reader takes the node's length, or stops
    // at the first zero if there is one.
    AppendField("").Append(entry->name, std::strlen(entry->name));
    entry->write(*this, AppendField(""), static_cast<Base*>(pointer));
  }
  leaveWrite();
}

template <class T>
bool Archive::ReadPolymorphic(const ArchiveReadNode& element, T*& pointer, bool claim)
{
  using Traits = ArchivePolymorphic<T>;
  using Base = typename Traits::Base;
  if (failed || reentered || mode != 0)
    return false;
  if (element.IsEmpty())
  {
    pointer = nullptr;
    return true;
  }
  std::uint32_t wrapper = 0;
  if (!decodeIndex(element, wrapper))
    return false;
  // Stays false when the class name is unregistered or the object node is absent. The caller's
  // pointer is then left as it was, and the load goes on.
  bool found = false;
  Base* result = nullptr;
  ArchiveReadNode objectNode;
  // The wrapper is untracked: read each time, never entered in the table.
  readEntry(wrapper, [&] {
    const ArchiveReadNode nameNode = TakeChild("");
    std::string_view name;
    if (nameNode.IsValid())
    {
      const auto* start = reinterpret_cast<const char*>(nameNode.GetStart());
      const void* zero = nameNode.IsEmpty() ? nullptr : std::memchr(start, 0, std::size_t(nameNode.GetLength()));
      name = std::string_view(start, zero != nullptr ? std::size_t(static_cast<const char*>(zero) - start)
                                                     : std::size_t(nameNode.GetLength()));
    }
    const auto* entry = Traits::Registry().FindByName(name);
    if (entry == nullptr || entry->read == nullptr)
      return; // an unregistered name yields nothing; its object is not read
    TypeNameGuard guard(*this, entry->name);
    // Kept outside the routine because the claim below needs the object's index. The node refers
    // to the body's bytes, not to the list, so it outlives the list.
    objectNode = TakeChild("");
    if (objectNode.IsValid())
      found = entry->read(*this, objectNode, result, *entry);
  });
  if (failed || !found)
    return false;
  T* typed = nullptr;
  if (result != nullptr)
  {
    // The registry produces a Base pointer; when T is a subclass, the object has to be checked to
    // be one.
    if constexpr (std::is_same_v<T, Base>)
      typed = result;
    else
      typed = dynamic_cast<T*>(result);
    if (typed == nullptr)
      return Fail("Qvm archive is damaged: a pointer names an object of another class");
    // The claim follows the class check, so an object of the wrong class remains unclaimed and the
    // archive still deletes it.
    std::uint32_t index = 0;
    if (claim && (!decodeIndex(objectNode, index) || !claimSlot(slots[index])))
      return false;
  }
  pointer = typed;
  return true;
}

template <class F>
bool Archive::readEntry(std::uint32_t index, F&& routine)
{
  if (failed)
    return false;
  const ArchiveCursor entry = body.Entry(index);
  // Entries are re-read each time a record or wrapper refers to them; a
  // budget on the bytes split keeps a file that refers to its entries over
  // and over (a fan-out of references) from costing exponential time.
  const std::uint64_t cost = std::uint64_t(entry.Remaining()) + 1;
  // The extra 1 makes even empty entries cost something. With 250 left, an entry of 99 bytes can
  // be read twice at 100 each; the third read fails with 50 left. Comparing first also keeps the
  // unsigned subtraction from wrapping.
  if (cost > entryBudget)
    return Fail("Qvm archive refers to its entries too often");
  entryBudget -= cost;
  if (depth >= MaxDepth)
    return Fail("Qvm archive is nested too deeply");
  ++depth;
  {
    // Both scopes close before the result is taken. The list's destructor checks the fields the
    // routine did not ask for, so damage there still makes this read return false, and an owner
    // set by the routine does not leak to its caller.
    ScopedReadNode list(*this, entry);
    ScopedOwner ownerScope(*this);
    if (!failed)
      routine();
  }
  --depth;
  return !failed;
}
