/*
 * Lets a teacher set up a score assessment: playback permission, which notes become rests or are
 * locked, how the selected theory-line entry is treated, and the range of random transposition.
 * The two classes work alike: a refresh copies the flow's state into the controls without
 * notifying listeners, and a click or slider move fetches the active flow again under the global
 * lock, checks that it may be configured and writes the change into it. On the page,
 * setAssessmentType decides which groups show and places them, while refresh decides which buttons
 * work. The random panel keeps its list of keys behind a dirty flag, so handlers only mark it and
 * a later refresh rebuilds the text.
 */
#include "editors/RomanConfigPage.h"

#include "assessment/NotationFlow.h"
#include "assessment/ScoreWalks.h"
#include "document/Document.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "primitives/String.h"
#include "rubric/AssessmentTypes.h"
#include "services/Globals.h"
#include "services/Translation.h"
#include "tonal/KeyCode.h"

namespace
{
// Shared by both classes: the random panel takes this width and layOut centres the other groups on
// it, so their left edges line up.
constexpr int panelWidth = 204;

// A flow the teacher may configure: an assessment, outside the student role.
bool configurable(Document& document, NotationFlow* flow)
{
  // The null test must come first. Callers pass the result of a dynamic_cast straight in, so a
  // missing active flow, or one of another kind, is turned down here instead of being
  // dereferenced.
  return flow != nullptr && flow->hasAssessment() && !document.isStudentRole();
}

// The two controls centred on the width as one block with a gap of 4.
void placePair(juce::Component& first, juce::Component& second, int width, int y)
{
  // With a width of 204 and two buttons of 95, the block is 194 wide, so the first starts at 5 and
  // the second at 5 + 95 + 4 = 104.
  const int left = (width - (first.getWidth() + 4 + second.getWidth())) / 2;
  first.setTopLeftPosition(left, y);
  second.setTopLeftPosition(first.getRight() + 4, y);
}

void setUp(juce::Button& button, juce::Button::Listener* listener, const juce::String& textKey,
           const juce::String& tipKey, int width)
{
  button.setButtonText(translateKey(textKey));
  if (tipKey.isNotEmpty())
    button.setTooltip(translateKey(tipKey));
  button.setSize(width, 24);
  button.addListener(listener);
}

// The size given here is provisional: layOut later stretches the note over the panel width.
void setUpNote(juce::Label& label, const juce::String& key)
{
  label.setText(translateKey(key), juce::dontSendNotification);
  label.setFont(juce::Font().withStyle(juce::Font::italic));
  label.setSize(55, 24);
}

void setUpSlider(juce::Slider& slider, juce::Slider::Listener* listener, double low, double high, double value,
                 const juce::String& tipKey)
{
  // The range goes in before the value because setValue clamps to the range in force. The slider
  // starts disabled, and the panel's refresh enables it once a transposition is switched on.
  slider.setRange(low, high, 1.0);
  slider.setValue(value, juce::dontSendNotification);
  slider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 24, 24);
  slider.setTooltip(translateKey(tipKey));
  slider.setEnabled(false);
  slider.addListener(listener);
}
} // namespace

// -- Random transposition.

RandomTranspositionConfig::RandomTranspositionConfig(Document& document)
    : DocumentHandler(document, document.getGlobals())
{
  apply.setButtonText(translateKey("LabelApplyRandom"));
  apply.setTooltip(translateKey("InfoRandomKeys"));
  apply.setWantsKeyboardFocus(false);
  apply.setMouseClickGrabsKeyboardFocus(false);
  apply.addListener(this);

  semitonesLabel.setText(translateKey("LabelWithinSemitones"), juce::dontSendNotification);
  semitonesLabel.setEnabled(false);
  setUpSlider(semitones, this, 1, 6, 3, "InfoRandomKeySemitones");

  accidentalsLabel.setText(translateKey("LabelMaximumKeyAccidentals"), juce::dontSendNotification);
  accidentalsLabel.setEnabled(false);
  setUpSlider(accidentals, this, 0, 7, 7, "InfoRandomKeyWidth");

  possibleKeys.setTooltip(translateKey("InfoRandomPossibleKeys"));
  possibleKeys.setEnabled(false);
  possibleKeys.setColour(juce::Label::outlineColourId, juce::Colour(0xFFD3D3D3u));

  for (juce::Component* c : std::initializer_list<juce::Component*>{&apply, &semitonesLabel, &semitones,
                                                                      &accidentalsLabel, &accidentals, &possibleKeys})
    addAndMakeVisible(c);
  // The height is the bottom of the last row in resized, 128 + 48 = 176. Change the two together,
  // since layOut sizes the surrounding group from this height.
  setSize(panelWidth, 176);
}

