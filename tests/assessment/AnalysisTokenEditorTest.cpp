// The analysis-token editor on a score's theory line: what it shows when it
// opens, what each text does to the edited layer, the undo step of one
// opening, the key in effect, its keys, and its closing and deletion from
// inside its own handlers.
#include "tests/assessment/NotationFlowFixture.h"

#include "assessment/AnalysisTokenEditor.h"
#include "assessment/AnswerChecks.h"
#include "document/Content.h"
#include "document/Event.h"
#include "document/Page.h"
#include "graph/AnalysisToken.h"
#include "tonal/KeyCode.h"

#include <functional>
#include <string>

namespace
{
std::string captured(const std::function<void()>& f)
{
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

std::string describe(const menc::TheoryLineEntry& entry)
{
  return TheoryLineEntryToString(entry, true).utf8();
}

menc::TheoryLineEntry roman(const char* text)
{
  menc::TheoryLineEntry entry;
  prim::String message;
  EXPECT_TRUE(menc::SymbolParsers::parseRomanNumeral(entry, text, 0, 0, message)) << text << ": " << message.utf8();
  return entry;
}

class TokenEditorTest : public NotationFlowTest
{
protected:
  // The numerals get box glyphs, so that the theory line's graphics have
  // boxes to anchor the editor at.
  TokenEditorTest()
  {
    lumo::Typeface* text = globals.typefaces.find(0);
    for (const char c : {'I', 'V', 'i', 'v'})
    {
      auto* glyph = new lumo::Typeface::Glyph;
      glyph->codePoint = c;
      glyph->advance = 0.5;
      glyph->AddBox(prim::planar::Box(0, 0, 0.4, 0.6), true);
      text->glyphs.Add() = glyph;
    }
  }

  // A four-chord phrase in C major (I IV V I), analysed and laid out with
  // its theory line, its Content sized to the workspace.
  NotationFlow& score()
  {
    NotationFlow& flow = addFlow(chorale(4).toRawUTF8());
    flow.analyze();
    flow.reflow(false);
    tokens.Clear();
    graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
    return flow;
  }
  AnalysisTokenEditor* editor() { return NotationFlow::findAnalysisTokenEditor(*document); }
  bool open(NotationFlow& flow, int p) { return flow.openAnalysisTokenEditor(tokens[p], {300, 400}); }
  // Typed one character at a time, each change committed as the field's
  // notification does.
  void type(const juce::String& text)
  {
    for (juce::juce_wchar c : text)
    {
      ASSERT_NE(editor(), nullptr);
      editor()->getField().insertTextAtCaret(juce::String::charToString(c));
      editor()->textEditorTextChanged(editor()->getField());
    }
  }
  juce::Colour background() { return editor()->getField().findColour(juce::TextEditor::backgroundColourId); }
  bool key(int code, int modifiers = 0, juce::juce_wchar c = 0)
  {
    AnalysisTokenEditor* open = editor();
    return open->keyPressed(juce::KeyPress(code, juce::ModifierKeys(modifiers), c), &open->getField());
  }
  HeadlessWindow& window() { return *dynamic_cast<HeadlessWindow*>(document->getWindow()); }

  prim::Array<graph::AnalysisToken*> tokens;
};

constexpr int Ctrl = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::commandModifier;
constexpr int Shift = juce::ModifierKeys::shiftModifier;
constexpr int Alt = juce::ModifierKeys::altModifier;

TEST_F(TokenEditorTest, OpensOnTheEngineReadingSelectedAndStoresATypedOverrideWithoutTheEngine)
{
  NotationFlow& flow = score();
  const std::string engine = describe(tokens[1]->automaticAnalysis);
  ASSERT_TRUE(open(flow, 1));
  AnalysisTokenEditor* e = editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->getComponentID(), "AnalysisTokenEditor");
  EXPECT_EQ(e->getField().getText(), "IV") << "the engine's reading when the override is empty";
  EXPECT_EQ(e->getField().getHighlightedRegion(), juce::Range<int>(0, 2));
  EXPECT_EQ(background(), juce::Colours::white);
  EXPECT_EQ(e->getBounds(), juce::Rectangle<int>(300 - 24, document->getContent()->getHeight() - 400 + 12, 48, 24))
      << "centred under the anchor, which counts upwards";

  type("V7");
  EXPECT_EQ(tokens[1]->overrideAnalysis.getRomanNumeralText(), prim::String("V7"));
  EXPECT_EQ(tokens[1]->overrideAnalysis.getScaleDegree(), roman("V").getScaleDegree());
  EXPECT_EQ(describe(tokens[1]->automaticAnalysis), engine) << "no analysis ran";
  EXPECT_TRUE(document->isChanged());
  EXPECT_EQ(open(flow, 1), true) << "pressing the edited token again keeps the editor";
  EXPECT_EQ(editor(), e);
  EXPECT_EQ(e->getField().getText(), "V7");
}

TEST_F(TokenEditorTest, EachTextIsStoredKeptAsTypedOrRejectedByLayerAndStyle)
{
  struct Case
  {
    int style;
    bool student;
    const char* text;
    bool accepted;
    const char* shown; // the layer in the style's text (Roman numerals for styles without a reader)
    const char* kept;  // the layer's text field
    juce::Colour colour;
  };
  const juce::Colour white = juce::Colours::white, salmon = AnalysisTokenEditor::rejectedColour();
  const Case cases[] = {
      {1, false, "V/", true, "V/", "", white},      // an applied chord waiting for its target
      {1, false, "V/x", false, "ii6", "", salmon},  // rejected: the earlier override comes back
      {1, true, "V/x", true, "", "V/x", white},     // a student's text is kept as typed
      {1, true, "  V65 ", true, "V65", "", white},  // trimmed
      {1, false, "b", true, "", "", white},         // a sign beginning a numeral while it is typed
      {1, true, "#6", true, "", "#6", white},       // but a student's answer that names nothing is kept
      {1, true, "b7", true, "", "b7", white},
      {1, true, "=", true, "", "=", white},
      {5, false, " M3 ", true, "M3", "M3", white},  // the interval reader keeps the text
      {5, false, "\u00a0 M3\u202f", true, "M3", "M3", white}, // no-break spaces are trimmed too
      {5, false, "m6-", true, "m6-", "m6-", white}, // a descending interval shows its direction
      {5, false, "P5+", true, "P5", "P5+", white},  // an ascending one does not need it
      {5, false, "M4", false, "", "", salmon},      // a quality the number cannot take
      {5, true, "M4", true, "M4", "M4", white},     // which a student may store, to be marked wrong
      {0, false, "V", false, "ii6", "", salmon},    // no reader: every text is refused
      {7, true, "T", true, "", "T", white},
  };
  for (const Case& c : cases)
  {
    NotationFlow& flow = score();
    flow.TheoryLineDisplayStyle = prim::int16(c.style);
    if (c.student)
      flow.assessmentType = 0x111;
    else if (c.style != 5)
      tokens[2]->overrideAnalysis = roman("ii6");
    ASSERT_TRUE(open(flow, 2));
    editor()->getField().setText(juce::String::fromUTF8(c.text), false);
    editor()->textEditorTextChanged(editor()->getField());
    const menc::TheoryLineEntry& layer = c.student ? tokens[2]->studentAnalysis : tokens[2]->overrideAnalysis;
    const std::string what = std::string(c.text) + (c.student ? " (student)" : " (override)");
    const int shownStyle = c.style == 5 ? 5 : 1;
    EXPECT_EQ(std::string(AnalysisTokenEditor::entryTextForStyle(layer, shownStyle).utf8()), c.shown) << what;
    EXPECT_EQ(std::string(layer.getText().utf8()), c.kept) << what;
    EXPECT_EQ(background(), c.colour) << what;
    EXPECT_EQ(editor()->commit(), c.accepted) << what;

    // Return closes the editor exactly when the text was taken.
    editor()->textEditorReturnKeyPressed(editor()->getField());
    EXPECT_EQ(editor() == nullptr, c.accepted) << what;
    document->getFlow()->clear();
  }
}

TEST_F(TokenEditorTest, AStudentOpeningAnUnansweredPositionIsNotShownTheAnswer)
{
  for (const int style : {3, 4, 5, 8, 9, 12, 1})
  {
    NotationFlow& flow = score();
    flow.TheoryLineDisplayStyle = prim::int16(style);
    const juce::String answer = AnalysisTokenEditor::entryTextForStyle(tokens[1]->automaticAnalysis, style).juceString();
    if (style != 5)
    {
      ASSERT_TRUE(answer.isNotEmpty()) << style;
    }
    // The teacher starts from the engine's reading.
    ASSERT_TRUE(open(flow, 1));
    EXPECT_EQ(editor()->getField().getText(), answer) << style;
    flow.closeAnalysisTokenEditor();

    flow.assessmentType = 0x221;
    ASSERT_TRUE(open(flow, 1));
    EXPECT_EQ(editor()->getField().getText(), "") << style;
    flow.closeAnalysisTokenEditor();
    // What the student typed last and could not be read comes back.
    tokens[1]->studentAnalysis.setText("G?");
    ASSERT_TRUE(open(flow, 1));
    EXPECT_EQ(editor()->getField().getText(), "G?") << style;
    document->getFlow()->clear();
  }
}

TEST_F(TokenEditorTest, TheFriendlyKeyHidesAndSuppliesTheAuthorsKey)
{
  NotationFlow& flow = score();
  flow.assessmentType = 0x111;
  graph::AnalysisToken* token = tokens[0];
  token->overrideAnalysis = roman("C:I");
  token->studentAnalysis = roman("C:V");
  token->flags |= 1;
  ASSERT_TRUE(open(flow, 0));
  EXPECT_EQ(editor()->getField().getText(), "V") << "the key the student need not type";
  type("V");
  const menc::TheoryLineEntry& answer = token->studentAnalysis;
  EXPECT_EQ(answer.getScaleDegree(), roman("V").getScaleDegree());
  EXPECT_TRUE(answer.isDirect());
  EXPECT_EQ(answer.getKey(), roman("C:I").getKey());

  // Without the option the student's own key stays visible.
  flow.closeAnalysisTokenEditor();
  token->flags = 0;
  ASSERT_TRUE(open(flow, 0));
  EXPECT_EQ(editor()->getField().getText(), "C:V");
}

// Under the friendly key the answer carries the author's key, so it is read
// in that key: a student who types "VI" where the answer stands in C minor
// names the chord on A flat, also after a first answer that did not read
// (kept as text, it holds no key), when the key left in effect is that of
// the earlier, unanswered positions.
TEST_F(TokenEditorTest, UnderTheFriendlyKeyANumeralIsReadInTheAuthorsKey)
{
  struct Case
  {
    const char* author; // the author's entry at token 2
    const char* typed;
    const char* stored; // the same answer with the key written out
  };
  const Case cases[] = {
      {"c:VI", "VI", "c:VI"},          {"c:III7", "III7", "c:III7"}, {"c:VII", "VII", "c:VII"},
      {"c:V7/VI", "V7/VI", "c:V7/VI"}, {"c:i", "i", "c:i"},          {"C:I", "VI", "C:VI"},
      // A key typed by the student is the student's own.
      {"c:VI", "C:VI", "C:VI"},
  };
  for (const char* first : {"", "VI?"})
    for (const Case& c : cases)
    {
      NotationFlow& flow = score();
      graph::AnalysisToken* token = tokens[2];
      token->overrideAnalysis = roman(c.author);
      captured([&] { flow.setAssessmentType(0x111); });
      // The friendly key as the assessment's options set it.
      token->studentAnalysis.setKey(token->getAuthorEntry().getKey());
      token->studentAnalysis.setTonicization(menc::TheoryLineEntry::Direct);
      token->flags |= 1;
      for (const char* typed : {first, c.typed})
      {
        if (*typed == 0)
          continue;
        ASSERT_TRUE(open(flow, 2));
        editor()->getField().setText(typed, false);
        editor()->textEditorReturnKeyPressed(editor()->getField());
      }
      EXPECT_EQ(describe(token->studentAnalysis), describe(roman(c.stored)))
          << c.typed << " against " << c.author << " after '" << first << "'";
      document->getFlow()->clear();
    }
}

// The numerals whose reading depends on the mode are shown for the key the
// token stands in, and a cadential six-four as "Cad64", so that reopening
// the token and pressing Return keeps what was typed.
TEST_F(TokenEditorTest, ATypedNumeralReopensAsTheSameChord)
{
  struct Case
  {
    const char* earlier; // override of token 1 ("" keeps the engine's C major)
    const char* typed;
  };
  const Case cases[] = {
      {"", "bVI"},  {"", "bVII7"}, {"", "bIII6"}, {"", "V/bVI"}, {"", "VI"},
      {"c:i", "VI"}, {"c:i", "#vi"}, {"c:i", "III7"}, {"c:i", "#VI"}, {"", "Cad64"}, {"c:i", "CI64"},
  };
  for (const Case& c : cases)
  {
    NotationFlow& flow = score();
    if (*c.earlier != 0)
      tokens[1]->overrideAnalysis = roman(c.earlier);
    ASSERT_TRUE(open(flow, 2));
    editor()->getField().setText(c.typed, false);
    editor()->textEditorReturnKeyPressed(editor()->getField());
    ASSERT_EQ(editor(), nullptr) << c.typed;
    const std::string typed = describe(tokens[2]->overrideAnalysis);

    ASSERT_TRUE(open(flow, 2));
    EXPECT_EQ(editor()->getField().getText(), c.typed) << c.earlier;
    editor()->textEditorReturnKeyPressed(editor()->getField());
    EXPECT_EQ(describe(tokens[2]->overrideAnalysis), typed) << c.typed << " in " << c.earlier;
    document->getFlow()->clear();
  }

  // A student's answer under the friendly key is shown without the key and
  // still written for it.
  NotationFlow& flow = score();
  flow.assessmentType = 0x111;
  tokens[0]->overrideAnalysis = roman("C:I");
  tokens[0]->studentAnalysis = roman("C:bVI");
  tokens[0]->flags |= 1;
  ASSERT_TRUE(open(flow, 0));
  EXPECT_EQ(editor()->getField().getText(), "bVI");
}

// Chord symbols and chord types are shown with one quality letter for a
// seventh chord whose qualities agree, in the form that reads back as it.
TEST(TokenEditorTexts, ChordSymbolsAndTypesReadBackAsTheSameChord)
{
  struct Case
  {
    int style;
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {3, "CMM7", "CM7"},   {3, "Bboo65", "Bbo65"}, {3, "Amm43", "Am43"}, {3, "GMm7", "GMm7"},
      {3, "CAA7", "C++7"},  {4, "++65", "++65"},    {4, "+M7", "+M7"},    {4, "Fr", "Fr43"},
      {3, "Eb", "EbM"}, // a root alone is the major triad
  };
  for (const Case& c : cases)
  {
    menc::TheoryLineEntry entry, again;
    prim::String message;
    ASSERT_TRUE(menc::SymbolParsers::parseChordSymbol(entry, c.typed, c.style == 3, 0, message)) << c.typed;
    const prim::String shown = AnalysisTokenEditor::entryTextForStyle(entry, c.style);
    EXPECT_STREQ(shown.utf8(), c.shown) << c.typed;
    ASSERT_TRUE(menc::SymbolParsers::parseChordSymbol(again, shown, c.style == 3, 0, message)) << c.shown;
    EXPECT_EQ(describe(again), describe(entry)) << c.typed;
  }
}

TEST_F(TokenEditorTest, AnOpeningUndoesAsOneStepAndRefusesAfterTheAssessmentChanged)
{
  NotationFlow& flow = score();
  const menc::TheoryLineEntry before = tokens[1]->overrideAnalysis;
  ASSERT_TRUE(open(flow, 1));
  for (const char* text : {"ii", "ii6", "V7"})
  {
    editor()->getField().setText("", false);
    type(text);
  }
  EXPECT_EQ(document->getActionsInCurrentTransaction().size(), 1);
  document->undo();
  EXPECT_EQ(describe(tokens[1]->overrideAnalysis), describe(before));
  document->redo();
  EXPECT_EQ(tokens[1]->overrideAnalysis.getRomanNumeralText(), prim::String("V7"));

  // An accepted text after another action began its own step is recorded
  // nowhere: the opening's step keeps V7.
  flow.toggleLockNote(tokens[1]->noteNodes[0]);
  editor()->getField().setText("", false);
  type("I");
  document->undo(); // the lock
  document->undo(); // the opening
  EXPECT_EQ(describe(tokens[1]->overrideAnalysis), describe(before));

  UndoAnalysisEdit edit(&flow, tokens[1]);
  EXPECT_TRUE(edit.perform()) << "the first perform only clears the skip flag";
  flow.assessmentType = 0x111;
  EXPECT_FALSE(edit.perform());
  EXPECT_FALSE(edit.undo());
}

// A token opened and left without a change is no edit: the title showed
// unsaved changes, closing asked to save, and the first Undo took back
// nothing.
TEST_F(TokenEditorTest, AnOpeningThatChangesNothingLeavesNoStepAndNoUnsavedChange)
{
  enum Leave
  {
    Closed,   // a press elsewhere: the flow closes it
    Return,   // on the text as it opened
    Pasted,   // the same answer pasted over itself
    TabAway,  // on to the next token, then closed
  };
  struct Case
  {
    Leave leave;
    bool student;
  };
  const Case cases[] = {{Closed, false}, {Closed, true}, {Return, false}, {Return, true},
                        {Pasted, true}, {Pasted, false}, {TabAway, false}};
  for (const Case& c : cases)
  {
    const std::string what = std::to_string(int(c.leave)) + (c.student ? " (student)" : " (override)");
    NotationFlow& flow = score();
    if (c.student)
      flow.assessmentType = 0x111;
    auto layer = [&](int p) -> menc::TheoryLineEntry& {
      return c.student ? tokens[p]->studentAnalysis : tokens[p]->overrideAnalysis;
    };
    layer(2) = roman("ii6");
    layer(3) = roman("I");
    // A real edit first, saved, so that Undo has something to take back.
    ASSERT_TRUE(open(flow, 1));
    type("V");
    flow.closeAnalysisTokenEditor();
    document->setUnchanged();
    const std::string before = describe(layer(2));

    ASSERT_TRUE(open(flow, 2));
    if (c.leave == Return)
      editor()->textEditorReturnKeyPressed(editor()->getField());
    else if (c.leave == Pasted)
    {
      editor()->getField().setText("ii6", false);
      editor()->textEditorTextChanged(editor()->getField());
    }
    else if (c.leave == TabAway)
    {
      EXPECT_TRUE(key(juce::KeyPress::tabKey));
      EXPECT_EQ(&editor()->getToken(), tokens[3]) << what;
    }
    flow.closeAnalysisTokenEditor();
    EXPECT_EQ(editor(), nullptr) << what;
    EXPECT_EQ(describe(layer(2)), before) << what;
    EXPECT_FALSE(document->hasUnsavedChanges()) << what;
    document->undo();
    EXPECT_TRUE(layer(1).isEmpty()) << what << ": the first Undo takes back the V typed before";
    document->getFlow()->clear();
  }

  // Return on the engine's reading that a teacher's empty override opened
  // with stores it: that is a change.
  NotationFlow& flow = score();
  document->setUnchanged();
  ASSERT_TRUE(open(flow, 1));
  editor()->textEditorReturnKeyPressed(editor()->getField());
  EXPECT_EQ(tokens[1]->overrideAnalysis.getRomanNumeralText(), prim::String("IV"));
  EXPECT_TRUE(document->hasUnsavedChanges());
  document->undo();
  EXPECT_TRUE(tokens[1]->overrideAnalysis.isEmpty());
}

TEST_F(TokenEditorTest, TheKeyInEffectComesFromTheNearestDirectKeyOrEarlierPivot)
{
  struct Case
  {
    const char* layers[4]; // override layers of tokens 0..3 ("" leaves it)
    int start;
    int choice;
    const char* key; // expected tonic and mode, by entry text
  };
  const Case cases[] = {
      {{"", "C:I=G:IV", "V", ""}, 2, 0, "G:I"},   // an earlier pivot's second key
      {{"", "C:I=G:IV", "", ""}, 1, 0, "C:I"},    // the token's own pivot: its first key
      {{"", "d:V", "", ""}, 3, 0, "d:I"},         // a direct key
      {{"a:i", "", "", ""}, 3, 1, "a:i"},         // the author layer
      {{"a:i", "", "", ""}, 3, 2, "C:I"},         // the engine's layer
  };
  for (const Case& c : cases)
  {
    score();
    for (int i = 0; i < 4; ++i)
      if (*c.layers[i] != 0)
        tokens[i]->overrideAnalysis = roman(c.layers[i]);
    EXPECT_EQ(AnalysisTokenEditor::findKeyInEffect(tokens[c.start], c.choice), roman(c.key).getKey())
        << c.start << " " << c.choice;
    document->getFlow()->clear();
  }

  // No key anywhere.
  score();
  for (graph::AnalysisToken* token : tokens)
    token->automaticAnalysis.clear();
  EXPECT_EQ(AnalysisTokenEditor::findKeyInEffect(tokens[3], 0), 0);
  // A key without mode is read as major, and said so.
  menc::TheoryLineEntry direct = roman("D:V");
  direct.setKeyMode(0);
  tokens[1]->overrideAnalysis = direct;
  tokens[3]->automaticAnalysis.setSonorityNumber(6);
  prim::int16 found = 0;
  EXPECT_EQ(captured([&] { found = AnalysisTokenEditor::findKeyInEffect(tokens[3], 0); }),
            "Sonority 7: empty direct mode defaulted to major:D-MAJOR\n");
  EXPECT_EQ(found, roman("D:I").getKey());
}

TEST_F(TokenEditorTest, KeysMoveAlongTheStaffPassingLockedTokensAndNudgeTheBoxWithinItsParent)
{
  NotationFlow& flow = score();
  tokens[2]->analysisLocked = true;
  ASSERT_TRUE(open(flow, 0));
  // The editor that handles the key is deleted inside it by the move.
  EXPECT_TRUE(key(juce::KeyPress::tabKey));
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(&editor()->getToken(), tokens[1]);
  EXPECT_EQ(flow.selectedNode, tokens[1]);
  EXPECT_TRUE(key(juce::KeyPress::rightKey, Ctrl));
  EXPECT_EQ(&editor()->getToken(), tokens[3]) << "the locked token passed over";
  AnalysisTokenEditor* last = editor();
  EXPECT_TRUE(key(juce::KeyPress::tabKey));
  EXPECT_EQ(editor(), last) << "nothing after the last token";
  EXPECT_TRUE(key(juce::KeyPress::tabKey, Shift));
  EXPECT_EQ(&editor()->getToken(), tokens[1]);
  EXPECT_FALSE(key(juce::KeyPress::rightKey)) << "an arrow alone moves the caret";
  EXPECT_FALSE(key(juce::KeyPress::upKey, Ctrl));

  // Nudges, each only while the box stays inside its parent.
  AnalysisTokenEditor* e = editor();
  const juce::Point<int> at = e->getPosition();
  EXPECT_TRUE(key(juce::KeyPress::rightKey, Ctrl | Alt));
  EXPECT_TRUE(key(juce::KeyPress::downKey, Ctrl | Shift));
  EXPECT_TRUE(key('>', Ctrl | Shift, '>'));
  EXPECT_EQ(e->getPosition(), at + juce::Point<int>(48, 10));
  e->setTopLeftPosition(0, 0);
  EXPECT_TRUE(key(juce::KeyPress::leftKey, Ctrl | Alt));
  EXPECT_TRUE(key(juce::KeyPress::upKey, Ctrl | Alt));
  EXPECT_EQ(e->getPosition(), juce::Point<int>(0, 0));
  document->getContent()->setSize(40, 20); // smaller than the editor
  EXPECT_TRUE(key(juce::KeyPress::rightKey, Ctrl | Alt));
  EXPECT_TRUE(key(juce::KeyPress::downKey, Ctrl | Alt));
  EXPECT_EQ(e->getPosition(), juce::Point<int>(0, 0));
}

TEST_F(TokenEditorTest, ATextWhoseNotificationIsStillPendingIsKeptWhenTheEditorMovesOrCloses)
{
  // The field posts its change notification; a Tab or a press elsewhere can
  // come first.
  NotationFlow& flow = score();
  ASSERT_TRUE(open(flow, 0));
  editor()->getField().setText("V7", false);
  EXPECT_TRUE(key(juce::KeyPress::tabKey));
  EXPECT_EQ(tokens[0]->overrideAnalysis.getRomanNumeralText(), prim::String("V7"));
  ASSERT_EQ(&editor()->getToken(), tokens[1]);
  editor()->getField().setText("ii6", false);
  flow.closeAnalysisTokenEditor();
  EXPECT_EQ(tokens[1]->overrideAnalysis.getRomanNumeralText(), prim::String("ii6"));
  // Opening and closing without typing stores nothing.
  const std::string before = describe(tokens[2]->overrideAnalysis);
  ASSERT_TRUE(open(flow, 2));
  flow.closeAnalysisTokenEditor();
  EXPECT_EQ(describe(tokens[2]->overrideAnalysis), before);
}

TEST_F(TokenEditorTest, TheEditorGoesWithALockedPressHidingTheFlowOrTheFlowItself)
{
  NotationFlow& flow = score();
  tokens[1]->analysisLocked = true;
  EXPECT_FALSE(open(flow, 1));
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(document->getActionsInCurrentTransaction().size(), 0) << "no undo step for a refused opening";

  ASSERT_TRUE(open(flow, 0));
  flow.setSelectedNode(tokens[0]);
  flow.showTip(4, "Parallel fifths");
  flow.hideEditor();
  EXPECT_EQ(editor(), nullptr);
  EXPECT_EQ(window().getTipKind(), 0);
  EXPECT_EQ(flow.selectedNode, nullptr);

  // Taken out of the flow, as a deletion or the undo of its insertion does,
  // whose action may delete it later.
  ASSERT_TRUE(open(flow, 2));
  const prim::int64 index = document->getFlow()->getObjectIndex(&flow);
  FlowObject* taken = document->getFlow()->takeObject(index);
  EXPECT_EQ(taken, &flow);
  EXPECT_EQ(editor(), nullptr);
  document->getFlow()->putObject(index, taken);

  ASSERT_TRUE(open(flow, 2));
  document->getFlow()->clear(); // deletes the flow under the open editor
  EXPECT_EQ(editor(), nullptr);
}

TEST_F(TokenEditorTest, LongControlAndMalformedTextsAreBoundedAndNeverCrash)
{
  NotationFlow& flow = score();
  ASSERT_TRUE(open(flow, 1));
  editor()->getField().setText("", false);
  type(juce::String::repeatedString("V", 40));
  EXPECT_EQ(editor()->getField().getText().length(), AnalysisTokenEditor::MaximumLength);

  const juce::String hostile[] = {juce::String::repeatedString("V7/", 33334),
                                  juce::String::fromUTF8("\x01\x02\x1b[2J\x7f"),
                                  juce::String::fromUTF8("\xc3\x28\xa0\xa1\xf0\x28\x8c\xbc", 8)};
  for (const juce::String& text : hostile)
  {
    editor()->getField().setText(text, false);
    editor()->textEditorTextChanged(editor()->getField());
    EXPECT_NE(editor(), nullptr);
  }
}
} // namespace

