/*
 * Builds a small parser bench out of JUCE controls and sends one typed answer at a time through
 * the parser for the chosen type. Edits and the Return key lead to parse(), which trims the input
 * and picks a parser by the type chooser's selected id. Most parsers fill the shared entry, which
 * showEntry() turns into text. Modes, keys and the interval between two notes bypass the entry and
 * write straight to the label. The flags set by the Student toggle and the key context are read at
 * the moment of parsing, so changing either one does not parse the input again.
 */
#include "devmenus/TLEWidget.h"

#include "assessment/AnswerChecks.h"
#include "document/Document.h"
#include "import/MusicXmlDocument.h"
#include "primitives/String.h"
#include "theory/SymbolParsers.h"
#include "theory/SymbolText.h"
#include "tonal/KeyCode.h"
#include "tonal/TextStyle.h"
#include "tonal/TheoryText.h"

#include <string>

namespace devmenus
{
namespace
{
// The order is a contract: an item's id is its index plus one, and parse() switches on that id.
// "Intervals Between" at index 4 becomes id 5, for instance, so a name inserted in the middle
// would shift every later case.
const char* const typeNames[] = {"Roman Numerals", "Chord Symbols", "Chord Types", "Intervals",
                                 "Intervals Between", "Notes", "Pitches", "Scale Degrees",
                                 "Modes", "Keys", "Rhythms"};
struct KeyContext
{
  // The chooser's item text.
  const char* name;
  // Serves both as the combo box item id and as the key code given to the Roman numeral parser. It
  // must therefore be non-zero, which JUCE reserves for "nothing selected", and must differ from
  // noKeyContext.
  int id;
};
const KeyContext contexts[] = {{"Major", 24},     {"Minor", 101},  {"Dorian", 38},     {"Phrygian", 52},
                               {"Lydian", 73},    {"Mixolydian", 87}, {"Locrian", 115}};
// The id of the fifth type name, matching case 5 in parse().
constexpr int intervalsBetween = 5;

prim::String toPrim(const juce::String& text)
{
  return prim::String(text);
}

juce::String fromPrim(const prim::String& text)
{
  return prim::TextFromUTF8(text.utf8());
}
} // namespace

// Validity is printed as a field rather than checked first, so an invalid interval still yields a
// full line.
juce::String describeInterval(menc::Interval interval)
{
  return "quality: '" + fromPrim(menc::intervalQualityText(interval.getQuality(), menc::WordsStyle)) +
         "', distance: '" + fromPrim(menc::intervalNumberText(interval.getNumber(), menc::WordsStyle)) +
         "', semitones: '" + juce::String(interval.getSemitones()) + "', extra8vs: '" +
         juce::String(interval.getOctaves()) + "', direction: '" + (interval.isAscending() ? "+" : "-") +
         "', valid: '" + (interval.isValid() ? "True" : "False") + "'";
}

TLEWidget::TLEWidget(Document& document) : DocumentHandler(document, document.getGlobals())
{
  typeChooser = std::make_unique<juce::ComboBox>("Type");
  // The bound has to equal the number of entries in typeNames.
  for (int i = 0; i < 11; ++i)
    typeChooser->addItem(typeNames[i], i + 1);
  // The asynchronous notification arrives from the message loop, after the listener below is
  // attached and the other controls exist. comboBoxChanged() uses the mode chooser, the toggles
  // and the input field, which are still null at this point.
  typeChooser->setSelectedId(1, juce::sendNotificationAsync);
  typeChooser->addListener(this);

  interactiveToggle = std::make_unique<juce::ToggleButton>("Interactive");
  // No listener is attached to this toggle, because its state is simply looked up on each edit or
  // Return.
  interactiveToggle->setToggleState(true, juce::dontSendNotification);
  studentToggle = std::make_unique<juce::ToggleButton>("Student");
  studentToggle->setToggleState(false, juce::dontSendNotification);
  studentToggle->addListener(this);

  modeChooser = std::make_unique<juce::ComboBox>("Mode");
  // "None" needs an id of its own because a JUCE item id cannot be 0; parseRomanNumeral() turns it
  // back into 0.
  modeChooser->addItem("None", noKeyContext);
  modeChooser->addSeparator();
  for (const KeyContext& context : contexts)
    modeChooser->addItem(context.name, context.id);
  modeChooser->setSelectedId(noKeyContext, juce::sendNotificationAsync);

  inputField = std::make_unique<juce::TextEditor>("Input");
  inputField->setMultiLine(false);
  inputField->addListener(this);

  outputLabel = std::make_unique<juce::Label>("Output");
  outputLabel->setEditable(false);
  outputLabel->setColour(juce::Label::outlineColourId, juce::Colour(0xff808080));
  outputLabel->setColour(juce::Label::backgroundColourId, juce::Colours::white);
  outputLabel->setColour(juce::Label::textColourId, juce::Colours::black);

  // The list holds plain pointers only. Adding a child does not transfer ownership, so the
  // unique_ptr members still delete the controls.
  for (juce::Component* child : std::initializer_list<juce::Component*>{
           typeChooser.get(), interactiveToggle.get(), studentToggle.get(), modeChooser.get(), inputField.get(),
           outputLabel.get()})
    addAndMakeVisible(child);
}

TLEWidget::~TLEWidget()
{
  // Detaches from the three controls the constructor subscribed to, while they still exist; the
  // members are destroyed only after this body.
  typeChooser->removeListener(this);
  studentToggle->removeListener(this);
  inputField->removeListener(this);
}

void TLEWidget::paint(juce::Graphics& g)
{
  g.fillAll(juce::Colour(0xff555555));
}

void TLEWidget::resized()
{
  // Each control in the top row is placed from the right edge of the one before it. The mode
  // chooser ends at x = 523, which fits the 550 pixel width that openParsingWidget() gives the
  // widget.
  inputField->setBounds(16, 16, 100, 24);
  typeChooser->setBounds(inputField->getRight() + 16, inputField->getY(), 124, 24);
  interactiveToggle->setBounds(typeChooser->getRight() + 16, inputField->getY(), 75, 24);
  studentToggle->setBounds(interactiveToggle->getRight() + 8, inputField->getY(), 60, 24);
  modeChooser->setBounds(studentToggle->getRight() + 8, inputField->getY(), 100, 24);
  outputLabel->setBounds(16, 48, getWidth() - 32, getHeight() - 64);
}

juce::Colour TLEWidget::resultColour(bool ok)
{
  // Failure is light salmon mixed half and half with white, roughly (255, 207, 188), so black text
  // stays readable on it.
  return ok ? juce::Colours::white : juce::Colour(0xffffa07a).interpolatedWith(juce::Colours::white, 0.5f).withAlpha(1.0f);
}

void TLEWidget::showResult(bool ok, const juce::String& text)
{
  // Colour and text are set together so that the tint of an earlier error never stays behind a
  // later success.
  outputLabel->setColour(juce::Label::backgroundColourId, resultColour(ok));
  outputLabel->setText(text, juce::dontSendNotification);
}

void TLEWidget::reset()
{
  // The notification may lead to parse() in interactive mode, which for empty input just blanks
  // the label, the same state the next two lines set.
  inputField->setText({}, true);
  outputLabel->setColour(juce::Label::backgroundColourId, juce::Colours::white);
  outputLabel->setText({}, juce::dontSendNotification);
}

void TLEWidget::comboBoxChanged(juce::ComboBox* box)
{
  if (box != typeChooser.get())
    return;
  type = typeChooser->getSelectedId();
  // The key context is used by Roman numerals alone.
  modeChooser->setEnabled(type == 1);
  // A pair of notes is incomplete until the second one is typed, so parsing at each keystroke
  // would keep showing errors. This type is therefore parsed on Return only, and the toggle is
  // locked off.
  interactiveToggle->setToggleState(type != intervalsBetween, juce::dontSendNotification);
  interactiveToggle->setEnabled(type != intervalsBetween);
  // Drops what the previous type's parser left, since entry is public and would otherwise outlive
  // the switch.
  entry.clear();
  reset();
}

void TLEWidget::buttonClicked(juce::Button* button)
{
  if (button != studentToggle.get())
    return;
  // Only the student bits are added or removed; other bits in flags survive. Switching on from 0
  // shows flags=4423680 with both named bits as 1.
  if (studentToggle->getToggleState())
    flags |= studentParseFlags;
  else
    flags &= ~studentParseFlags;
  // This line replaces the last parse result until the next edit or Return parses again.
  showResult(true, "flags=" + juce::String(flags) + "(AmbiguousInversions=" +
                       ((flags & 0x8000) == 0x8000 ? "1" : "0") + " IncompatibleIntervals=" +
                       ((flags & 0x10000) == 0x10000 ? "1" : "0") + ")\n");
}

void TLEWidget::textEditorTextChanged(juce::TextEditor&)
{
  if (interactiveToggle->getToggleState())
    parse();
}

void TLEWidget::textEditorReturnKeyPressed(juce::TextEditor&)
{
  // Return parses whether or not interactive mode is on. After a success in interactive mode the
  // text is selected so that the next answer overwrites it, while a rejected answer stays
  // unselected for correction. The end of 10000 is just a large bound that the editor limits to
  // its text.
  if (parse() && interactiveToggle->getToggleState())
    inputField->setHighlightedRegion({0, 10000});
}

bool TLEWidget::parse()
{
  const juce::String text = inputField->getText().trim();
  // Empty input counts as success and clears the label, but leaves entry as the last parser filled
  // it.
  if (text.isEmpty())
  {
    showResult(true, {});
    return true;
  }
  switch (type)
  {
  case 1:
    return parseRomanNumeral(text);
  case 2:
    // Types 2 and 3 share one parser and differ only in the symbol argument.
    return parseChordSymbol(text, true);
  case 3:
    return parseChordSymbol(text, false);
  case 4:
    return parseInterval(text);
  case 5:
    return parseIntervalBetween(text);
  case 6:
    return parseNote(text);
  case 7:
    return parsePitch(text);
  case 8:
    return parseScaleDegree(text);
  case 9:
    return parseMode(text);
  case 10:
    return parseKey(text);
  default:
    return false;
  }
}

bool TLEWidget::showEntry(bool ok, const juce::String& prefix, const prim::String& message)
{
  // The callers run the parser inside the argument list and pass its message in the same call.
  // That works because message is a reference: it is read here, after the parser has filled it,
  // whatever order the arguments were evaluated in. Passing it by value could copy it while still
  // empty.
  showResult(ok, ok ? fromPrim(TheoryLineEntryToString(entry, false)) : prefix + fromPrim(message));
  return ok;
}

bool TLEWidget::parseRomanNumeral(const juce::String& text)
{
  const int id = modeChooser->getSelectedId();
  // The "None" item's 128 becomes key code 0, whereas Dorian passes its id 38 unchanged.
  const int keyCode = id == noKeyContext ? 0 : id;
  prim::String message;
  // The parser's own message stands alone.
  return showEntry(menc::SymbolParsers::parseRomanNumeral(entry, toPrim(text), flags, keyCode, message), {},
                   message);
}

bool TLEWidget::parseChordSymbol(const juce::String& text, bool symbol)
{
  prim::String message;
  return showEntry(menc::SymbolParsers::parseChordSymbol(entry, toPrim(text), symbol, flags, message), "Error: ",
                   message);
}

bool TLEWidget::parseInterval(const juce::String& text)
{
  prim::String message;
  return showEntry(menc::SymbolParsers::parseInterval(entry, toPrim(text), flags, message), "Error: ", message);
}

bool TLEWidget::parseNote(const juce::String& text)
{
  prim::String message;
  // Notes and pitches go through the same parser; true selects the note form here and parsePitch()
  // passes false.
  return showEntry(menc::SymbolParsers::parsePitch(entry, toPrim(text), true, flags, message), "Error: ", message);
}

bool TLEWidget::parsePitch(const juce::String& text)
{
  prim::String message;
  return showEntry(menc::SymbolParsers::parsePitch(entry, toPrim(text), false, flags, message), "Error: ",
                   message);
}

bool TLEWidget::parseScaleDegree(const juce::String& text)
{
  prim::String message;
  return showEntry(menc::SymbolParsers::parseScaleDegree(entry, toPrim(text), flags, message), "Error: ",
                   message);
}

bool TLEWidget::parseMode(const juce::String& text)
{
  // A result of 0 means the text was not recognised. This path has no TheoryLineEntry, so entry
  // keeps its earlier content.
  const int mode = menc::parseMode(menc::TypedText(std::string(text.toRawUTF8())));
  if (mode == 0)
  {
    showResult(false, "Error: " + text + " is not a mode.");
    return false;
  }
  showResult(true, fromPrim(menc::KeyCode::modeName(mode, menc::WordsStyle)));
  return true;
}

bool TLEWidget::parseKey(const juce::String& text)
{
  // The parser works on this copy, so the result line can show the original text as input and
  // whatever rest holds afterwards as output.
  std::string rest(text.toRawUTF8());
  int keyCode = 0;
  if (!menc::parseKeyPrefix(rest, keyCode) || keyCode == 0)
  {
    showResult(false, "Error: " + text + " is not a key.");
    return false;
  }
  showResult(true, "input: '" + text + "' key: '" + fromPrim(menc::KeyCode::toString(keyCode, menc::WordsStyle)) +
                       "' output: '" + prim::TextFromUTF8(rest.c_str()) + "'\n");
  return true;
}

bool TLEWidget::parseIntervalBetween(const juce::String& text)
{
  juce::StringArray tokens;
  tokens.addTokens(text, " \t\r\n", {});
  // Repeated blanks would otherwise count as tokens and make "C4  E4" fail the test for two.
  tokens.removeEmptyStrings();
  const juce::String notTwo = "Error: " + text + " is not two notes or two pitches.";
  if (tokens.size() != 2)
  {
    showResult(false, notTwo);
    return false;
  }
  // A trailing digit is what tells a note from a pitch: "C4 E5" takes the note branch, "C E" the
  // pitch branch, and "C4 E" is refused as a mixture.
  const auto isNote = [](const juce::String& token) {
    return juce::CharacterFunctions::isDigit(token.getLastCharacter());
  };
  if (isNote(tokens[0]) && isNote(tokens[1]))
  {
    const menc::Note first = menc::pitchFromText(toPrim(tokens[0]));
    const menc::Note second = menc::pitchFromText(toPrim(tokens[1]));
    // A rest can be valid as a note but has no pitch to measure from, so it is refused separately.
    if (!first.isValid() || first.isRest() || !second.isValid() || second.isRest())
    {
      showResult(false, "Error: " + text + " is not two notes");
      return false;
    }
    showResult(true, describeInterval(menc::Interval::between(first, second)));
    return true;
  }
  // Both being notes was handled above, so this is true only when exactly one is.
  if (isNote(tokens[0]) || isNote(tokens[1]))
  {
    showResult(false, notTwo);
    return false;
  }
  // Without octaves there are no Note objects to compare, so the interval comes from the two
  // spelling numbers; a negative number marks text that was not understood.
  const int first = menc::parseTonic(menc::TypedText(std::string(tokens[0].toRawUTF8())));
  const int second = menc::parseTonic(menc::TypedText(std::string(tokens[1].toRawUTF8())));
  // The wildcard (63) is no pitch class.
  if (first < 0 || second < 0 || first == 63 || second == 63)
  {
    showResult(false, "Error: " + text + " is not two pitches");
    return false;
  }
  showResult(true, describeInterval(menc::Interval::betweenSpellings(first, second)));
  return true;
}
} // namespace devmenus
