#pragma once
// Archive: the serializer behind every file the program writes and reads.
//
// Each persistent class has one routine that serves both directions, as a
// member `void serialize(Archive&)` or as a free function
// `void serialize(Archive&, T&)` found for the type (so records of libraries
// below this one can be archived by code here). The routine calls one field
// operation per member, with a fixed, case-sensitive key, and reads its fields
// in the order it writes them:
//
//   void Thing::serialize(Archive& a)
//   {
//     a.Field("count", count);
//     a.Field("name", name);
//     a.Field("parent", parent);          // typed reference (tracked object)
//     a.Field("children", Archive::Owning(children)); // owned pointers
//   }
//
// Objects are written once into the container's object table and referred to
// by index, so shared and cyclic structures come back as they were.
//
// Reading treats the file as hostile. Every length, count and index is
// checked against its block and its table; a reference is followed only when
// its table slot holds an object of the expected class (or a subclass);
// nesting and the total work of following references are bounded. A broken
// structure fails the whole load: the first failure is recorded, printed as
// one "Error: ..." console line, and every later field operation returns
// false at once. A field that is merely absent is not a failure: its member
// keeps its value (or takes the given default) and the load goes on.
//
// Ownership on reading. Objects created while reading (through typed
// references and polymorphic pointers) are recorded by the archive. Whoever
// owns such an object takes it through an owning read (`Archive::Owning`,
// `juce::OwnedArray`) or calls `Claim` for it; claiming one object twice fails
// the load. `Load<T>` fails when an object is left that nothing claimed (it
// could only be reached through non-owning pointers). Objects that are not
// claimed are deleted when the archive is destroyed, so on failure the caller
// discards its target first (its members may still point at them), then the
// archive.
#include "graph/ArchiveNode.h"
#include "graph/QvmContainer.h"
#include "primitives/Array.h"
#include "primitives/File.h"
#include "primitives/List.h"
#include "primitives/String.h"
#include "primitives/StringMap.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

class Archive;
template <class Base>
class ArchiveRegistry;

// A field name: UTF-8, exact and case-sensitive. Views the caller's text,
// which must outlive the field operation (string literals, members).
class ArchiveKey
{
public:
  ArchiveKey(const char* text) : view(text != nullptr ? text : "") {}
  ArchiveKey(std::string_view text) : view(text) {}
  ArchiveKey(const std::string& text) : view(text) {}
  ArchiveKey(const juce::String& text) : view(text.toRawUTF8(), text.getNumBytesAsUTF8()) {}
  ArchiveKey(const prim::String& text) : ArchiveKey(text.juceString()) {}

  std::string_view View() const { return view; }

private:
  std::string_view view;
};

// Tracked types are written once per object (keyed by address and type) and
// referred to by index afterwards; untracked types (value records such as a
// rational, the wrapper of a polymorphic pointer) get a new entry each time.
// Everything is tracked unless it declares `static constexpr bool
// ArchiveUntracked = true;` or the trait is specialised for it.
template <class T, class = void>
struct ArchiveTracked : std::true_type
{
};
template <class T>
struct ArchiveTracked<T, std::enable_if_t<T::ArchiveUntracked>> : std::false_type
{
};

// Pointers to T are stored as polymorphic pointers (class name + object) when
// this is specialised for T:
//
//   template <> struct ArchivePolymorphic<graph::Node>
//   {
//     static constexpr bool value = true;
//     using Base = graph::Node;                    // the registry's base class
//     static const ArchiveRegistry<Base>& Registry();
//   };
//
// Pointers to any other class are typed references: reading creates an
// object of that class, or takes the one already read from the same entry
// when it is of that class or a subclass.
template <class T>
struct ArchivePolymorphic
{
  static constexpr bool value = false;
};

// What an object factory receives: the reader's context pointer (given to
// the read-mode constructor) and the current owner (set by routines while
// they read). A class constructible from `const ArchiveConstruction&` is
// created that way; any other class by its default constructor.
struct ArchiveConstruction
{
  void* context = nullptr;
  void* owner = nullptr;
};