RandomTranspositionConfig::~RandomTranspositionConfig() = default;

void RandomTranspositionConfig::resized()
{
  // Rows keep their fixed width and are centred in whatever width is given. At 300 the offset d is
  // 48 and the sliders start at (300 - 64) / 2 = 118.
  const int w = getWidth();
  const int d = (w - panelWidth) / 2;
  apply.setBounds(d, 0, panelWidth, 24);
  semitonesLabel.setBounds(d + 16, 24, 146, 24);
  semitones.setBounds((w - 64) / 2, 48, 64, 24);
  accidentalsLabel.setBounds(d + 16, 72, 184, 24);
  accidentals.setBounds((w - 64) / 2, 96, 64, 24);
  possibleKeys.setBounds(d, 128, panelWidth, 48);
}

// Switching the option off is stored as 0 in both fields, and refresh reads a RandomWidth above 0
// as "on", so no separate flag exists. With the sliders at 4 and 5, ticking the box stores 4 and
// 5, and clearing it stores 0 and 0.
void RandomTranspositionConfig::buttonClicked(juce::Button* button)
{
  const juce::ScopedLock hold(getGlobals().lock);
  auto* flow = dynamic_cast<NotationFlow*>(getDocument().getActiveNotationFlow());
  if (button != &apply || !configurable(getDocument(), flow))
    return;
  const prim::int32 width = apply.getToggleState() ? prim::int32(semitones.getValue()) : 0;
  const prim::int32 most = apply.getToggleState() ? prim::int32(accidentals.getValue()) : 0;
  // The document is marked as changed only when a stored value really differs, so a click that
  // alters nothing does not cause a prompt to save.
  if (flow->RandomWidth != width || flow->RandomAccidentals != most)
  {
    flow->RandomWidth = width;
    flow->RandomAccidentals = most;
    getDocument().setChanged();
  }
  // The key list is not rebuilt here; the next refresh with a configurable flow does that and
  // clears the mark.
  keysOutOfDate = true;
}

void RandomTranspositionConfig::sliderValueChanged(juce::Slider* slider)
{
  const juce::ScopedLock hold(getGlobals().lock);
  auto* flow = dynamic_cast<NotationFlow*>(getDocument().getActiveNotationFlow());
  if (!configurable(getDocument(), flow))
    return;
  // The reference picks the field once, so the comparison and the write below serve both sliders.
  // A slider other than semitones counts as the accidentals slider, so a third one would need its
  // own case here.
  prim::int32& field = slider == &semitones ? flow->RandomWidth : flow->RandomAccidentals;
  const prim::int32 value = prim::int32(slider->getValue());
  if (field != value)
  {
    field = value;
    getDocument().setChanged();
  }
  keysOutOfDate = true;
}

// Sets the toggle and sliders before rebuilding the key list, because showPossibleKeys reads the
// controls and not the flow's fields. Nothing here notifies listeners, so filling in the controls
// cannot write back into the flow.
void RandomTranspositionConfig::refresh(NotationFlow* flow)
{
  if (!configurable(getDocument(), flow))
  {
    // Losing the configurable flow makes the list stale, so the next one that arrives gets its
    // keys worked out afresh.
    keysOutOfDate = true;
    setEnabled(false);
    return;
  }
  setEnabled(true);
  const bool on = flow->RandomWidth > 0;
  apply.setToggleState(on, juce::dontSendNotification);
  for (juce::Component* c :
       std::initializer_list<juce::Component*>{&semitonesLabel, &semitones, &accidentalsLabel, &accidentals})
    c->setEnabled(on);
  semitones.setValue(flow->RandomWidth, juce::dontSendNotification);
  accidentals.setValue(flow->RandomAccidentals, juce::dontSendNotification);
  if (keysOutOfDate)
  {
    showPossibleKeys(flow);
    keysOutOfDate = false;
  }
}

