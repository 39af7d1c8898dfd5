#pragma once
// Base64 text and the credential cipher.
//
// The cipher is RSA over the text's UTF-8 bytes taken as one little-endian
// number, digit by digit in base m (the framework's RSA operation), the
// result written as base64. Its key pair is not part of the program: the two
// key texts (two hexadecimal numbers separated by a comma) are read on every
// call from "credential-cipher-public.txt" and "credential-cipher-private.txt"
// of the resources folder, which a deployment replaces with its own pair.
#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

juce::String base64EncodeBytes(const void* bytes, size_t count);
juce::String base64EncodeString(const juce::String& text);
// Decodes up to the end, the first "=" or the first character outside the
// alphabet; a single leftover character gives nothing.
juce::MemoryBlock base64DecodeBytes(const juce::String& text);

// Both give the empty text for an empty text, for more than maxCipherBytes
// bytes (credentials are short; the framework's arithmetic is quadratic in
// the length) and without a usable key (a warning naming the key file is
// written once per run).
constexpr size_t maxCipherBytes = 1024;
juce::String encryptString(const juce::String& text);
juce::String decryptString(const juce::String& text);
// The text deciphered with the key; empty when the result is not text a user
// could have typed (ill-formed UTF-8, control characters): a damaged or
// foreign stored credential then reads as none rather than as garbage.
juce::String decipherText(const juce::RSAKey& key, const juce::String& text);

// The key texts of a file: false when the file is missing, oversized or does
// not hold two hexadecimal numbers separated by a comma, with an exponent
// above 0 and a modulus above 1.
bool readCipherKey(const juce::File& file, juce::RSAKey& key);
// The bytes as one little-endian number through the key, back as the
// fewest little-endian bytes; empty for a zero number or too many bytes.
juce::MemoryBlock applyCipherKey(const juce::RSAKey& key, const juce::MemoryBlock& bytes);
juce::File cipherKeyFile(bool publicKey);