// The registered class name of T (set when T is added to a registry).
template <class T>
struct ArchiveClassName
{
  static inline const char* name = nullptr;
};

// Values stored as raw bytes by a codec of their own (no tag, no entry):
// specialise with value = true and
//   static void Write(ArchiveNode node, const T& value);
//   static bool Read(Archive& archive, const ArchiveReadNode& node, T& value);
// The specialisation must be visible wherever T is archived.
template <class T>
struct ArchiveRawValue
{
  static constexpr bool value = false;
};

// Containers the archive knows how to store; specialised below for the
// framework's arrays and the prim containers.
template <class C>
struct ArchiveContainer
{
  static constexpr bool value = false;
};

namespace archive_detail
{
template <class T, class = void>
struct HasMemberSerialize : std::false_type
{
};
template <class T>
struct HasMemberSerialize<T, std::void_t<decltype(std::declval<T&>().serialize(std::declval<Archive&>()))>>
    : std::true_type
{
};

template <class T>
void CallSerialize(Archive& archive, T& value)
{
  if constexpr (HasMemberSerialize<T>::value)
    value.serialize(archive);
  else
    serialize(archive, value); // found by argument-dependent lookup
}

bool XmlLooksSafe(const char* text, std::size_t n);

// Whether an element anywhere in the tree follows text among its siblings
// and has attributes or child elements: the framework's one-line writer
// indents such an element and its content, and dereferences a null line
// ending where it breaks a line in it (before a child element, or in a long
// list of attributes), so parsed text with one is not kept (none of ours has
// such content).
bool XmlCannotBeWrittenOnOneLine(const juce::XmlElement& root);
} // namespace archive_detail

class Archive
{
public:
  // Nesting of object entries and containers allowed on reading and writing.
  static constexpr int MaxDepth = 128;

  // Write mode: Save writes the container to the given stream (not owned).
  explicit Archive(juce::OutputStream& output);
  // Read mode over a stream (not owned); context is handed to factories.
  explicit Archive(juce::InputStream& input, void* context = nullptr);
  ~Archive();

  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  bool IsWriting() const { return mode == 1; }
  bool IsReading() const { return mode == 0; }
  // 1 or 2 after a successful Load; 2 while writing.
  int GetVersion() const { return version; }

  // Whole files. Save writes "Qvm2", serialises the root as field "" (entry
  // 0), then the digest and the compressed body; false on any failed write.
  // Load<T> loads the container, reads the root object into target in place
  // and frees the tables; false when the container or its structure is
  // broken, including a missing root.
  template <class T>
  bool Save(T& root);
  template <class T>
  bool Load(T& target);
  // Saves root into a file through the program's one atomic file write (a
  // temporary file in the same folder, renamed over the target): a failed
  // save leaves the old file as it was and returns false.
  template <class T>
  static bool SaveFile(const juce::File& file, T& root);
  // The container half of loading: magic, digest, inflation, object table and
  // root fields. Only the first call does work; later calls return its result.
  bool Load();

  // Reading a container held inside another (read mode, set before Load):
  // DeferDigest lets Load return once the body is inflated, while the
  // digest is still being computed, so the caller can go on to the inner
  // container meanwhile. Nothing read is to be trusted before CheckDigest
  // (which fails the archive on a mismatch); any failure of the archive
  // waits for the digest and reports the mismatch in its place, so a
  // damaged file says the same as when its digest is checked first.
  // KeepBody keeps the inflated body until the archive is destroyed, for
  // raw fields read in place.
  void DeferDigest() { deferDigest = true; }
  void KeepBody() { keepBody = true; }
  bool CheckDigest();
  // The archive's bytes come out of the enclosing archive, whose digest may
  // still be pending: a failure here first checks that digest and, on a
  // mismatch, fails with the enclosing archive's report. Null to detach.
  void ReadInside(Archive* enclosingArchive) { enclosing = enclosingArchive; }
  // A check already following this archive's bytes, which answers for
  // their digest when it covers exactly them (read mode, before Load).
  void UseDigestCheck(std::unique_ptr<graph::qvm::DigestCheck> check) { knownDigest = std::move(check); }