// Works from the limits passed in and not from the controls, so it can be called without a panel.
// The first key follows a space and later ones a comma; with no candidate keys the heading stands
// alone.
juce::String RandomTranspositionConfig::possibleKeysText(NotationFlow& flow, int width, int most)
{
  juce::Array<prim::int16> keys;
  flow.collectCandidateKeys(width, most, keys);
  juce::String text = "Possible keys:";
  for (int i = 0; i < keys.size(); ++i)
    text << (i == 0 ? " " : ", ") << juce::String::fromUTF8(menc::KeyCode::toString(keys[i], 4).utf8());
  return text;
}

// Empties the label when there is no flow or the option is off, so keys from an earlier setting do
// not linger.
void RandomTranspositionConfig::showPossibleKeys(NotationFlow* flow)
{
  if (flow == nullptr || !apply.getToggleState())
    possibleKeys.setText({}, juce::dontSendNotification);
  else
    possibleKeys.setText(possibleKeysText(*flow, int(semitones.getValue()), int(accidentals.getValue())),
                         juce::dontSendNotification);
}

// -- The options page.

bool RomanConfigPage::allDraggable = false;

RomanConfigPage::RomanConfigPage(Document& document, EditPanel::TabbedEditor& owner)
    : TabbedEditorPage(document, owner), random(document)
{
  playback.setButtonText(translateKey("MIDI Playback Allowed"));
  playback.setTooltip(translateKey("TipPlaybackEnabled"));
  // The height has to be set before the width is fitted, because changeWidthToFitText measures the
  // text for the current height and keeps that height.
  playback.setSize(24, 24);
  playback.changeWidthToFitText();
  playback.setWantsKeyboardFocus(false);
  playback.setMouseClickGrabsKeyboardFocus(false);
  playback.addListener(this);

  draggablesGroup.setText(translateKey("LabelDraggables"));
  setUpNote(draggablesNote, "InfoDraggables");
  setUp(convertNote, this, "LabelDraggableNote", "TipDraggableNote", 95);
  setUp(convertChord, this, "LabelDraggableChord", "TipDraggableChord", 95);
  setUp(convertVoice, this, "LabelDraggableVoice", "TipDraggableVoice", 95);
  setUp(convertAll, this, "LabelDraggableAll", "TipDraggableAll", 95);

  lockingGroup.setText(translateKey("LabelLocking"));
  setUpNote(lockingNote, "InfoLocking");
  setUp(lockNote, this, "LabelLockNote", "TipLockNote", 95);
  lockNote.setWantsKeyboardFocus(false);
  setUp(lockVoice, this, "LabelLockVoice", "TipLockVoice", 95);
  setUp(unlockVoice, this, "LabelUnlockVoice", "TipUnlockVoice", 95);

  theoryGroup.setText(translateKey("LabelConfigTheory"));
  setUpNote(theoryNote, "InfoConfigTheory");
  setUp(clearAnswer, this, "LabelClearAnswer", "TipClearAnalysisAnswer", 80);
  setUp(showAnswer, this, "LabelShowAnswer", "TipShowAnalysisAnswer", 80);
  setUp(hideEntry, this, "LabelHideEntry", "TipHideEntry", 80);
  setUp(unhideEntry, this, "LabelUnhideEntry", "TipUnhideEntry", 80);
  setUp(friendlyKey, this, "LabelFriendlyKey", "TipFriendlyKey", 80);
  // Replaces the width of 80 given by setUp, which is why layOut centres this button by its actual
  // width.
  friendlyKey.changeWidthToFitText();
  friendlyKey.setWantsKeyboardFocus(false);

  randomGroup.setText(translateKey("LabelAssessmentRandomization"));

  // These act on the note or theory-line entry selected in the score: a
  // click leaves the keys with the page, so the arrows and letters typed
  // next go on through the score instead of into the button.
  for (juce::Button* button : std::initializer_list<juce::Button*>{
           &convertNote, &convertChord, &convertVoice, &convertAll, &lockNote, &lockVoice, &unlockVoice,
           &clearAnswer, &showAnswer, &hideEntry, &unhideEntry, &friendlyKey})
  {
    button->setWantsKeyboardFocus(false);
    button->setMouseClickGrabsKeyboardFocus(false);
  }

  // These are added hidden, and setAssessmentType shows the ones that suit the type. The random
  // transposition below suits every type, so it is visible from the start.
  for (juce::Component* c : std::initializer_list<juce::Component*>{
           &playback, &draggablesGroup, &draggablesNote, &convertNote, &convertChord, &convertVoice, &convertAll,
           &lockingGroup, &lockingNote, &lockNote, &lockVoice, &unlockVoice, &theoryGroup, &theoryNote,
           &clearAnswer, &showAnswer, &hideEntry, &unhideEntry, &friendlyKey})
    addChildComponent(c);
  addAndMakeVisible(randomGroup);
  addAndMakeVisible(random);
}

