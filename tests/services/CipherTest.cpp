/*
 * Checks base64 coding, the reading of RSA key files, and enciphering and deciphering with those
 * keys. Key pairs and a known text with its enciphered form come from fixture files, while broken
 * key files are written to a temporary folder. Text travels as UTF-8 bytes through applyCipherKey
 * and then base64, and decipherText goes the whole way back. Input that cannot be used yields an
 * empty result or false.
 */
#include "services/Cipher.h"
#include "primitives/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
// The folder is compiled in through SNV_TEST_DATA_DIR, so the tests do not depend on the working
// directory.
juce::File fixture(const char* name)
{
  return juce::File(SNV_TEST_DATA_DIR "/fixtures").getChildFile(name);
}

// The length is passed along because the decoded block has no terminating zero.
juce::String decoded(const juce::String& text)
{
  const juce::MemoryBlock bytes = base64DecodeBytes(text);
  return juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), int(bytes.getSize()));
}
} // namespace

TEST(Base64, EncodesEveryRemainderAndDecodesBack)
{
  // One byte left over after the groups of three gives two characters and two fills, and two bytes
  // give three characters and one fill: "abcd" is the group "abc" followed by a lone "d".
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {"abcde", "YWJjZGU="}};
  for (const auto& [plain, coded] : cases)
  {
    EXPECT_EQ(base64EncodeString(plain), coded);
    EXPECT_EQ(decoded(coded), plain);
  }
  // Bytes above 127 and zero bytes keep their values.
  const unsigned char raw[] = {0, 0xff, 0x80, 0};
  // The bytes begin and end with zero, so a length found by looking for a terminator would lose
  // them.
  const juce::MemoryBlock back = base64DecodeBytes(base64EncodeBytes(raw, sizeof raw));
  EXPECT_EQ(back, juce::MemoryBlock(raw, sizeof raw));
}

TEST(Base64, DecodingStopsAtFillBlanksAndStrangersAndDropsALoneCharacter)
{
  // Four characters carry three bytes. In "YWJjZ" the fifth brings only six bits, too few for a
  // byte, and is dropped; "YQ" brings twelve bits, enough for one byte even without its fill.
  const std::pair<const char*, const char*> cases[] = {
      {"YWJj ZGVm", "abc"}, {"YWJj=ZGVm", "abc"}, {"YWJj\xc3\xa9ZGVm", "abc"}, {"YWJjZ", "abc"},
      {"====", ""},         {"Y", ""},            {"YQ", "a"},              {"YWI", "ab"}};
  for (const auto& [coded, plain] : cases)
    EXPECT_EQ(decoded(juce::CharPointer_UTF8(coded)), plain) << coded;
}

TEST(Cipher, MatchesTheTestVectorDigitByDigitAndRoundTrips)
{
  juce::RSAKey publicKey, privateKey;
  ASSERT_TRUE(readCipherKey(fixture("cipher-public.txt"), publicKey));
  ASSERT_TRUE(readCipherKey(fixture("cipher-private.txt"), privateKey));
  juce::StringArray vector;
  vector.addLines(fixture("cipher-vector.txt").loadFileAsString());
  // The first line of the file is the plain text and the second its enciphered form in base64.
  const juce::String text = vector[0], enciphered = vector[1];
  ASSERT_GT(text.getNumBytesAsUTF8(), 32u); // more than one digit of the modulus

  const juce::MemoryBlock bytes = applyCipherKey(publicKey, juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
  // Compared exactly, so enciphering must give the same result each time; random padding would
  // break this.
  EXPECT_EQ(base64EncodeBytes(bytes.getData(), bytes.getSize()), enciphered);
  const juce::MemoryBlock plain = applyCipherKey(privateKey, base64DecodeBytes(enciphered));
  EXPECT_EQ(juce::String::fromUTF8(static_cast<const char*>(plain.getData()), int(plain.getSize())), text);

  // No bytes, and four zero bytes, both come back as an empty block.
  EXPECT_EQ(applyCipherKey(publicKey, {}).getSize(), 0u);
  EXPECT_EQ(applyCipherKey(publicKey, juce::MemoryBlock(4, true)).getSize(), 0u);
  EXPECT_EQ(applyCipherKey(publicKey, juce::MemoryBlock(maxCipherBytes + 1, true)).getSize(), 0u);
}

TEST(Cipher, KeyFilesThatAreNotKeysAreRefused)
{
  prim::TemporaryFolder temporary;
  const juce::File folder(temporary.path());
  // Refused are a missing part, a wrong separator, an exponent of zero, a modulus of zero or one,
  // digits that are not hexadecimal and a minus sign.
  const char* const texts[] = {"", "3", "3,", ",abc", "3;abc", "0,abc", "3,0", "3,1", "3,xyz", "-3,abc"};
  for (const char* text : texts)
  {
    const juce::File file = folder.getChildFile("key.txt");
    file.replaceWithText(text);
    juce::RSAKey key;
    EXPECT_FALSE(readCipherKey(file, key)) << text;
  }
  juce::RSAKey key;
  EXPECT_FALSE(readCipherKey(folder.getChildFile("missing.txt"), key));
  const juce::File large = folder.getChildFile("large.txt");
  // Made of valid hexadecimal digits throughout, so the file is refused for its length.
  large.replaceWithText("3," + juce::String::repeatedString("f", 10000));
  EXPECT_FALSE(readCipherKey(large, key));
  // Blanks around either number and a line end are allowed.
  large.replaceWithText(" 3 , 2a \n");
  EXPECT_TRUE(readCipherKey(large, key));
}

TEST(Cipher, AStoredTextThatDoesNotDecipherReadsAsNone)
{
  juce::RSAKey publicKey, privateKey;
  ASSERT_TRUE(readCipherKey(fixture("cipher-public.txt"), publicKey));
  ASSERT_TRUE(readCipherKey(fixture("cipher-private.txt"), privateKey));
  const auto encipher = [&publicKey](const juce::String& text) {
    const juce::MemoryBlock bytes =
        applyCipherKey(publicKey, juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
    return base64EncodeBytes(bytes.getData(), bytes.getSize());
  };

  // Typed passwords come back whole, the field's longest of bullets too.
  const juce::String bullets = juce::String::repeatedString(juce::String::charToString(0x2022), 32);
  // Each bullet takes three bytes in UTF-8, so 32 of them make 96 bytes, which spans several
  // digits of the modulus.
  for (const juce::String& typed : {juce::String("s3cret-Pw"), juce::String("  blanks\tand tab "), bullets})
    EXPECT_EQ(decipherText(privateKey, encipher(typed)), typed) << typed;

  juce::String damaged = encipher("s3cret-Pw");
  // Replaces the sixth character with one that is sure to differ: B if it was A, otherwise A.
  damaged = damaged.substring(0, 5) + (damaged[5] == 'A' ? "B" : "A") + damaged.substring(6);
  // Four base64 characters are one whole group of three bytes, so cutting or adding four leaves
  // the rest decodable. Those entries must therefore be turned down after the base64 step.
  const juce::String undecipherable[] = {
      "",
      "AAAA",                                 // the number zero
      "plain text, never enciphered",
      juce::String::repeatedString("/", 200), // all ones, several digits
      juce::CharPointer_UTF8("\xc3\xa9t\xc3\xa9"), // outside the alphabet at once
      damaged,
      encipher("s3cret-Pw").substring(4),     // cut short
      "QUJD" + encipher(bullets),             // bytes put before it
  };
  for (const juce::String& stored : undecipherable)
    EXPECT_EQ(decipherText(privateKey, stored), "") << stored;
}