  // The characters of text that the objects read from one archive may hold
  // together. Each character read grows to a few hundred bytes once laid
  // out, and a body of highly compressible text inflates to far more
  // characters than any document is written with: past this the archive is
  // refused rather than taking gigabytes and minutes to open.
  static constexpr std::uint64_t MaxTextCharacters = std::uint64_t(1) << 20;
  // True, with the characters counted, while they fit what is left; false,
  // with nothing counted, otherwise.
  bool TakeTextCharacters(std::uint64_t characters)
  {
    if (characters > textCharactersLeft)
      return false;
    textCharactersLeft -= characters;
    return true;
  }
  // Told as the body inflates (read mode, before Load).
  void WatchInflation(graph::qvm::InflateProgress watcher) { inflationWatcher = std::move(watcher); }

  // Failure state. Fail records the first reason, prints it once as an
  // "Error: " console line and makes every later operation return false.
  bool Fail(std::string_view reason);
  bool HasFailed() const { return failed; }
  const std::string& GetError() const { return error; }

  //----------------------------------------------------------------------------
  // Field operations. In write mode each appends a named node; in read mode
  // each takes the first unread child of that name and decodes it.

  template <class T>
  bool Field(ArchiveKey key, T& value);
  // Read: a missing field or a failed read sets the default.
  template <class T, class D>
  void Field(ArchiveKey key, T& value, const D& defaultValue);
  // Written, never read.
  template <class T>
  bool WriteOnlyField(ArchiveKey key, const T& value);
  // Read, never written (true in write mode).
  template <class T>
  bool LegacyField(ArchiveKey key, T& value);
  template <class T, class D>
  void LegacyField(ArchiveKey key, T& value, const D& defaultValue);

  // Owning reads: the pointers read into target (a pointer, or a container
  // of pointers) are claimed by it. Use as `a.Field("k", Archive::Owning(m))`.
  // What the target pointed to before is not deleted (juce::OwnedArray
  // members are owning by themselves and do delete theirs).
  template <class C>
  struct Owned
  {
    C& target;
  };
  template <class C>
  static Owned<C> Owning(C& target)
  {
    return Owned<C>{target};
  }
  template <class C>
  bool Field(ArchiveKey key, Owned<C> owned);

  // Typed references: the object's entry is written at its first reference;
  // on reading, an index already read gives the same object.
  template <class T>
  bool WriteReference(ArchiveKey key, T* pointer);
  template <class T>
  bool ReadReference(ArchiveKey key, T*& pointer);

  // Takes ownership of an object this archive created while reading. False
  // when it did not create it; fails the load when it is already claimed.
  template <class T>
  bool Claim(T* object);

  template <class T>
  static juce::String TypeName()
  {
    return juce::String::fromUTF8(ArchiveClassName<T>::name != nullptr ? ArchiveClassName<T>::name : "");
  }
  template <class T>
  static constexpr bool IsTracked()
  {
    return ArchiveTracked<T>::value;
  }

  // A fixed array of numbers owned elsewhere, stored as its own entry: the
  // count (field "", 32-bit) then each element (field ""). On reading, the
  // count is clamped to the capacity the view was made with (the count's
  // value at construction) and elements beyond it are ignored.
  template <class T>
  class ArrayView
  {
  public:
    static constexpr bool ArchiveUntracked = true;
    ArrayView(T* elements, int* count) : elements(elements), count(count), capacity(*count) {}
    void serialize(Archive& archive);

  private:
    T* elements;
    int* count;
    int capacity;
  };

  //----------------------------------------------------------------------------
  // Construction context for factories.
  void* GetContext() const { return context; }
  void* GetOwner() const { return owner; }
  void SetOwner(void* newOwner) { owner = newOwner; }

