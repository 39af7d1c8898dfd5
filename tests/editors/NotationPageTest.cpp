// The music editor's notation and analysis pages and the score search on a
// score in a window: the geometry sliders with their step back, the
// switches, the palette's undoable edits, the style list by analysis type,
// the custom label, the changed mark, and searches highlighting sonorities.
#include "tests/editors/AssessmentEditorFixture.h"

#include "assessment/ScoreWalks.h"
#include "document/Content.h"
#include "document/Event.h"
#include "editors/AnalysisPage.h"
#include "editors/NoteAlterationsPalette.h"
#include "editors/SearchControls.h"
#include "engraving/House.h"
#include "media/AttachmentsMenu.h"
#include "tests/editors/RecordedPlayback.h"

#include <functional>

namespace
{
class NotationPageTest : public AssessmentEditorFixture
{
protected:
  NotationPage& notation() { return *music().getNotationPage(); }
  AnalysisPage& analysis() { return *music().getAnalysisPage(); }

  void showTab(int index)
  {
    panel().showEditor(MusicEditor::kind);
    music().tabs->setCurrentTabIndex(index);
    music().timerCallback();
  }

  // Text and clicks arrive as messages.
  static void type(juce::TextEditor& field, const juce::String& text)
  {
    field.setText(text, true);
    componenttest::deliverPendingMessages();
  }
  static void click(juce::Button& button)
  {
    button.triggerClick();
    componenttest::deliverPendingMessages();
  }

  juce::Array<int> highlights(NotationFlow& flow)
  {
    prim::Array<graph::AnalysisToken*> tokens;
    graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
    juce::Array<int> marked;
    for (prim::count i = 0; i < tokens.n(); ++i)
      if (tokens[i]->getProperty("Highlighted").juceString() == "True")
        marked.add(int(i));
    return marked;
  }
};

graph::NoteNode* firstNote(NotationFlow& flow, int instant)
{
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
  return instant < tokens.n() && tokens[instant]->noteNodes.n() > 0 ? tokens[instant]->noteNodes[0] : nullptr;
}
} // namespace

TEST_F(NotationPageTest, SlidersShowAndWriteTheHouseStyle)
{
  NotationFlow& flow = addScore(chorale());
  showTab(0);
  document->setUnchanged();
  const double shown[] = {5, 12, 0, 1, 9, 8, 7};
  for (int i = 0; i < NotationPage::SliderCount; ++i)
    EXPECT_DOUBLE_EQ(notation().sliders[i].getValue(), shown[i]) << i;
  EXPECT_FALSE(document->hasUnsavedChanges());

  notation().sliders[NotationPage::NumberSize].setValue(10, juce::sendNotificationSync);
  EXPECT_EQ(flow.house->sonorityNumberTextSize, 10.0f);
  EXPECT_EQ(flow.house->markupTextSize, 20.0f);
  EXPECT_TRUE(document->hasUnsavedChanges()) << "a side-panel setting is saved with the score";

  notation().sliders[NotationPage::StaffSize].setValue(6.5, juce::sendNotificationSync);
  EXPECT_EQ(flow.house->SpaceHeight, float(6.5 * NotationPage::toSpaceHeight));
  music().timerCallback();
  EXPECT_DOUBLE_EQ(notation().sliders[NotationPage::StaffSize].getValue(), 6.5);
}

TEST_F(NotationPageTest, AGeometryThatDoesNotFitStepsBack)
{
  // A score without islands gets no region at any size: each slider walks
  // back step by step to its minimum, and the steps delivered later change
  // nothing more.
  NotationFlow& flow = addScore("");
  showTab(0);
  ASSERT_FALSE(flow.reflow(true));
  juce::Slider& size = notation().sliders[NotationPage::StaffSize];
  size.setValue(9, juce::sendNotificationSync);
  EXPECT_DOUBLE_EQ(size.getValue(), 2);
  EXPECT_EQ(flow.house->SpaceHeight, float(2 * NotationPage::toSpaceHeight));
  componenttest::deliverPendingMessages();
  EXPECT_DOUBLE_EQ(size.getValue(), 2);
  EXPECT_EQ(flow.house->SpaceHeight, float(2 * NotationPage::toSpaceHeight));

  juce::Slider& spread = notation().sliders[NotationPage::Spread];
  spread.setValue(1.7, juce::sendNotificationSync);
  componenttest::deliverPendingMessages();
  EXPECT_DOUBLE_EQ(spread.getValue(), 0);
  EXPECT_EQ(flow.house->instantSpacing, 0.0f);
}

