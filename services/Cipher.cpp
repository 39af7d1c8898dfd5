/*
 * Converts between bytes and base64 text, and runs short texts through an RSA key read from a
 * file. Encryption goes from UTF-8 bytes through applyCipherKey to base64; decryption goes the
 * other way and then checks that the result is plausible text. A failed cipher step gives an empty
 * block, which reaches the caller as empty text. The only state kept between calls is a pair of
 * flags that limit the missing-key warnings.
 */
#include "services/Cipher.h"

#include "services/ResourcesFolder.h"
#include "primitives/String.h"

#include <atomic>

namespace
{
const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A key text is two numbers of a few hundred digits at most.
constexpr juce::int64 maxKeyFileBytes = 4096;

// The padding sign "=" also gives -1, which is how decoding stops at it.
int valueOf(juce::juce_wchar c)
{
  if (c >= 'A' && c <= 'Z')
    return int(c - 'A');
  if (c >= 'a' && c <= 'z')
    return int(c - 'a') + 26;
  if (c >= '0' && c <= '9')
    return int(c - '0') + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

bool isHexNumber(const juce::String& text)
{
  return text.isNotEmpty() && text.containsOnly("0123456789abcdefABCDEF");
}

std::atomic<bool> warnedPublic{false}, warnedPrivate{false};

// The key of the resources folder; a warning once per run when it is
// missing or not a key.
bool deploymentKey(bool publicKey, juce::RSAKey& key)
{
  const juce::File file = cipherKeyFile(publicKey);
  if (readCipherKey(file, key))
    return true;
  std::atomic<bool>& warned = publicKey ? warnedPublic : warnedPrivate;
  // exchange returns the previous value, so only one of several threads arriving together writes
  // the warning.
  if (!warned.exchange(true))
    prim::console << "Warning: no credential key in " << file.getFullPathName() << "\n";
  return false;
}
} // namespace

juce::String base64EncodeBytes(const void* bytes, size_t count)
{
  const auto* p = static_cast<const juce::uint8*>(bytes);
  std::string text;
  text.reserve((count + 2) / 3 * 4);
  for (size_t i = 0; i < count; i += 3)
  {
    const size_t n = std::min<size_t>(3, count - i);
    const juce::uint32 group = juce::uint32(p[i]) << 16 | (n > 1 ? juce::uint32(p[i + 1]) << 8 : 0u) |
                               (n > 2 ? juce::uint32(p[i + 2]) : 0u);
    // A group of n bytes fills n + 1 characters and the rest is padding. The single byte 0x4D
    // gives the values 19 and 16, hence "TQ==".
    for (size_t k = 0; k < 4; ++k)
      text += k <= n ? alphabet[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return juce::String(text);
}

juce::String base64EncodeString(const juce::String& text)
{
  return base64EncodeBytes(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::MemoryBlock base64DecodeBytes(const juce::String& text)
{
  juce::MemoryOutputStream bytes;
  juce::uint32 group = 0;
  int held = 0;
  for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
  {
    const int value = valueOf(*p);
    if (value < 0)
      break;
    group = group << 6 | juce::uint32(value);
    if (++held == 4)
    {
      bytes.writeByte(char(group >> 16));
      bytes.writeByte(char(group >> 8));
      bytes.writeByte(char(group));
      group = 0;
      held = 0;
    }
  }
  // Two characters hold 12 bits, of which the low 4 are filler: "TQ" is 19 * 64 + 16 = 1232, and
  // shifting by 4 gives back 0x4D. Three characters hold 18 bits, two bytes and 2 bits of filler.
  if (held == 2)
    bytes.writeByte(char(group >> 4));
  else if (held == 3)
  {
    bytes.writeByte(char(group >> 10));
    bytes.writeByte(char(group >> 2));
  }
  return bytes.getMemoryBlock();
}

juce::File cipherKeyFile(bool publicKey)
{
  return findResourcesFolder().getChildFile(publicKey ? "credential-cipher-public.txt"
                                                      : "credential-cipher-private.txt");
}

bool readCipherKey(const juce::File& file, juce::RSAKey& key)
{
  // The size is checked before loading, so an oversized file is not read into memory.
  if (!file.existsAsFile() || file.getSize() > maxKeyFileBytes)
    return false;
  const juce::String text = file.loadFileAsString().trim();
  const juce::String exponent = text.upToFirstOccurrenceOf(",", false, false).trim();
  const juce::String modulus = text.fromFirstOccurrenceOf(",", false, false).trim();
  if (!text.containsChar(',') || !isHexNumber(exponent) || !isHexNumber(modulus))
    return false;
  // Parsed here only to check the values; the key below is built from the texts. The caller's key
  // is left untouched on every failure.
  juce::BigInteger e, m;
  e.parseString(exponent, 16);
  m.parseString(modulus, 16);
  // A modulus of 0 or 1 never ends the digit loop; an exponent of 0 is no key.
  if (e.isZero() || m.getHighestBit() < 1)
    return false;
  key = juce::RSAKey(exponent + "," + modulus);
  return true;
}

juce::MemoryBlock applyCipherKey(const juce::RSAKey& key, const juce::MemoryBlock& bytes)
{
  if (bytes.getSize() == 0 || bytes.getSize() > maxCipherBytes)
    return {};
  juce::BigInteger value;
  value.loadFromMemoryBlock(bytes);
  // Bytes that are all zero make the number 0, which the framework's RSA operation does not
  // accept.
  if (value.isZero())
    return {};
  key.applyToValue(value);
  return value.toMemoryBlock();
}

juce::String encryptString(const juce::String& text)
{
  juce::RSAKey key;
  if (text.isEmpty() || !deploymentKey(true, key))
    return {};
  // The byte count leaves out the terminating zero, so only the text itself is enciphered.
  const juce::MemoryBlock result = applyCipherKey(key, juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
  return base64EncodeBytes(result.getData(), result.getSize());
}

juce::String decryptString(const juce::String& text)
{
  juce::RSAKey key;
  if (text.isEmpty() || !deploymentKey(false, key))
    return {};
  return decipherText(key, text);
}

juce::String decipherText(const juce::RSAKey& key, const juce::String& text)
{
  const juce::MemoryBlock result = applyCipherKey(key, base64DecodeBytes(text));
  const char* bytes = static_cast<const char*>(result.getData());
  const int size = int(result.getSize());
  // A text that was not enciphered with the pair (edited, damaged, another
  // deployment's) comes out as random bytes: never well-formed typed text.
  if (!prim::IsWellFormedUTF8(bytes, size))
    return {};
  // The cast matters where char is signed: the bytes of an accented letter, such as 0xC3 0xA9,
  // would be negative and count as control characters. A tab is accepted, but a single line break
  // rejects the whole text.
  for (int i = 0; i < size; ++i)
    if ((static_cast<unsigned char>(bytes[i]) < 0x20 && bytes[i] != '\t') || bytes[i] == 0x7f)
      return {};
  return prim::TextFromUTF8(bytes, size);
}