  //----------------------------------------------------------------------------
  // Node primitives for routines that build or take fields themselves.

  // Write mode: starts a field of the entry being written.
  ArchiveNode AppendField(ArchiveKey key);
  // Read mode: detaches the first unread child of that name from the current
  // list; an invalid node when there is none.
  ArchiveReadNode TakeChild(ArchiveKey key)
  {
    // The usual case: nothing skipped so far, the next node of the block is
    // the one asked for, and its length takes one byte.
    const std::string_view name = key.View();
    const std::uint8_t* p = listRest.pos;
    if (mode == 0 && !failed && listHead == readStack.size() && listRest.Remaining() > name.size() + 1 &&
        p[name.size()] == 0 && std::memcmp(p, name.data(), name.size()) == 0)
    {
      const std::uint8_t* block = p + name.size() + 2;
      const std::uint8_t n = p[name.size() + 1];
      if (n < 0x80 && n <= std::size_t(listRest.end - block))
      {
        ArchiveReadNode node;
        node.name = reinterpret_cast<const char*>(p);
        node.nameLength = std::uint32_t(name.size());
        node.valid = true;
        node.start = block;
        node.length = n;
        listRest.pos = block + n;
        return node;
      }
    }
    return takeChild(name);
  }
  static bool ReadVarint(ArchiveCursor& cursor, std::uint64_t& value) { return cursor.ReadVarint(value); }

  // Makes an entry of the object table the one fields are written to, until
  // the scope ends (write mode).
  class ScopedChildList
  {
  public:
    ScopedChildList(Archive& archive, std::uint32_t entry);
    ~ScopedChildList();

  private:
    Archive& archive;
  };

  // Makes a block's named children the current list (read mode). The block
  // is split as fields are asked for, in file order; when the scope ends the
  // rest of it is checked, so a block that does not split fails the archive
  // whether or not its routine asked for the broken part.
  class ScopedReadNode
  {
  public:
    ScopedReadNode(Archive& a, ArchiveCursor block)
        : archive(a), previousBegin(a.listBegin), previousHead(a.listHead), stackSize(a.readStack.size()),
          previousRest(a.listRest)
    {
      archive.listBegin = archive.listHead = stackSize;
      archive.listRest = block;
    }
    ScopedReadNode(Archive& archive, const ArchiveReadNode& node) : ScopedReadNode(archive, node.GetCursor()) {}
    ~ScopedReadNode()
    {
      if (!archive.failed && !archive.listRest.AtEnd())
        archive.checkRest(archive.listRest, "Qvm archive is damaged: a field runs past its entry");
      if (archive.readStack.size() != stackSize)
        archive.readStack.resize(stackSize);
      archive.listBegin = previousBegin;
      archive.listHead = previousHead;
      archive.listRest = previousRest;
    }

  private:
    Archive& archive;
    std::size_t previousBegin, previousHead, stackSize;
    ArchiveCursor previousRest;
  };

  // Restores the current owner when the scope ends.
  class ScopedOwner
  {
  public:
    explicit ScopedOwner(Archive& archive) : archive(archive), previous(archive.owner) {}
    ~ScopedOwner() { archive.owner = previous; }

  private:
    Archive& archive;
    void* previous;
  };

  // The guard against a polymorphic class re-entering itself: while a pointer
  // of a class already in progress is handled, elements of polymorphic
  // containers are neither written nor read.
  class TypeNameGuard
  {
  public:
    TypeNameGuard(Archive& archive, const char* name);
    ~TypeNameGuard();

  private:
    Archive& archive;
  };

  // One element of a polymorphic container (or a polymorphic field): writes
  // into / reads from an element node the caller made or took.
  template <class T>
  void WritePolymorphic(ArchiveNode element, T* pointer);
  template <class T>
  bool ReadPolymorphic(const ArchiveReadNode& element, T*& pointer, bool claim = false);

