/*
 * Fills the colour, zoom and code point tables, keeps the list of animations and writes the log.
 * The constructor makes the tables ready and ties the network manager's hooks to the cipher and
 * the message boxes. The animation list and the log each take a lock of their own; the documents,
 * colours and code points are used here without one. Code points come from what the typeface table
 * holds at the call, so the typefaces have to be loaded first.
 */
#include "services/Globals.h"

#include "primitives/Color.h"
#include "services/Cipher.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The names in the order the settings list them; the colour slots differ
// only in putting the content background first.
const char* const colourNameList =
    "PageBackgroundColor PageBorderColor ContentBackgroundColor LassoOutlineColor MarkupErrorColor "
    "MarkupWarningColor MarkupRemarkColor MarkupCommentColor MarkupNHTColor MarkupNHTTextColor "
    "MarkupNumberColor MarkupTheoryColor MarkupDraggableColor";

} // namespace

// Slot of the colour at each position of the name list.
int Globals::slotOfColourName(int nameIndex)
{
  switch (nameIndex)
  {
  case 0:
    return 1;
  case 1:
    return 2;
  case 2:
    return 0;
  default:
    return nameIndex;
  }
}

Globals::Globals() : commandManager(std::make_unique<juce::ApplicationCommandManager>())
{
  colourNames.addTokens(colourNameList, " ", "");
  setDefaultColours();
  // 41 factors, ten steps to a doubling: i = 0 gives 0.25, i = 20 gives 1 and i = 40 gives 4.
  for (int i = 0; i <= 40; ++i)
    zoomFactors.add(float(std::pow(2.0, (i - 20) / 10.0)));
  recentFiles.setMaxNumberOfItems(8);
  startTime = juce::Time::getMillisecondCounterHiRes() / 1000.0;
  // The account keeps its password only in the credential cipher's form.
  network->hooks.encrypt = [](const juce::String& text) { return encryptString(text); };
  network->hooks.decrypt = [](const juce::String& text) { return decryptString(text); };
  // The document is looked up when the message arrives, not now, while the list is still empty.
  network->hooks.showLoginMessage = [this](const juce::String& text) {
    showInformationMessage(translateKey("MsgLoginMessage"), text, getCurrentDocument());
  };
  network->hooks.showWarning = [](const juce::String& title, const juce::String& text, Document* document) {
    showWarningMessage(title, text, document);
  };
}


Document* Globals::getCurrentDocument() const
{
  return documents.isEmpty() ? nullptr : documents.getLast();
}

void Globals::registerAnimation(Animation* animation)
{
  const juce::ScopedLock hold(animations.lock);
  animations.list.append(animation);
}

void Globals::unregisterAnimation(Animation* animation)
{
  const juce::ScopedLock hold(animations.lock);
  // Takes out the first match only, so an animation registered twice stays listed once; one that
  // is not listed changes nothing.
  for (prim::count i = 0; i < animations.list.size(); ++i)
    if (animations.list[i] == animation)
    {
      animations.list.removeAt(i);
      return;
    }
}

Animation* Globals::findAnimation(Animation* animation)
{
  // Compares addresses without touching the animation, so a pointer whose animation may be gone
  // can be asked about. The lock ends with the call and does not keep the animation registered
  // afterwards.
  const juce::ScopedLock hold(animations.lock);
  for (prim::count i = 0; i < animations.list.size(); ++i)
    if (animations.list[i] == animation)
      return animation;
  return nullptr;
}

void Globals::writeLog(const juce::String& category, const juce::String& text)
{
  log.write(category, text);
}

void Globals::collectCodePoints()
{
  std::vector<juce::juce_wchar> found;
  for (prim::count i = 0; i < typefaces.typefaces.n(); ++i)
  {
    const lumo::Typeface* typeface = typefaces.typefaces[i];
    for (prim::count j = 0; j < typeface->glyphs.n(); ++j)
    {
      const auto codePoint = static_cast<unsigned>(typeface->glyphs[j]->codePoint);
      if (codePoint >= 32)
        found.push_back(juce::juce_wchar(codePoint));
    }
  }
  // unique drops only neighbouring repeats, so the sort has to come first: 97, 65, 97 becomes 65,
  // 97, 97 and then 65, 97.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  codePoints.clearQuick();
  codePoints.addArray(found.data(), int(found.size()));
}