TEST_F(NotationPageTest, SwitchesFollowAssessmentRoleAndSpacing)
{
  NotationFlow& flow = addScore(chorale());
  flow.house->engraveClef = false;
  flow.house->lockSystems = true;
  flow.house->musicSpacingAlgorithm = 2;
  showTab(0);
  EXPECT_TRUE(notation().showClefs.isEnabled());
  EXPECT_FALSE(notation().showClefs.getToggleState());
  EXPECT_TRUE(notation().lockSystems.isEnabled());
  EXPECT_TRUE(notation().lockSystems.getToggleState());

  document->setUnchanged();
  click(notation().showTimeSignatures);
  EXPECT_FALSE(flow.house->engraveTimeSig);
  EXPECT_TRUE(document->hasUnsavedChanges());

  // An assessment keeps the score's signs; another spacing knows no lock.
  flow.assessmentType = 1;
  flow.house->musicSpacingAlgorithm = 1;
  music().timerCallback();
  EXPECT_FALSE(notation().showTimeSignatures.isEnabled());
  EXPECT_FALSE(notation().showTimeSignatures.getToggleState());
  EXPECT_FALSE(notation().showClefs.isEnabled());
  EXPECT_FALSE(notation().lockSystems.isEnabled());
  EXPECT_FALSE(notation().lockSystems.getToggleState());

  flow.house->musicSpacingAlgorithm = 2;
  DocumentTestAccess::setStudentRole(*document, true);
  music().timerCallback();
  EXPECT_FALSE(notation().lockSystems.isEnabled()) << "not for a student";
}

TEST_F(NotationPageTest, PaletteEditsAreUndoSteps)
{
  NotationFlow& flow = addScore(chorale());
  flow.analyzeAndReflow();
  showTab(0);
  EXPECT_FALSE(notation().palette.isEnabled()) << "nothing selected";

  document->setUnchanged();
  graph::NoteNode* c = firstNote(flow, 0);
  ASSERT_NE(c, nullptr);
  const int position = c->raw.getStaffPosition();
  flow.setSelectedNode(c);
  music().timerCallback();
  ASSERT_TRUE(notation().palette.isEnabled());
  click(notation().palette.getButton(2));
  EXPECT_EQ(c->raw.getStaffAccidental(), 3);
  EXPECT_EQ(c->raw.getStaffPosition(), position);
  EXPECT_TRUE(document->hasUnsavedChanges());
  document->undo();
  EXPECT_EQ(c->raw.getStaffAccidental(), 2);

  // A finished timed assignment of a student's is read-only.
  DocumentTestAccess::setStudentRole(*document, true);
  DocumentTestAccess::setCountingState(*document, 2);
  music().timerCallback();
  EXPECT_FALSE(notation().palette.isEnabled());
}

// A key move after a palette click is a step of its own: it continued the
// palette's action, so one undo took back the move and the accidental
// together, and a student's move, analysed with the palette's change, showed
// findings on an answer not yet graded.
TEST_F(NotationPageTest, AKeyMoveAfterThePaletteUndoesOnItsOwn)
{
  for (const bool student : {false, true})
  {
    NotationFlow& flow = addScore(chorale());
    flow.analyzeAndReflow();
    if (student)
    {
      flow.setAssessmentType(0x112); // composition: the student writes the notes
      DocumentTestAccess::setStudentRole(*document, true);
    }
    showTab(0);
    graph::NoteNode* c = firstNote(flow, 0);
    ASSERT_NE(c, nullptr);
    c->locked = false;
    const int position = c->raw.getStaffPosition();
    flow.setSelectedNode(c);
    music().timerCallback();
    click(notation().palette.getButton(2)); // sharp
    ASSERT_EQ(c->raw.getStaffAccidental(), 3);

    prim::Array<graph::AnalysisToken*> tokens;
    graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
    for (graph::AnalysisToken* token : tokens)
      token->automaticAnalysis.clear();
    EXPECT_TRUE(flow.respond(InputEvent(0xF700, true, 0))); // up
    EXPECT_EQ(c->raw.getStaffPosition(), position + 1);
    EXPECT_EQ(tokens[0]->automaticAnalysis.isEmpty(), student) << (student ? "student" : "teacher");

    document->undo();
    EXPECT_EQ(c->raw.getStaffPosition(), position) << (student ? "student" : "teacher");
    EXPECT_EQ(c->raw.getStaffAccidental(), 3) << "the palette's sharp stays";
    document->undo();
    EXPECT_EQ(c->raw.getStaffAccidental(), 2);
    document->redo();
    document->redo();
    EXPECT_EQ(c->raw.getStaffPosition(), position + 1);
    document->getFlow()->clear();
    DocumentTestAccess::setStudentRole(*document, false);
  }
}