  // The reference halves on an element node (what a typed reference field
  // holds: empty for null, else tag 5 and the entry index).
  template <class T>
  void WriteReferenceNode(ArchiveNode node, T* pointer);
  // An object made for the entry comes from make when given; with exact, an
  // object already read from the entry must be of exactly that class.
  template <class T>
  bool ReadReferenceNode(const ArchiveReadNode& node, T*& pointer, bool claim = false,
                         T* (*make)(const ArchiveConstruction&) = nullptr, const std::type_info* exact = nullptr);

  // Reads a container from a node the caller took (to look at it first).
  // With claim the pointers read are claimed by the container.
  template <class C>
  bool ReadContainerNode(const ArchiveReadNode& node, C& container, bool claim = false)
  {
    return mode == 0 && !failed && readContainer(node, container, claim);
  }

private:
  template <class Base>
  friend class ArchiveRegistry;

  //----------------------------------------------------------------------------
  // Values: one encoder and one decoder per kind of member.
  template <class T>
  bool writeValue(ArchiveNode node, T& value);
  template <class T>
  bool readValue(const ArchiveReadNode& node, T& value, bool claim);

  template <class T>
  void writeScalar(ArchiveNode node, T value);
  template <class T>
  bool readScalar(const ArchiveReadNode& node, T& value);
  void writeText(ArchiveNode node, const juce::String& text);
  bool readText(const ArchiveReadNode& node, juce::String& text);
  void writeXml(ArchiveNode node, const juce::XmlElement* element);
  bool readXml(const ArchiveReadNode& node, std::unique_ptr<juce::XmlElement>& element);
  bool writeMap(ArchiveNode node, const prim::StringMap& map);
  bool readMap(const ArchiveReadNode& node, prim::StringMap& map);

  template <class C>
  bool writeContainer(ArchiveNode node, C& container);
  template <class C>
  bool readContainer(const ArchiveReadNode& node, C& container, bool claim);

  template <class T>
  bool writeEmbedded(ArchiveNode node, T& object);
  // The object's entry (written at its first meeting when tracked, each time
  // when not) and a reference to it in node.
  template <class T>
  bool writeObject(ArchiveNode node, T& object, bool tracked);
  template <class T>
  bool readEmbedded(const ArchiveReadNode& node, T& object);

  //----------------------------------------------------------------------------
  // Write side.
  void putIndex(ArchiveNode node, std::uint32_t index);
  // Finds or appends the entry of a tracked object; true when it is new and
  // its fields still have to be written.
  bool entryFor(const void* address, const std::type_info& type, bool tracked, std::uint32_t& index);
  bool enterWrite();
  void leaveWrite() { --depth; }

  //----------------------------------------------------------------------------
  // Read side: the table slot behind each entry.
  enum class SlotState : std::uint8_t
  {
    empty,
    record,  // an embedded record was read from this entry
    created, // an object was created for it, not yet claimed
    claimed
  };
  struct SlotType
  {
    const std::type_info* type;
    void (*raise)(void*);   // throws the object as a pointer to its class
    void (*destroy)(void*); // deletes it
  };
  template <class C>
  static const SlotType& slotTypeOf();
  struct Slot
  {
    void* object = nullptr;
    const SlotType* type = nullptr;
    SlotState state = SlotState::empty;
  };
  template <class T>
  static T* slotAs(const Slot& slot);

