// snvtool base64 encode|decode TEXT and snvtool cipher: the base64 coder and
// the credential cipher with key files named on the command line.
#include "services/Cipher.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "primitives/String.h"

namespace
{
// Runs two console commands on text: one converts it to and from base64, the other applies an RSA
// key read from a file. Encrypting turns the text into UTF-8 bytes, applies the key and prints
// base64; decrypting takes the same steps backwards, so the output of one is the input of the
// other. A wrong command line returns 2 and an unreadable key 1.
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

juce::String textArgument(const std::string& text)
{
  return prim::TextFromUTF8(text.c_str());
}

int base64(const snvtool::Args& args)
{
  if (args.size() != 2 || (args[0] != "encode" && args[0] != "decode"))
  {
    say("Error: usage: snvtool base64 encode|decode TEXT");
    return 2;
  }
  const juce::String text = textArgument(args[1]);
  if (args[0] == "encode")
    say(base64EncodeString(text));
  else
  {
    const juce::MemoryBlock bytes = base64DecodeBytes(text);
    // The size goes along with the pointer because the decoded bytes carry no terminating zero.
    say(prim::TextFromUTF8(static_cast<const char*>(bytes.getData()), int(bytes.getSize())));
  }
  return 0;
}

// Reports a failure itself, so callers only have to return.
bool key(const std::string& path, juce::RSAKey& result)
{
  if (readCipherKey(snvtool::fileArgument(path), result))
    return true;
  say("Error: not a key: " + textArgument(path));
  return false;
}

juce::String encrypt(const juce::RSAKey& publicKey, const juce::String& text)
{
  // The length is counted in UTF-8 bytes, not characters: "è" is one character but two bytes.
  const juce::MemoryBlock bytes =
      applyCipherKey(publicKey, juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
  return base64EncodeBytes(bytes.getData(), bytes.getSize());
}

juce::String decrypt(const juce::RSAKey& privateKey, const juce::String& text)
{
  const juce::MemoryBlock bytes = applyCipherKey(privateKey, base64DecodeBytes(text));
  return prim::TextFromUTF8(static_cast<const char*>(bytes.getData()), int(bytes.getSize()));
}

int cipher(const snvtool::Args& args)
{
  juce::RSAKey first, second;
  // The forms are told apart by word count and fixed positions, so --key must come third.
  if (args.size() == 4 && (args[0] == "encrypt" || args[0] == "decrypt") && args[2] == "--key")
  {
    if (!key(args[3], first))
      return 1;
    const juce::String text = textArgument(args[1]);
    say(args[0] == "encrypt" ? encrypt(first, text) : decrypt(first, text));
    return 0;
  }
  if (args.size() == 5 && args[0] == "test" && args[1] == "--public" && args[3] == "--private")
  {
    if (!key(args[2], first) || !key(args[4], second))
      return 1;
    // The sample mixes ASCII with characters of two and three UTF-8 bytes. CharPointer_UTF8 is
    // needed because a plain char literal is taken as ASCII by juce::String.
    const juce::String encrypted = encrypt(first, juce::CharPointer_UTF8("string this is my string ahhhhhhhhhhhh "
                                                                          "\xe4\xb8\xad\xe6\x96\x87 \xc3\xa8 \xc3\xb1"));
    say("encrypted = " + encrypted);
    say("restored = " + decrypt(second, encrypted));
    return 0;
  }
  say("Error: usage: snvtool cipher encrypt|decrypt TEXT --key FILE | test --public FILE --private FILE");
  return 2;
}
} // namespace

SNVTOOL_COMMAND("base64", "encode|decode TEXT - the base64 form of a text's UTF-8 bytes, or the text of a base64 form",
                base64);
SNVTOOL_COMMAND("cipher", "encrypt|decrypt TEXT --key FILE | test --public FILE --private FILE - the credential "
                          "cipher with the key texts of the files",
                cipher);