TEST_F(NotationPageTest, AStudentsRestLeavesAChordWithALockedNote)
{
  NotationFlow& flow = addScore("4/4 chordal analysis | C4 E4 G4 | D4 F4 A4");
  flow.analyzeAndReflow();
  graph::ChordToken* chord = ScoreWalk::chordsOf(ScoreWalk::islandOf(firstNote(flow, 0))).getFirst();
  const juce::Array<graph::NoteNode*> notes = ScoreWalk::notesOf(chord);
  ASSERT_EQ(notes.size(), 3);
  notes[2]->locked = true;
  DocumentTestAccess::setStudentRole(*document, true);
  flow.setSelectedNode(notes[0]);
  showTab(0);
  click(notation().palette.getButton(5));
  EXPECT_EQ(ScoreWalk::notesOf(chord), notes);
  EXPECT_FALSE(notes[0]->raw.isRest());

  // The teacher's rest takes the chord, and undo gives it back.
  DocumentTestAccess::setStudentRole(*document, false);
  click(notation().palette.getButton(5));
  EXPECT_EQ(ScoreWalk::notesOf(chord).size(), 1);
  EXPECT_TRUE(notes[0]->raw.isRest());
  EXPECT_EQ(flow.getSelectedNote(), nullptr);
  document->undo();
  EXPECT_EQ(ScoreWalk::notesOf(chord), notes);
}

// The arrows take a student along a voice to a chord's first note, locked
// or not; the palette leaves a locked note as the keys do.
TEST_F(NotationPageTest, AStudentsPaletteLeavesALockedNote)
{
  NotationFlow& flow = addScore("4/4 chordal analysis | C4 E4 G4 | D4 F4 A4");
  flow.analyzeAndReflow();
  graph::NoteNode* c = firstNote(flow, 0);
  const juce::Array<graph::NoteNode*> second =
      ScoreWalk::notesOf(ScoreWalk::chordsOf(ScoreWalk::islandOf(firstNote(flow, 1))).getFirst());
  ASSERT_EQ(second.size(), 3);
  second[0]->locked = true;
  DocumentTestAccess::setStudentRole(*document, true);
  flow.setSelectedNode(c);
  ASSERT_TRUE(flow.respond(InputEvent(0xF703, true, 0)));
  ASSERT_EQ(flow.getSelectedNote(), second[0]);
  showTab(0);
  ASSERT_TRUE(notation().palette.isEnabled());
  for (int button : {0, 2, 3, 4})
  {
    click(notation().palette.getButton(button));
    EXPECT_EQ(second[0]->raw.getStaffAccidental(), 2) << "button " << button;
  }
  EXPECT_FALSE(document->canUndo());

  // The teacher who locked it may alter it.
  DocumentTestAccess::setStudentRole(*document, false);
  click(notation().palette.getButton(2));
  EXPECT_EQ(second[0]->raw.getStaffAccidental(), 3);
}

// The palette and the playback strip act while a student writes: a click on
// them leaves the keys with the page, where the next letter or arrow moves
// the selected note, instead of taking them into the panel.
TEST_F(NotationPageTest, PaletteAndPlaybackLeaveTheKeysWithThePage)
{
  addScore(chorale());
  showTab(0);
  MidiTransport& strip = notation().transport;
  juce::Array<juce::Component*> controls{&strip.playPause,  &strip.rewindButton, &strip.toEnd,
                                         &strip.levelButton, &strip.levelSlider, &strip.tempoSlider};
  for (int i = 0; i < NoteAlterationsPalette::buttonCount; ++i)
    controls.add(&notation().palette.getButton(i));
  for (juce::Component* control : controls)
  {
    EXPECT_FALSE(control->getWantsKeyboardFocus()) << control->getName();
    EXPECT_FALSE(control->getMouseClickGrabsKeyboardFocus()) << control->getName();
  }
}