  bool decodeIndex(const ArchiveReadNode& node, std::uint32_t& index)
  {
    const std::uint8_t* p = node.GetStart();
    if (node.GetLength() >= 5 && p[0] == 5)
    {
      const std::uint32_t value = std::uint32_t(p[1]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]) << 16 |
                                  std::uint32_t(p[4]) << 24;
      if (value < body.NumEntries())
      {
        index = value;
        return true;
      }
    }
    return decodeLongIndex(node, index);
  }
  bool decodeLongIndex(const ArchiveReadNode& node, std::uint32_t& index);
  // Reads an entry with its children as the current list, running body().
  template <class F>
  bool readEntry(std::uint32_t index, F&& routine);
  bool claimSlot(Slot& slot)
  {
    if (slot.state == SlotState::claimed)
      return Fail("Qvm archive is damaged: an object is owned twice");
    slot.state = SlotState::claimed;
    return true;
  }
  bool claimAddress(const void* address);

  void noteCreated(std::uint32_t index)
  {
    if (createdIndexBuilt)
      createdIndex[slots[index].object] = index;
  }
  void finishLoad();
  void deleteUnclaimed();

  int mode;
  int version = 0;
  bool failed = false;
  std::string error;

  // Polymorphic class names in progress (registry names, static storage).
  std::vector<const char*> classNames;
  bool reentered = false;
  int depth = 0;

  // Writer state.
  juce::OutputStream* output = nullptr;
  ArchiveWriter writer;
  // Entry index of each tracked object written, keyed by address and type
  // (a record at the start of its owner shares its address): open
  // addressing with linear probing, at most half full.
  class PointerTable
  {
  public:
    bool Find(const void* address, const std::type_info* type, std::uint32_t& index) const;
    void Insert(const void* address, const std::type_info* type, std::uint32_t index);
    void Clear();

  private:
    struct Slot
    {
      const void* address;
      const std::type_info* type;
      std::uint32_t index;
    };
    std::size_t home(const void* address, const std::type_info* type) const;
    std::vector<Slot> slots;
    std::size_t used = 0;
  };
  PointerTable pointerToIndex;
  bool saved = false;

  // Reader state.
  juce::InputStream* input = nullptr;
  bool deferDigest = false, keepBody = false;
  std::unique_ptr<graph::qvm::DigestCheck> pendingDigest, knownDigest;
  graph::qvm::InflateProgress inflationWatcher;
  Archive* enclosing = nullptr;
  void* context = nullptr;
  void* owner = nullptr;
  bool loadAttempted = false;
  bool loadSucceeded = false;
  graph::qvm::Body body;
  std::vector<Slot> slots;
  // The current list: nodes split off but not yet taken lie on readStack
  // from listHead to its top (a taken one is marked invalid); the unsplit
  // rest of the block is listRest.
  std::vector<ArchiveReadNode> readStack;
  std::size_t listBegin = 0, listHead = 0;
  ArchiveCursor listRest;
  bool checkRest(ArchiveCursor rest, const char* failure);
  ArchiveReadNode takeChild(std::string_view name);
  std::uint64_t entryBudget = 0;
  std::uint64_t textCharactersLeft = MaxTextCharacters;
  std::unordered_map<const void*, std::uint32_t> createdIndex; // built by the first Claim
  bool createdIndexBuilt = false;
  struct Orphan
  {
    void* object;
    void (*destroy)(void*);
  };
  std::vector<Orphan> orphans;
};

//==============================================================================
// Containers of the framework.

namespace archive_detail
{
// Storage for n elements in an empty framework array, obtained before any
// element is made. The framework's arrays grow by int arithmetic that
// overflows above about 1.4 billion elements, and write through the null
// block of an allocation that failed; so the storage is checked here, and a
// count the storage cannot hold fails (leaving the array empty).
template <class C, class Raw>
bool ReserveStorage(C& c, Raw& raw, std::size_t n)
{
  C().swapWith(c);
  if (n == 0)
    return true;
  if (n > std::size_t(std::numeric_limits<int>::max() / 2))
    return false;
  c.ensureStorageAllocated(int(n));
  if (raw.getRawDataPointer() == nullptr)
  {
    C().swapWith(c);
    return false;
  }
  return true;
}

// What the framework's arrays of values have in common.
template <class C, class E>
struct JuceArrayTraits
{
  static constexpr bool value = true;
  using Container = C;
  using Element = E;
  static constexpr bool owning = false;
  static std::size_t Size(const Container& c) { return std::size_t(c.size()); }
  template <class F>
  static void ForEach(Container& c, F&& f)
  {
    for (int i = 0; i < c.size(); ++i)
      f(c.getReference(i));
  }
  static void Clear(Container& c) { c.clearQuick(); }
  static void Append(Container& c, E&& e) { c.add(std::move(e)); }
};
} // namespace archive_detail

