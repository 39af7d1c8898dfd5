#include "assessment/AnalysisTokenEditor.h"

#include "services/Globals.h"
#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "graph/AnalysisToken.h"
#include "tonal/KeyCode.h"
#include "tonal/Note.h"
#include "tonal/TextStyle.h"

#include <unordered_set>

namespace
{
// Whether the key press is the character: its key code or the character
// it types (the framework reports either, by keyboard layout).
bool isCharacter(const juce::KeyPress& key, juce::juce_wchar c)
{
  return key.getKeyCode() == int(c) || key.getTextCharacter() == c;
}
} // namespace

AnalysisTokenEditor::AnalysisTokenEditor(NotationFlow& flow, graph::AnalysisToken& token)
    : DocumentHandler(flow.getDocument(), flow.getDocument().getGlobals()), flow(&flow),
      style(flow.TheoryLineDisplayStyle), studentLayer(flow.hasAssessment()), token(&token),
      entry(studentLayer ? &token.studentAnalysis : &token.overrideAnalysis)
{
  setVisible(true);
  setSize(Width, Height);
  setComponentID("AnalysisTokenEditor");
  addAndMakeVisible(field);
  field.addKeyListener(this);
  field.addListener(this);
  field.setBounds(0, 0, Width, Height);
  field.setWantsKeyboardFocus(true);
  field.setInputRestrictions(MaximumLength);
  field.setColour(juce::TextEditor::backgroundColourId, juce::Colours::white);
  field.setColour(juce::TextEditor::textColourId, juce::Colours::black);
  field.setColour(juce::TextEditor::highlightedTextColourId, juce::Colours::black);
  field.setColour(juce::TextEditor::highlightColourId, juce::Colour(181, 213, 255));
  field.setColour(juce::CaretComponent::caretColourId, juce::Colours::black);
  buildEditor();
}

AnalysisTokenEditor::~AnalysisTokenEditor()
{
  field.removeKeyListener(this);
  field.removeListener(this);
}

// -- Filling the field.

prim::String AnalysisTokenEditor::entryTextForStyle(const menc::TheoryLineEntry& entry, int style, int keyInEffect)
{
  switch (style)
  {
  case 1:
  case 10:
    return entry.getRomanNumeralText(keyInEffect);
  case 3:
  case 4:
  {
    // Seventh chords show one quality letter when triad and seventh agree
    // ("M7", "o7"), except the augmented one: "+7" reads back as the
    // augmented triad with a minor seventh.
    const menc::ChordType chord = entry.getChordType();
    const bool collapse = !(chord.getTriadQuality() == 4 && chord.getSeventhQuality() == 4);
    if (style == 4)
      return menc::entryChordTypeText(entry, collapse);
    // A root typed without a quality is a valid chord symbol of its own:
    // shown empty, it would be lost by Return on the reopened editor.
    if (!entry.hasChordType())
      return menc::entryPitchText(entry, false);
    return menc::entryChordSymbolText(entry, collapse);
  }
  case 5:
    // A descending interval shows its "-": without it the text would be
    // read back as the ascending interval ("M3" and "M3+" read the same).
    return menc::entryIntervalText(entry, entry.getInterval().isAscending() ? 2 : 2 | menc::ShowDirection);
  case 8:
    return menc::entryPitchText(entry, true);
  case 9:
    return menc::entryPitchText(entry, false);
  case 12:
    return menc::entryScaleDegreeText(entry);
  default:
    return entry.getText();
  }
}

void AnalysisTokenEditor::buildEditor()
{
  keyCode = findKeyInEffect(token, 0);
  if (keyCode == 0)
    keyCode = flow->getKey();

  prim::String text;
  layerHoldsText = true;
  const bool roman = style == 1 || style == 10;
  if (roman && studentLayer && isFriendlyKey())
  {
    // The key the student is excused from typing is not shown either.
    menc::TheoryLineEntry copy = *entry;
    const prim::int16 key = copy.getKey();
    if (key != 0 && key == token->getAuthorEntry().getKey())
    {
      copy.setTonicization(prim::int16(copy.getTonicization() & ~menc::TheoryLineEntry::Direct));
      copy.setKey(0);
    }
    text = copy.getRomanNumeralText(keyCode);
  }
  else
  {
    text = entryTextForStyle(*entry, style, keyCode);
    // The teacher starts from the engine's reading. The student's layer has
    // no such fallback: in an assessment the engine's reading of the locked
    // notes is the answer.
    const bool hasReader = roman || style == 3 || style == 4 || style == 5 || style == 8 || style == 9 || style == 12;
    if (text.isEmpty() && !studentLayer && hasReader)
    {
      text = entryTextForStyle(token->automaticAnalysis, style, keyCode);
      // Return on it stores the engine's reading as the override.
      layerHoldsText = text.isEmpty();
    }
  }
  // What the student typed last, kept when it did not parse.
  if (studentLayer && text.isEmpty())
    text = entry->getText();

  const juce::String shown = text.juceString();
  committedText = shown;
  field.setText(shown, false);
  field.setCaretPosition(0);
  field.setHighlightedRegion(juce::Range<int>(0, shown.length()));
}