// Stepping a distance, flipping a switch or choosing an attachment leaves
// the keys with the page too, also after a change of look, which makes the
// step buttons anew: clicked, they took the keys, and the letter typed next
// went nowhere.
TEST_F(NotationPageTest, StepButtonsAndSwitchesLeaveTheKeysWithThePage)
{
  addScore(chorale());
  showTab(0);
  juce::LookAndFeel_V4 other;
  for (juce::LookAndFeel* look : {static_cast<juce::LookAndFeel*>(nullptr), static_cast<juce::LookAndFeel*>(&other)})
  {
    if (look != nullptr)
      notation().setLookAndFeel(look);
    juce::Array<juce::Component*> controls{&notation().showTimeSignatures, &notation().showClefs,
                                           &notation().lockSystems, notation().attachments.get()};
    for (juce::Component* child : notation().attachments->getChildren())
      controls.add(child);
    for (juce::Slider& slider : notation().sliders)
      for (juce::Component* child : slider.getChildren())
        if (dynamic_cast<juce::Button*>(child) != nullptr)
          controls.add(child);
    EXPECT_EQ(controls.size(), 5 + 2 * NotationPage::SliderCount) << "the box's label, two step buttons a slider";
    for (juce::Component* control : controls)
    {
      EXPECT_FALSE(control->getWantsKeyboardFocus()) << control->getName();
      EXPECT_FALSE(control->getMouseClickGrabsKeyboardFocus()) << control->getName();
    }
  }
  notation().setLookAndFeel(nullptr);
}

// The analysis page's display switches and its search leave the keys with
// the page as well; the two analysis settings take them, as a form's fields.
TEST_F(NotationPageTest, AnalysisDisplaySwitchesLeaveTheKeysWithThePage)
{
  addScore(chorale());
  showTab(1);
  AnalysisPage& page = analysis();
  const juce::Button* const leaving[] = {&page.showSonorityNumbers, &page.showAllEntries, &page.showErrors,
                                         &page.showWarnings,        &page.showRemarks,    &page.showComments,
                                         &page.showNHTColour,       &page.showNHTLabels,  &page.showChordMembers,
                                         &page.highlightOverrides,  &page.search};
  for (const juce::Button* button : leaving)
  {
    EXPECT_FALSE(button->getWantsKeyboardFocus()) << button->getButtonText();
    EXPECT_FALSE(button->getMouseClickGrabsKeyboardFocus()) << button->getButtonText();
  }
  for (const juce::Button* button : {&page.allowModulation, &page.checkLeadingTones})
    EXPECT_TRUE(button->getWantsKeyboardFocus() && button->getMouseClickGrabsKeyboardFocus())
        << button->getButtonText();
}

// The play toggle shows whether the score it started plays. A score that
// leaves the document while it plays is stopped with it (by the media
// services; here by hand), and its panel hidden: the toggle is off when the
// score comes back and is selected again, at once and not a tick later. With
// no score selected the transport leaves a playing score alone.
TEST_F(NotationPageTest, ThePlayToggleFollowsAScoreThatLeavesAndComesBack)
{
  auto recorded = std::make_unique<RecordedPlayback>();
  RecordedPlayback& playback = *recorded;
  globals.audioMidiManager = std::move(recorded);
  struct Way
  {
    const char* name;
    std::function<void(NotationFlow&)> leave;
    std::function<void()> back;
  };
  const auto deleteScore = [this](NotationFlow& flow) {
    Flow& objects = *document->getFlow();
    document->setSelectionRange(objects.getFirstRegionIndex(&flow), objects.getLastRegionIndex(&flow) + 1);
    document->getContent()->deleteSelectedObjects();
  };
  const Way ways[] = {
      {"insertion undone, then redone", [this](NotationFlow&) { document->undo(); }, [this] { document->redo(); }},
      {"deleted, then undone", deleteScore, [this] { document->undo(); }},
  };
  for (const Way& way : ways)
  {
    SCOPED_TRACE(way.name);
    auto* flow = new NotationFlow(*document, snvtest::scoreFromText(chorale().toRawUTF8()));
    document->beginNewTransaction();
    document->perform(new UndoAddScoreAtCursor(*document, flow, true));
    document->selectFlowObject(flow);
    showTab(0);
    MidiTransport& strip = notation().transport;
    click(strip.playPause);
    ASSERT_TRUE(strip.playPause.getToggleState());
    ASSERT_TRUE(playback.isPlayingSource(flow->getMusic()));

    way.leave(*flow);
    ASSERT_EQ(document->getFlow()->getObjectIndex(flow), -1);
    playback.rewind();
    way.back();
    ASSERT_GE(document->getFlow()->getObjectIndex(flow), 0);
    document->selectFlowObject(flow);
    ASSERT_TRUE(panel().getCurrentEditor() == &music());
    EXPECT_FALSE(strip.playPause.getToggleState());

    // Played again and clicked beside: it plays on, the toggle on, until
    // it stops.
    click(strip.playPause);
    document->enterCursorMode();
    playback.take();
    music().timerCallback();
    EXPECT_TRUE(strip.playPause.getToggleState());
    EXPECT_TRUE(playback.take().isEmpty());
    playback.rewind();
    music().timerCallback();
    EXPECT_FALSE(strip.playPause.getToggleState());
    document->clear(true);
    document = new Document(globals);
  }
}