// A paint that reaches none of the pages (the margin beside them, bared by
// a closing menu or panel) forgets what the last paint found; a student's
// first press on an answer box after it still opens the editor there.
TEST_F(TokenEditorTest, APressAfterAPaintBesideThePagesOpensTheEditorOfTheBoxPressed)
{
  NotationFlow& flow = score();
  flow.assessmentType = 0x221;
  DocumentTestAccess::setStudentRole(*document, true);
  document->refresh(true);
  flow.measureGraphics();
  const modern::StampGraphic* box = nullptr;
  for (const modern::StampGraphic* graphic : flow.paintedGraphics)
    if (graphic->node == tokens[1] && !graphic->paintedBounds.IsEmpty())
      box = graphic;
  ASSERT_NE(box, nullptr);
  PageGroup& group = *document->getPageGroup();
  const prim::planar::Box& b = box->paintedBounds;
  const prim::planar::IntVector pixel = group.toPixelPosition(
      *group.getPage(box->paintedPage), prim::planar::Vector((b.Left() + b.Right()) / 2, (b.Bottom() + b.Top()) / 2));

  Content& content = *document->getContent();
  juce::Image image(juce::Image::ARGB, content.getWidth(), content.getHeight(), true);
  juce::Graphics g(image);
  g.reduceClipRegion(0, 0, 2, 2);
  content.paint(g);
  ASSERT_EQ(flow.paintedGraphics.n(), 0) << "the paint must reach no page";

  document->getEventStack()->dispatch(InputEvent(pixel, InputEvent::MouseDown, InputEvent::LeftButton));
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(flow.selectedNode, tokens[1]);
}