prim::int16 AnalysisTokenEditor::findKeyInEffect(graph::AnalysisToken* token, int choice)
{
  std::unordered_set<graph::AnalysisToken*> seen;
  for (graph::AnalysisToken* t = token; t != nullptr && seen.insert(t).second; t = t->findPreviousToken(false))
  {
    const menc::TheoryLineEntry& e = choice == 0   ? t->getDisplayedEntry()
                                     : choice == 1 ? t->getAuthorEntry()
                                                   : t->automaticAnalysis;
    int tonic = -1, mode = 0;
    const char* kind = nullptr;
    if (t != token && e.isPivot() && e.getKeyTonic2() != -1)
    {
      tonic = e.getKeyTonic2();
      mode = e.getKeyMode2();
      kind = "pivot";
    }
    else if (e.isDirect() && e.getKeyTonic() != -1)
    {
      tonic = e.getKeyTonic();
      mode = e.getKeyMode();
      kind = "direct";
    }
    if (kind == nullptr)
      continue;
    if (mode == 0)
    {
      mode = 1;
      prim::console << "Sonority " << prim::int64(token->getSonorityNumber()) + 1 << ": empty " << kind
                    << " mode defaulted to major:" << menc::Note::spellingToString(tonic, 2) << "-MAJOR\n";
    }
    return menc::KeyCode::fromTonic(tonic, mode);
  }
  return 0;
}

bool AnalysisTokenEditor::isFriendlyKey() const
{
  return studentLayer && (token->flags & 1) != 0;
}

// -- Committing.

bool AnalysisTokenEditor::parseEntryText(const prim::String& text, prim::String& message)
{
  const int options = studentLayer ? StudentOptions : 0;
  switch (style)
  {
  case 1:
  case 10:
  {
    if (!parseRomanNumeral(*entry, text, options, keyCode, message))
      return false;
    // A lone sign ("b", "#6") stays valid while a numeral is being typed, but
    // it names nothing: a student's answer that reads as nothing is kept as
    // typed, for the theory line to show and grading to mark.
    if (studentLayer && entry->isEmpty() && text.isNotEmpty())
      return false;
    // The student's answer carries the key the student was excused from.
    const prim::int16 authorKey = token->getAuthorEntry().getKey();
    if (isFriendlyKey() && !entry->isDirect() && authorKey != 0)
    {
      // It is read in that key too: "VI" where the answer stands in C minor
      // is the chord on A flat, whatever key the earlier positions leave in
      // effect (they may be unanswered, or in the key before a modulation).
      menc::TheoryLineEntry inAuthorsKey;
      prim::String unused;
      if (authorKey != keyCode && parseRomanNumeral(inAuthorsKey, text, options, authorKey, unused))
        *entry = inAuthorsKey;
      entry->setKey(authorKey);
      entry->setTonicization(prim::int16(entry->getTonicization() | menc::TheoryLineEntry::Direct));
    }
    return true;
  }
  case 3:
    return parseChordSymbol(*entry, text, true, options, message);
  case 4:
    return parseChordSymbol(*entry, text, false, options, message);
  case 5:
    return parseInterval(*entry, text, options, message);
  case 8:
    return parsePitch(*entry, text, true, options, message);
  case 9:
    return parsePitch(*entry, text, false, options, message);
  case 12:
    return parseScaleDegree(*entry, text, options, message);
  default:
    return false;
  }
}