TEST_F(NotationPageTest, StyleListFollowsTheAnalysisType)
{
  NotationFlow& flow = addScore(chorale());
  struct Case
  {
    int type;
    juce::Array<int> enabled; // item IDs
  } cases[] = {{3, {8, 13}},
               {4, {8, 9, 15, 11, 12, 13, 16, 17, 20}},
               {5, {8, 16, 17, 20}},
               {1, {8, 9, 15, 10, 11, 12}}};
  showTab(1);
  for (const Case& c : cases)
  {
    flow.AnalysisType = prim::int16(c.type);
    music().timerCallback();
    juce::Array<int> enabled;
    juce::PopupMenu::MenuItemIterator items(*analysis().style.getRootMenu());
    while (items.next())
      if (items.getItem().isEnabled)
        enabled.add(items.getItem().itemID);
    EXPECT_EQ(enabled, c.enabled) << c.type;
  }
}

TEST_F(NotationPageTest, AnalysisSwitchesAndTheCustomLabel)
{
  NotationFlow& flow = addScore(chorale());
  flow.analyzeAndReflow();
  showTab(1);
  EXPECT_FALSE(analysis().customNHT.isEnabled()) << "no note selected";

  document->setUnchanged();
  click(analysis().showErrors);
  EXPECT_FALSE(flow.house->showErrors);
  EXPECT_TRUE(document->hasUnsavedChanges());

  graph::NoteNode* note = firstNote(flow, 1);
  flow.setSelectedNode(note);
  music().timerCallback();
  ASSERT_TRUE(analysis().customNHT.isEnabled());
  analysis().customNHT.insertTextAtCaret(juce::String::repeatedString("x", 100000));
  componenttest::deliverPendingMessages();
  EXPECT_EQ(note->getProperty("CustomAnnotation").juceString().length(), AnalysisPage::customLabelLength);
  type(analysis().customNHT, "none");
  EXPECT_EQ(note->getProperty("CustomAnnotation").juceString(), "none");

  // A refresh between an edit of the field and the edit's change message
  // leaves the edit to arrive.
  analysis().customNHT.setText("pedal", true);
  music().timerCallback();
  componenttest::deliverPendingMessages();
  EXPECT_EQ(note->getProperty("CustomAnnotation").juceString(), "pedal");
  type(analysis().customNHT, "none");

  flow.setSelectedNode(nullptr);
  music().timerCallback();
  EXPECT_TRUE(analysis().customNHT.getText().isEmpty());
  EXPECT_EQ(note->getProperty("CustomAnnotation").juceString(), "none") << "clearing the field leaves the note";
}