RomanConfigPage::~RomanConfigPage() = default;

// Returns early when the type is unchanged, and currentType starts at 0, so passing 0 to a new
// page does nothing. Positions are computed from the page's width at the time of the call, so the
// page needs its size before the type is set.
void RomanConfigPage::setAssessmentType(int code)
{
  if (code == currentType)
    return;
  currentType = code;
  const bool composing = isCompositionAssessmentType(code, true);
  const bool analyzing = isAnalysisAssessmentType(code, true);
  const bool both = isBothAssessmentType(code);
  prim::console << "AssessmentType=" << code << " name=" << getAssessmentTypeName(code) << "\n"
                << " composing=" << int(composing) << " analyzing=" << int(analyzing) << " doingboth=" << int(both)
                << "\n";

  playback.setVisible(true);
  for (juce::Component* c : std::initializer_list<juce::Component*>{
           &draggablesGroup, &draggablesNote, &convertNote, &convertChord, &convertVoice, &convertAll, &lockingGroup,
           &lockingNote, &lockNote, &lockVoice, &unlockVoice})
    c->setVisible(composing || both);
  for (juce::Component* c : std::initializer_list<juce::Component*>{&theoryGroup, &theoryNote, &clearAnswer,
                                                                      &showAnswer, &hideEntry, &unhideEntry,
                                                                      &friendlyKey})
    c->setVisible(analyzing || both);
  // A type of both kinds shows both sets of groups, whatever the two single-kind tests answer for
  // it. The same conditions go to layOut, so that hidden groups take up no space.
  layOut(composing || both, analyzing || both);
}