bool AnalysisTokenEditor::commit()
{
  Document& document = getDocument();
  // A student whose time ran out, or whose work was graded, while the
  // editor stood open changes nothing more.
  if (document.isReadOnlyForStudent())
    return false;
  const juce::String typed = field.getText();
  // Return on the text as it opened, or a letter typed over itself, leaves
  // the layer as it is: parsing it again would mark the document changed
  // and make an undo step that does nothing.
  if (layerHoldsText && trimmedText(typed) == trimmedText(committedText))
  {
    committedText = typed;
    return true;
  }
  committedText = typed;
  const prim::String text(trimmedText(committedText));
  prim::String message;
  const menc::TheoryLineEntry copy = *entry;
  entry->setText(text);
  bool accepted = parseEntryText(text, message);
  if (!accepted && studentLayer)
  {
    // A student's unreadable answer is kept as typed, for grading to see.
    entry->clear();
    entry->setText(text);
    accepted = true;
  }
  else if (!accepted)
  {
    *entry = copy;
    layerHoldsText = false;
    field.setColour(juce::TextEditor::backgroundColourId, rejectedColour());
    field.repaint();
    return false;
  }
  layerHoldsText = true;
  field.setColour(juce::TextEditor::backgroundColourId, juce::Colours::white);
  field.repaint();
  NotationFlow& host = *flow;
  host.reflow(true);
  document.setChanged();
  if (openingEdit != nullptr)
  {
    // The first change: the opening becomes an undo step, its before-state
    // the layer as the editor found it.
    openingEdit->after = *entry;
    openingEdit->skip = true;
    document.beginNewTransaction();
    document.perform(openingEdit.release());
  }
  else
    host.recordAnalysisEdit();
  return true;
}

void AnalysisTokenEditor::holdOpeningEdit(std::unique_ptr<UndoAnalysisEdit> edit)
{
  openingEdit = std::move(edit);
}

void AnalysisTokenEditor::commitPendingText()
{
  if (field.getText() != committedText)
    commit();
}

juce::Colour AnalysisTokenEditor::rejectedColour()
{
  return juce::Colour(255, 160, 122).interpolatedWith(juce::Colours::white, 0.5f);
}

// -- The field's notifications and keys.

void AnalysisTokenEditor::textEditorTextChanged(juce::TextEditor&)
{
  const juce::ScopedLock hold(getGlobals().lock);
  commit();
}

void AnalysisTokenEditor::textEditorReturnKeyPressed(juce::TextEditor&)
{
  const juce::ScopedLock hold(getGlobals().lock);
  if (commit())
    delete this;
}

void AnalysisTokenEditor::nudge(int dx, int dy)
{
  juce::Component* parent = getParentComponent();
  if (parent == nullptr)
    return;
  const juce::Rectangle<int> moved = getBounds().translated(dx, dy);
  if ((dx > 0 && moved.getRight() > parent->getWidth()) || (dx < 0 && moved.getX() < 0) ||
      (dy < 0 && moved.getY() < 0) || (dy > 0 && moved.getBottom() > parent->getHeight()))
    return;
  setTopLeftPosition(moved.getPosition());
}

bool AnalysisTokenEditor::keyPressed(const juce::KeyPress& key, juce::Component*)
{
  const juce::ScopedLock hold(getGlobals().lock);
  const juce::ModifierKeys modifiers = key.getModifiers();
  const bool command = modifiers.isCommandDown();
  const bool optionOrShift = modifiers.isAltDown() || modifiers.isShiftDown();
  const int code = key.getKeyCode();
  // Moving to another token deletes this editor: nothing of it is touched
  // after the call, so the flow and token are read first.
  NotationFlow& host = *flow;
  graph::AnalysisToken* current = token;
  const bool moves = (command && (code == juce::KeyPress::rightKey || code == juce::KeyPress::leftKey)) ||
                     code == juce::KeyPress::tabKey;
  if (moves)
    commitPendingText();

  if (command && optionOrShift && (code == juce::KeyPress::rightKey || (modifiers.isShiftDown() && isCharacter(key, '>'))))
    nudge(24, 0);
  else if (command && optionOrShift && (code == juce::KeyPress::leftKey || (modifiers.isShiftDown() && isCharacter(key, '<'))))
    nudge(-24, 0);
  else if (command && optionOrShift && code == juce::KeyPress::upKey)
    nudge(0, -10);
  else if (command && optionOrShift && code == juce::KeyPress::downKey)
    nudge(0, 10);
  else if (command && code == juce::KeyPress::rightKey)
    host.moveAnalysisTokenEditor(current, true);
  else if (command && code == juce::KeyPress::leftKey)
    host.moveAnalysisTokenEditor(current, false);
  else if (code == juce::KeyPress::tabKey)
    host.moveAnalysisTokenEditor(current, !modifiers.isShiftDown());
  else
    return false;
  return true;
}