TEST_F(NotationPageTest, SearchHighlightsMatchingSonorities)
{
  NotationFlow& flow = addScore(chorale());
  flow.analyzeAndReflow();
  showTab(1);
  document->setUnchanged();
  click(analysis().search);
  auto* search = dynamic_cast<SearchControls*>(document->getPanelContent(AnalysisPage::searchPanelType));
  ASSERT_NE(search, nullptr);
  music().timerCallback();
  EXPECT_FALSE(analysis().search.isEnabled()) << "one search panel at a time";
  SearchClauseComponent& roman = *search->getClause(0);
  EXPECT_EQ(roman.getSearchType(), SearchClauseComponent::Roman);
  EXPECT_EQ(roman.label.getText(), "Find");

  // I IV V I: the tonic twice, the last sonority included.
  type(roman.text, "I");
  EXPECT_EQ(highlights(flow), juce::Array<int>({0, 3}));
  type(roman.text, "Q7");
  EXPECT_EQ(roman.text.findColour(juce::TextEditor::backgroundColourId).getARGB(),
            SearchClauseComponent::rejectedColour);
  EXPECT_EQ(highlights(flow), juce::Array<int>({0, 3})) << "a text that does not parse leaves the highlights";
  for (const char* hostile : {"*", "/", "=", "\x01\x02", "\xc3\xa9\xe2\x82\xac"})
    type(roman.text, juce::CharPointer_UTF8(hostile));
  // A paste of 10^5 characters keeps the field's bound.
  roman.text.clear();
  roman.text.insertTextAtCaret(juce::String::repeatedString("V7/", 33334));
  componenttest::deliverPendingMessages();
  EXPECT_EQ(roman.text.getText().length(), SearchClauseComponent::maxTextLength);
  type(roman.text, "V");
  EXPECT_EQ(highlights(flow), juce::Array<int>({2}));

  // A second clause starts as a finding; none of the sonorities carries it.
  click(roman.add);
  ASSERT_EQ(search->getNumClauses(), 2);
  EXPECT_EQ(search->getHeight(), 63);
  SearchClauseComponent& error = *search->getClause(1);
  EXPECT_EQ(error.getSearchType(), SearchClauseComponent::Error);
  EXPECT_EQ(error.errorBox.getSelectedId(), 0);
  EXPECT_EQ(error.errorBox.getTextWhenNothingSelected(), "Select Error");
  error.errorBox.setSelectedId(525, juce::sendNotificationSync);
  EXPECT_TRUE(highlights(flow).isEmpty());

  click(roman.remove);
  ASSERT_EQ(search->getNumClauses(), 1);
  EXPECT_EQ(search->getClause(0)->label.getText(), "Search for");
  click(search->getClause(0)->remove);
  EXPECT_EQ(search->getNumClauses(), 1) << "the only clause stays";

  SearchClauseComponent& left = *search->getClause(0);
  left.typeBox.setSelectedId(SearchClauseComponent::Roman, juce::sendNotificationSync);
  type(left.text, "I");
  EXPECT_EQ(highlights(flow), juce::Array<int>({0, 3}));
  EXPECT_FALSE(document->hasUnsavedChanges()) << "highlights are not saved";
  document->closePanel(AnalysisPage::searchPanelType, true);
  EXPECT_TRUE(highlights(flow).isEmpty());
}

TEST_F(NotationPageTest, OverridesAnalysisSettingsAndTheStudentsSearch)
{
  NotationFlow& flow = addScore(chorale());
  flow.analyzeAndReflow();
  showTab(1);
  prim::Array<graph::AnalysisToken*> tokens;
  graph::MusicNode::collectAnalysisTokens(flow.graph->getTop(), tokens);
  ASSERT_EQ(tokens.n(), 4);

  // A teacher's override on the second sonority is what gets marked.
  tokens[1]->overrideAnalysis = tokens[1]->automaticAnalysis;
  tokens[1]->overrideAnalysis.setText("x");
  tokens[1]->overrideAnalysis.setScaleDegree(prim::uint16(tokens[1]->overrideAnalysis.getScaleDegree() + 1));
  click(analysis().highlightOverrides);
  EXPECT_EQ(highlights(flow), juce::Array<int>({1}));

  // A student's search button opens nothing and leaves the highlights.
  DocumentTestAccess::setStudentRole(*document, true);
  click(analysis().search);
  EXPECT_EQ(document->getPanelContent(AnalysisPage::searchPanelType), nullptr);
  EXPECT_EQ(highlights(flow), juce::Array<int>({1}));
  DocumentTestAccess::setStudentRole(*document, false);
  click(analysis().highlightOverrides);
  EXPECT_TRUE(highlights(flow).isEmpty());

  // An analysis setting runs the analysis again: the engine's entry that was
  // wiped comes back.
  const menc::TheoryLineEntry engine = tokens[2]->automaticAnalysis;
  ASSERT_FALSE(engine.isEmpty());
  tokens[2]->automaticAnalysis.clear();
  document->setUnchanged();
  click(analysis().allowModulation);
  EXPECT_FALSE(flow.analysisSettings.allowModulation);
  EXPECT_TRUE(document->hasUnsavedChanges());
  EXPECT_EQ(menc::TheoryLineEntry::difference(tokens[2]->automaticAnalysis, engine, 0), 0);
  EXPECT_FALSE(tokens[2]->automaticAnalysis.isEmpty());

  // The theory-line style is the score's and is saved with it.
  document->setUnchanged();
  analysis().style.setSelectedId(8 + 3, juce::sendNotificationSync);
  EXPECT_EQ(flow.TheoryLineDisplayStyle, 3);
  EXPECT_TRUE(document->hasUnsavedChanges());
}
