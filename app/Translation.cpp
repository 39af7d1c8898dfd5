#include "app/Translation.h"

#include "services/Translation.h"

// The English text embedded at build time.
extern const char snvEnglishTranslation[];
extern const int snvEnglishTranslationSize;

namespace
{
int installedLanguage = 0;
}

juce::String getBuiltInTranslation()
{
  return juce::String::fromUTF8(snvEnglishTranslation, snvEnglishTranslationSize);
}

void installInterfaceLanguage(int code)
{
  installedLanguage = code;
  if (code == 2 || code == 3 || code == 4)
    return;
  juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(getBuiltInTranslation(), true));
}

int getInterfaceLanguage()
{
  return installedLanguage;
}

juce::String getLanguageName(int code)
{
  switch (code)
  {
  case 1:
    return "English";
  case 2:
    return juce::String::fromUTF8("\xe6\xad\xa3\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87");
  case 3:
    return juce::String::fromUTF8("\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87");
  case 4:
    return juce::String::fromUTF8("\xed\x95\x9c\xea\xb5\xad\xec\x9d\x98");
  default:
    return "Undefined Language";
  }
}

juce::String translateKeyText(const juce::String& key)
{
  return translateKey(key);
}