// Stacks the visible groups from top to bottom, with y as the running position. Controls are
// placed before the frame around them, and the next group starts from that frame's bottom, so the
// order of these steps matters. With neither group shown, y stays at 16 + 24 + 24 = 64 and the
// random panel moves up to there.
void RomanConfigPage::layOut(bool composing, bool analyzing)
{
  const int w = getWidth();
  const int x0 = (w - panelWidth) / 2;
  playback.setTopLeftPosition((w - playback.getWidth()) / 2, 16);
  int y = playback.getBottom() + 24;
  if (composing)
  {
    draggablesNote.setBounds(x0, y, panelWidth, 30);
    y += 30;
    placePair(convertNote, convertChord, w, y);
    y += 28;
    placePair(convertVoice, convertAll, w, y);
    EditPanel::layoutGroupAround(draggablesGroup, draggablesNote, convertAll, x0, panelWidth, 8);
    y = draggablesGroup.getBottom() + 36;
    lockingNote.setBounds(x0, y, panelWidth, 30);
    y += 30;
    // The left edge is that of a pair of equal buttons, so the lock toggle stands flush above the
    // left button of the row below it.
    const int left = (w - (2 * lockNote.getWidth() + 4)) / 2;
    lockNote.setTopLeftPosition(left, y);
    y += 24;
    lockVoice.setTopLeftPosition(left, y);
    unlockVoice.setTopLeftPosition(lockVoice.getRight() + 4, y);
    EditPanel::layoutGroupAround(lockingGroup, lockingNote, unlockVoice, x0, panelWidth, 8);
    y = lockingGroup.getBottom() + 36;
  }
  if (analyzing)
  {
    theoryNote.setBounds(x0, y, panelWidth, 24);
    y += 24;
    placePair(showAnswer, clearAnswer, w, y);
    y += 28;
    const int left = (w - (2 * hideEntry.getWidth() + 4)) / 2;
    hideEntry.setTopLeftPosition(left, y);
    unhideEntry.setTopLeftPosition(hideEntry.getRight() + 4, y);
    y += 28;
    friendlyKey.setTopLeftPosition((w - friendlyKey.getWidth()) / 2, y);
    EditPanel::layoutGroupAround(theoryGroup, theoryNote, friendlyKey, x0, panelWidth, 8);
    y = theoryGroup.getBottom() + 24;
  }
  random.setTopLeftPosition((w - panelWidth) / 2, y);
  // The frame leaves 8 at the sides and bottom and 16 at the top for its title: a panel of 204 by
  // 176 gets a frame of 220 by 200.
  randomGroup.setBounds(random.getX() - 8, random.getY() - 16, random.getWidth() + 16, random.getHeight() + 24);
}

void RomanConfigPage::refresh(NotationFlow* flow)
{
  if (!configurable(getDocument(), flow))
  {
    setEnabled(false);
    return;
  }
  setEnabled(true);
  playback.setToggleState(flow->PlaybackEnabled, juce::dontSendNotification);
  const int t = flow->assessmentType;
  const bool both = isBothAssessmentType(t);
  if (isAnalysisAssessmentType(t, !both))
  {
    // For analysis the note lock is shown ticked and greyed out, whatever the selected note's own
    // lock says.
    lockNote.setToggleState(true, juce::dontSendNotification);
    lockNote.setEnabled(false);
    for (juce::Button* b : std::initializer_list<juce::Button*>{&convertNote, &convertChord, &convertVoice,
                                                                  &convertAll, &lockVoice})
      b->setEnabled(false);
    graph::AnalysisToken* token = flow->getSelectedAnalysisToken();
    for (juce::Button* b : std::initializer_list<juce::Button*>{&clearAnswer, &showAnswer, &hideEntry, &unhideEntry})
      b->setEnabled(token != nullptr);
    // The friendly key is offered only for a selected entry whose author's answer is direct. The
    // short-circuit also protects the reads of token on the next lines when nothing is selected.
    const bool direct = token != nullptr && token->getAuthorEntry().isDirect();
    friendlyKey.setEnabled(direct);
    friendlyKey.setToggleState(direct && (token->flags & 1) != 0, juce::dontSendNotification);
  }
  if (isCompositionAssessmentType(t, !both))
  {
    clearAnswer.setEnabled(false);
    showAnswer.setEnabled(false);
    graph::NoteNode* note = flow->getSelectedNote();
    for (juce::Button* b : std::initializer_list<juce::Button*>{&convertNote, &convertChord, &convertVoice, &lockNote,
                                                                  &lockVoice, &unlockVoice})
      b->setEnabled(note != nullptr);
    // Stays enabled without a selection because changeNotes has a separate path for that case.
    convertAll.setEnabled(true);
    lockNote.setToggleState(note != nullptr && note->locked, juce::dontSendNotification);
  }
}