template <class E, class L, int N>
struct ArchiveContainer<juce::Array<E, L, N>> : archive_detail::JuceArrayTraits<juce::Array<E, L, N>, E>
{
  // Arrays of values carry their element count; arrays of pointers carry 0.
  static constexpr bool counted = !std::is_pointer_v<E>;
  static bool Reserve(juce::Array<E, L, N>& c, std::size_t n) { return archive_detail::ReserveStorage(c, c, n); }
  static bool Resize(juce::Array<E, L, N>& c, std::size_t n)
  {
    if (!Reserve(c, n))
      return false;
    c.resize(int(n));
    return std::size_t(c.size()) == n;
  }
  static E& At(juce::Array<E, L, N>& c, std::size_t i) { return c.getReference(int(i)); }
};

template <>
struct ArchiveContainer<juce::StringArray> : archive_detail::JuceArrayTraits<juce::StringArray, juce::String>
{
  static constexpr bool counted = false;
  static bool Reserve(juce::StringArray& c, std::size_t n) { return archive_detail::ReserveStorage(c, c.strings, n); }
};

template <class E, class L>
struct ArchiveContainer<juce::OwnedArray<E, L>>
{
  static constexpr bool value = true;
  using Container = juce::OwnedArray<E, L>;
  using Element = E*;
  static constexpr bool counted = false;
  static constexpr bool owning = true;
  static std::size_t Size(const Container& c) { return std::size_t(c.size()); }
  template <class F>
  static void ForEach(Container& c, F&& f)
  {
    for (int i = 0; i < c.size(); ++i)
    {
      E* e = c.getUnchecked(i);
      f(e);
    }
  }
  // The objects held before are deleted, from the last to the first.
  static void Clear(Container& c) { c.clearQuick(true); }
  static bool Reserve(Container& c, std::size_t n) { return archive_detail::ReserveStorage(c, c, n); }
  static void Append(Container& c, E*&& e) { c.add(e); }
};

//==============================================================================
// Containers of the prim library.

template <class E>
struct ArchiveContainer<prim::Array<E>>
{
  static constexpr bool value = true;
  using Container = prim::Array<E>;
  using Element = E;
  static constexpr bool counted = true; // of values or of pointers alike
  static constexpr bool owning = false;
  static std::size_t Size(const Container& c) { return std::size_t(c.n()); }
  template <class F>
  static void ForEach(Container& c, F&& f)
  {
    for (auto& e : c)
      f(e);
  }
  static void Clear(Container& c) { c.Clear(); }
  static bool Resize(Container& c, std::size_t n)
  {
    c.Clear();
    if (n == 0)
      return true;
    if (c.Resize(prim::count(n)) == nullptr)
      return false;
    for (auto& e : c)
      e = E{};
    return true;
  }
  static E& At(Container& c, std::size_t i) { return c[prim::count(i)]; }
  static void Append(Container& c, E&& e)
  {
    const prim::count before = c.n();
    E& slot = c.Add();
    if (c.n() > before)
      slot = std::move(e);
  }
};

template <class E>
struct ArchiveContainer<prim::List<E>>
{
  static constexpr bool value = true;
  using Container = prim::List<E>;
  using Element = E;
  static constexpr bool counted = false;
  static constexpr bool owning = false;
  static std::size_t Size(const Container& c) { return std::size_t(c.size()); }
  template <class F>
  static void ForEach(Container& c, F&& f)
  {
    for (prim::count i = 0; i < c.size(); ++i)
      f(c[i]);
  }
  static void Clear(Container& c) { c = Container(); }
  static void Append(Container& c, E&& e) { c.append(e); }
};

#include "graph/ArchiveImpl.h"
#include "graph/ArchiveRegistry.h"
