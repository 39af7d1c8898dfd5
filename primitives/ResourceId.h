#pragma once
// ResourceId: the 16-byte identifier of a document resource. Everything in a
// document refers to a resource by its identifier, never by pointer. A new
// identifier is random; one imported from a path or address is derived from
// that text (fromName), so importing the same text twice finds the same
// resource.
//
// It sits with the primitives because the painter interface names images by
// resource identifier.
#include "primitives/Relocatable.h"

#include <juce_core/juce_core.h>

class ResourceId : public juce::Uuid
{
public:
  // A fresh random identifier.
  ResourceId() = default;
  ResourceId(const ResourceId&) = default;
  ResourceId& operator=(const ResourceId&) = default;

  // From text: hexadecimal digits are read in pairs into the bytes in order,
  // every other character is skipped, digits beyond the 32nd are ignored and
  // bytes without digits are zero.
  explicit ResourceId(const juce::String& text) : juce::Uuid(fromHex(text).bytes) {}

  // From the 16 raw bytes.
  static ResourceId fromBytes(const juce::uint8* bytes)
  {
    ResourceId id;
    id.juce::Uuid::operator=(juce::Uuid(bytes));
    return id;
  }

  // The 16 bytes as 32 lower-case hexadecimal digits.
  juce::String toString() const { return juce::String::toHexString(getRawData(), 16, 0); }

  // The name-based (version 3) identifier of the text under the resources'
  // fixed namespace.
  static ResourceId fromName(const juce::String& name);

  bool operator==(const ResourceId& other) const { return juce::Uuid::operator==(other); }
  bool operator!=(const ResourceId& other) const { return !operator==(other); }

private:
  struct Bytes
  {
    juce::uint8 bytes[16] = {};
  };

  static Bytes fromHex(const juce::String& text)
  {
    Bytes result;
    int digits = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty() && digits < 32;)
    {
      const int value = juce::CharacterFunctions::getHexDigitValue(p.getAndAdvance());
      if (value < 0)
        continue;
      result.bytes[digits / 2] |= juce::uint8(digits % 2 == 0 ? value << 4 : value);
      ++digits;
    }
    return result;
  }
};

// Identifiers hold nothing but their bytes, so arrays may move them by
// exchanging bytes.
template <>
struct prim::IsRelocatable<ResourceId> : std::true_type
{
};