// The toggles have already flipped when this runs, so getToggleState gives the new state here and
// in the two helpers. The playback switch is handled on the spot, the five theory-line buttons go
// to changeToken and the rest to changeNotes.
void RomanConfigPage::buttonClicked(juce::Button* button)
{
  const juce::ScopedLock hold(getGlobals().lock);
  auto* flow = dynamic_cast<NotationFlow*>(getDocument().getActiveNotationFlow());
  if (!configurable(getDocument(), flow))
    return;
  // Comes after the check above, so a click that is turned down leaves an open entry editor alone,
  // and before the helpers look up the selection and change it.
  flow->closeAnalysisTokenEditor();
  if (button == &playback)
  {
    if (flow->PlaybackEnabled != playback.getToggleState())
    {
      flow->PlaybackEnabled = playback.getToggleState();
      getDocument().setChanged();
      // The score stops when its playback is switched off as it plays: the
      // transport that could stop it is greyed out from now on.
      AudioMidiService* player = getGlobals().audioMidiManager.get();
      // Rewinds only if the player's source is this very score, so something else that is playing
      // carries on.
      if (!flow->PlaybackEnabled && player != nullptr && player->isPlayingSource(flow->getMusic()))
        player->rewind();
    }
  }
  else if (button == &showAnswer || button == &clearAnswer || button == &hideEntry || button == &unhideEntry ||
           button == &friendlyKey)
    changeToken(*flow, button);
  else
    changeNotes(*flow, button);
}

// Combines two settings of the selected entry: what the student's analysis holds and whether it is
// locked. Showing the answer fills and locks it, clearing empties and unlocks it, hiding empties
// and locks it, and unhiding unlocks it without touching the content. The friendly key leaves the
// lock as it is.
void RomanConfigPage::changeToken(NotationFlow& flow, juce::Button* button)
{
  graph::AnalysisToken* token = flow.getSelectedAnalysisToken();
  if (token == nullptr)
    return;
  if (button == &showAnswer)
  {
    token->studentAnalysis = token->getAuthorEntry();
    token->setAnalysisLocked(true);
  }
  else if (button == &clearAnswer)
  {
    token->studentAnalysis.clear();
    token->setAnalysisLocked(false);
  }
  else if (button == &hideEntry)
  {
    token->studentAnalysis.clear();
    token->setAnalysisLocked(true);
  }
  else if (button == &unhideEntry)
    token->setAnalysisLocked(false);
  else if (friendlyKey.getToggleState())
  {
    // Gives the student just the author's key, marked as direct, and records this in the lowest
    // flag bit, from which refresh sets the toggle again.
    token->studentAnalysis.setKey(token->getAuthorEntry().getKey());
    token->studentAnalysis.setTonicization(menc::TheoryLineEntry::Direct);
    token->flags |= 1;
  }
  else
  {
    token->studentAnalysis.clear();
    // Clears only the lowest bit and keeps the others: flags of 7 become 6.
    token->flags &= ~1;
  }
  // Settings made here are not undoable, but the document must still ask
  // to be saved before it closes with them.
  getDocument().setChanged();
  flow.reflow(false);
}

void RomanConfigPage::changeNotes(NotationFlow& flow, juce::Button* button)
{
  graph::NoteNode* note = flow.getSelectedNote();
  if (button == &convertAll)
  {
    if (note != nullptr)
    {
      // Read before the conversion, while the note still shows its old state. The shared flag then
      // follows the selected note: converting from a sounding note leaves it true, so a later
      // click with nothing selected flips it to false.
      allDraggable = !note->raw.isRest();
      flow.toggleAllToRest(note);
    }
    else
    {
      allDraggable = !allDraggable;
      flow.setAllToRest(allDraggable);
    }
    return;
  }
  // The remaining actions all start from a selected note; only Convert All can do without one.
  if (note == nullptr)
    return;
  if (button == &convertNote)
    flow.toggleNoteToRest(note);
  else if (button == &convertChord)
  {
    graph::ChordToken* chord = note->getChordToken();
    // A chord of two or more notes is toggled as a chord. A single note, or one without a chord
    // token, goes by its sonority instead.
    if (chord != nullptr && ScoreWalk::notesOf(chord).size() >= 2)
      flow.toggleChordToRest(note, chord);
    else
      flow.toggleSonorityToRest(note);
  }
  else if (button == &convertVoice)
    flow.toggleVoiceToRest(note);
  else if (button == &lockNote)
    flow.setNoteLock(note, lockNote.getToggleState());
  else if (button == &lockVoice || button == &unlockVoice)
    flow.setVoiceLock(note, button == &lockVoice);
}
