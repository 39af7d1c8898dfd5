/*
 * Derives a repeatable identifier by taking the MD5 of the namespace's 16 bytes followed by the
 * name's UTF-8 bytes.
 */
#include "primitives/ResourceId.h"

#include <juce_cryptography/juce_cryptography.h>

ResourceId ResourceId::fromName(const juce::String& name)
{
  static const ResourceId space(juce::String("70258e2b-3676-4237-9042-6af17c45dd48"));
  juce::MemoryBlock buffer(space.getRawData(), 16);
  buffer.append(name.toRawUTF8(), name.getNumBytesAsUTF8());
  juce::uint8 digest[16];
  const juce::MemoryBlock md5 = juce::MD5(buffer).getRawChecksumData();
  md5.copyTo(digest, 0, 16);
  // The high four bits become 3, the version: 0xC5 turns into 0x35.
  digest[6] = juce::uint8((digest[6] & 0x3F) | 0x30);
  digest[8] = juce::uint8((digest[8] & 0xBF) | 0x80);
  ResourceId id;
  id.juce::Uuid::operator=(digest);
  return id;
}