juce::Colour Globals::getColour(const juce::String& name) const
{
  const int i = colourNames.indexOf(name);
  // An unknown name has to be caught here, since slotOfColourName would pass -1 through as an
  // array index.
  return i < 0 ? juce::Colour() : colours[slotOfColourName(i)];
}

void Globals::setDefaultColours()
{
  // The indices are slots, not name positions: slot 0 is ContentBackgroundColor, the third name,
  // and slot 1 is PageBackgroundColor, the first.
  colours[0] = juce::Colour(235, 250, 250);
  colours[1] = juce::Colour(255, 255, 255);
  colours[2] = juce::Colour(211, 211, 211);
  colours[3] = juce::Colour(173, 216, 230);
  colours[4] = juce::Colour(255, 69, 0);
  colours[5] = juce::Colour(218, 165, 32);
  colours[6] = juce::Colour(128, 0, 128);
  colours[7] = juce::Colour(0, 0, 0);
  colours[8] = juce::Colour(100, 149, 237);
  colours[9] = juce::Colour(255, 69, 0);
  colours[10] = juce::Colour(104, 93, 93);
  colours[11] = juce::Colour(0, 102, 0);
  colours[12] = juce::Colour(139, 0, 139);
}

juce::StringArray Globals::Log::formatEntry(const juce::String& timeText, const juce::String& category,
                                            const juce::String& message)
{
  // A line ends at LF, CR LF or a lone CR; a message ending in a line break
  // has an empty last line, an empty message none.
  juce::StringArray messageLines;
  auto p = message.getCharPointer();
  juce::String current;
  bool any = false;
  while (!p.isEmpty())
  {
    const juce::juce_wchar c = p.getAndAdvance();
    any = true;
    if (c == '\r' || c == '\n')
    {
      // Skipping the LF makes CR LF one break, so "a\r\nb" gives two lines and not three.
      if (c == '\r' && *p == '\n')
        ++p;
      messageLines.add(current);
      current.clear();
      any = true;
      continue;
    }
    current += juce::String::charToString(c);
  }
  // True once a character was read, so "a\n" gives "a" and an empty line.
  if (any)
    messageLines.add(current);

  juce::StringArray result;
  const juce::String indent = juce::String::repeatedString(" ", timeText.length());
  for (int i = 0; i < messageLines.size(); ++i)
    result.add((i == 0 ? timeText : indent) + " [" + category + "]: " + messageLines[i]);
  return result;
}

void Globals::Log::write(const juce::String& category, const juce::String& message)
{
  const juce::Time now = clock ? clock() : juce::Time::getCurrentTime();
  const juce::String timeText = now.toString(true, true, true, true);
  const juce::StringArray entry = formatEntry(timeText, category, message);
  // Held over the whole entry, so lines of messages from different threads do not mix. The
  // listener runs under it too and must not wait for another thread that is logging.
  const juce::ScopedLock hold(lock);
  for (const juce::String& line : entry)
  {
    lines.add(line);
    if (stream != nullptr)
      *stream << line << "\r\n";
    if (listener)
      listener(line, timeText.length());
  }
}

juce::StringArray Globals::Log::getLines() const
{
  // The caller gets its own copy, which later writes do not change.
  const juce::ScopedLock hold(lock);
  return lines;
}

void Globals::Log::setListener(std::function<void(const juce::String&, int)> newListener)
{
  const juce::ScopedLock hold(lock);
  listener = std::move(newListener);
}

juce::Colour toJuceColour(const lumo::Color& colour)
{
  // The limit catches channels outside 0 to 1: 1.2 gives 306 and then 255, while 0.5 gives 127.
  const auto channel = [](float v) { return juce::uint8(juce::jlimit(0, 255, int(v * 255.0f))); };
  const juce::uint8 alpha = channel(colour.alpha);
  if (alpha == 0)
    return juce::Colour(juce::uint8(255), juce::uint8(255), juce::uint8(255), juce::uint8(0));
  return juce::Colour(channel(colour.red), channel(colour.green), channel(colour.blue), alpha);
}
