/*
 * Shows the analysis settings of the active notation flow in a side-panel page and writes the
 * user's changes back. Data runs both ways: refresh copies the state of the flow, its house and
 * the selected note into the controls, and the listener callbacks look up the active flow again
 * and store the new value there. Each change then triggers as much work as it needs, from
 * annotating one note to a new analysis of the whole flow. The fields shownNote and shownLabel tie
 * the two directions together, so that a refresh does not disturb a label while it is being typed.
 */
#include "editors/AnalysisPage.h"

#include "app/EditPanel.h"
#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "editors/SearchControls.h"
#include "engraving/House.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "services/Globals.h"
#include "services/Translation.h"

namespace
{
// The style items in list order: key and style value (the item's ID is the
// value + 8, so that no value maps to the empty ID 0).
const std::pair<const char*, int> styles[] = {
    {"LabelNoSymbols", 0},   {"LabelRomanNumerals", 1}, {"LabelHarmonicFunction", 7}, {"LabelFiguredBass", 2},
    {"LabelChordSymbols", 3}, {"LabelChordTypes", 4},    {"LabelIntervals", 5},        {"LabelPitch", 8},
    {"LabelPitchClass", 9},   {"LabelScaleDegree", 12}};

// Null when no flow is active or when the active one is of another class; the callbacks then leave
// without a change.
NotationFlow* activeFlow(Document& document)
{
  return dynamic_cast<NotationFlow*>(document.getActiveNotationFlow());
}
} // namespace

// Takes a flow's AnalysisType and a style value without the offset of 8. Type 3, for example,
// allows only 0 and 5, so its menu offers no symbols and intervals. The tests for types 4, 5 and 6
// must stay ahead of the one for style 0: types 5 and 6 refuse 0 here, and the menu keeps that
// entry open by itself.
bool isAnalysisStyleAllowed(int t, int s)
{
  if (t == 4)
    return s != 2;
  if (t == 5 || t == 6)
    return s == 8 || s == 9 || s == 11 || s == 12 || s == 13 || s == 14;
  if (s == 0)
    return true;
  if (s == 1 || s == 2 || s == 7 || s == 10)
    return t == 1;
  if (s == 3 || s == 4)
    return t == 1 || t == 2;
  if (s == 5)
    return t == 3;
  return false;
}

AnalysisPage::AnalysisPage(Document& document, EditPanel::TabbedEditor& owner) : TabbedEditorPage(document, owner)
{
  // The switches that get the same setup. A null third entry means no tooltip.
  const std::tuple<juce::ToggleButton*, const char*, const char*> toggles[] = {
      {&showSonorityNumbers, "LabelShowSonorityNumbers", "TipShowSonorityNumbers"},
      {&showAllEntries, "LabelShowAllAnalysisSymbols", "TipShowAllAnalysisSymbols"},
      {&showErrors, "LabelShowErrors", "TipShowErrors"},
      {&showWarnings, "LabelShowWarnings", "TipShowWarnings"},
      {&showRemarks, "LabelShowRemarks", "TipShowRemarks"},
      {&showComments, "LabelShowComments", "TipShowComments"},
      {&showNHTColour, "LabelShowNHTColor", "TipShowNHTColor"},
      {&showNHTLabels, "LabelShowNHTLabels", "TipShowNHTLabels"},
      {&showChordMembers, "LabelShowChordMembers", "TipShowChordMembers"},
      {&allowModulation, "Allow Modulation", nullptr},
      {&checkLeadingTones, "Check L.T. Resolution Outer Voices", nullptr}};
  for (const auto& [toggle, text, tip] : toggles)
  {
    toggle->setButtonText(translateKey(text));
    if (tip != nullptr)
      toggle->setTooltip(translateKey(tip));
    // A display switch leaves the keys with the page, so the letter or arrow
    // typed next still moves the selected note: not wanting them is not
    // enough, as a click hands them to a control of the panel instead.
    const bool takesKeys = toggle == &allowModulation || toggle == &checkLeadingTones;
    toggle->setWantsKeyboardFocus(takesKeys);
    toggle->setMouseClickGrabsKeyboardFocus(takesKeys);
    toggle->addListener(this);
    addAndMakeVisible(*toggle);
  }
  // Any characters, but a bounded label.
  customNHT.setMultiLine(false);
  customNHT.setInputRestrictions(customLabelLength);
  customNHT.setTooltip(translateKey("TipCustomNHT"));
  customNHT.addListener(this);
  addAndMakeVisible(customNHT);
  customNHTLabel.setText(translateKey("Custom NHTs"), juce::dontSendNotification);
  customNHTLabel.setFont(juce::Font(12.0f));
  addAndMakeVisible(customNHTLabel);
  highlightOverrides.setButtonText(translateKey("LabelHighlightOverrides"));
  highlightOverrides.setTooltip(translateKey("TipHighlightOverrides"));
  highlightOverrides.setWantsKeyboardFocus(false);
  highlightOverrides.setMouseClickGrabsKeyboardFocus(false);
  highlightOverrides.addListener(this);
  addAndMakeVisible(highlightOverrides);
  search.setButtonText(translateKey("LabelSearchAnalysis") + "...");
  search.setTooltip(translateKey("TipSearchAnalysis"));
  search.setWantsKeyboardFocus(false);
  search.setMouseClickGrabsKeyboardFocus(false);
  search.addListener(this);
  addAndMakeVisible(search);
  for (const auto& [key, value] : styles)
    style.addItem(translateKey(key), value + 8);
  style.setTooltip(translateKey("TipAnalysisStyle"));
  style.addListener(this);
  addAndMakeVisible(style);
  styleLabel.setText(translateKey("LabelTheoryLineSymbols"), juce::dontSendNotification);
  styleLabel.setFont(juce::Font(12.0f));
  addAndMakeVisible(styleLabel);
  displayGroup.setText(translateKey("LabelAnalysisDisplay"));
  markupGroup.setText(translateKey("LabelNoteMarkupGroup"));
  settingsGroup.setText(translateKey("Settings"));
  searchingGroup.setText(translateKey("LabelSearching"));
  for (juce::GroupComponent* group : {&displayGroup, &markupGroup, &settingsGroup, &searchingGroup})
    addAndMakeVisible(*group);
}

AnalysisPage::~AnalysisPage()
{
  customNHT.removeListener(this);
}

// Sizes come first and positions second, because the right-hand switches are placed from the right
// edge of their neighbours and each group box is drawn around controls already in place. The rows
// have fixed heights; only the horizontal positions follow the width. At a width of 300, column is
// 250, x is 25, v is 62, b is 42 and n is 78.
void AnalysisPage::resized()
{
  const int w = getWidth();
  // The height has to be set before the fit, as JUCE derives the font size, and from it the text
  // width, from the button's height. The width passed in is only a starting value.
  auto fitted = [](juce::ToggleButton& toggle, int width) {
    toggle.setSize(width, 24);
    toggle.changeWidthToFitText();
  };
  fitted(showSonorityNumbers, 176);
  fitted(showAllEntries, 176);
  style.setSize(176, 24);
  for (juce::ToggleButton* finding : {&showErrors, &showWarnings, &showRemarks, &showComments})
    finding->setSize(112, 24);
  fitted(allowModulation, allowModulation.getWidth());
  fitted(checkLeadingTones, checkLeadingTones.getWidth());
  for (juce::ToggleButton* markup : {&showNHTColour, &showNHTLabels, &showChordMembers})
    markup->setSize(135, 24);
  customNHT.setSize(w * 5 / 6, 24);
  fitted(highlightOverrides, highlightOverrides.getWidth());
  search.setSize(135, 24);

  const int column = w * 5 / 6;
  const int x = (w - column) / 2;
  const int v = (w - 176) / 2;
  style.setTopLeftPosition(v, 68);
  EditPanel::layoutLabelAbove(style, styleLabel, 0, 0);
  showSonorityNumbers.setTopLeftPosition(v, 98);
  showAllEntries.setTopLeftPosition(v, 122);
  EditPanel::layoutGroupAround(displayGroup, styleLabel, showAllEntries, x, column, 8);

  const int b = (w - 216) / 2;
  showErrors.setTopLeftPosition(b, 194);
  // The two columns overlap by 4 pixels: with b at 42 and a width of 112, the second begins at 150
  // and ends at 262.
  showWarnings.setTopLeftPosition(showErrors.getRight() - 4, 194);
  showRemarks.setTopLeftPosition(b, 218);
  showComments.setTopLeftPosition(showRemarks.getRight() - 4, 218);
  allowModulation.setTopLeftPosition(b, 242);
  checkLeadingTones.setTopLeftPosition(b, 266);
  EditPanel::layoutGroupAround(settingsGroup, showErrors, checkLeadingTones, x, column, 8);

  const int n = (w - 143) / 2;
  showNHTColour.setTopLeftPosition(n, 338);
  showNHTLabels.setTopLeftPosition(n, 362);
  showChordMembers.setTopLeftPosition(n, 386);
  customNHT.setTopLeftPosition(x, 422);
  EditPanel::layoutLabelAbove(customNHT, customNHTLabel, 0, 0);
  EditPanel::layoutGroupAround(markupGroup, showNHTColour, customNHT, x, column, 8);

  search.setTopLeftPosition(n, 494);
  highlightOverrides.setTopLeftPosition(n, 518);
  EditPanel::layoutGroupAround(searchingGroup, search, highlightOverrides, x, column, 8);
}

// Brings the controls in line with the flow. Switches and the style menu are set without
// notification, otherwise each refresh would come back through the callbacks as if the user had
// made the change, marking the document changed and laying the flow out again.
void AnalysisPage::refresh(NotationFlow* flow)
{
  Document& document = getDocument();
  if (flow == nullptr || flow->house == nullptr)
  {
    customNHT.setText({}, juce::sendNotification);
    setEnabled(false);
    return;
  }
  // Disabling the page disables every control on it, so a student sees the settings of a flow with
  // an assessment but can't change them.
  setEnabled(!(document.isStudentRole() && flow->hasAssessment()));
  const int type = flow->AnalysisType;
  // The menu entries depend only on the analysis type, so they are gone through again only when it
  // differs from the type they were last set for. For type 3 this leaves ID 13 (style 5) enabled
  // next to the first entry.
  if (type != itemsType)
  {
    itemsType = type;
    // "No Symbols" always stays open.
    for (int i = 1; i < style.getNumItems(); ++i)
    {
      const int id = style.getItemId(i);
      style.setItemEnabled(id, isAnalysisStyleAllowed(type, id - 8));
    }
  }
  if (style.getSelectedId() - 8 != flow->TheoryLineDisplayStyle)
    style.setSelectedId(flow->TheoryLineDisplayStyle + 8, juce::dontSendNotification);
  const modern::House& house = *flow->house;
  showSonorityNumbers.setToggleState(house.showSonorityNumbers, juce::dontSendNotification);
  showAllEntries.setToggleState(house.showAllAnalysisSymbols, juce::dontSendNotification);
  showNHTColour.setToggleState(house.showNHTColor, juce::dontSendNotification);
  showNHTLabels.setToggleState(house.showNHTLabels, juce::dontSendNotification);
  showChordMembers.setToggleState(house.showChordMembers, juce::dontSendNotification);
  if (graph::NoteNode* note = flow->getSelectedNote())
  {
    customNHT.setEnabled(true);
    // The editor is rewritten only if another note is selected or the note's label differs from
    // the one last seen here, and even then only if the editor shows something else.
    const juce::String text = note->getProperty("CustomAnnotation").juceString();
    // Rewriting the same text would move the caret while the user types.
    if ((note != shownNote || text != shownLabel) && customNHT.getText() != text)
      customNHT.setText(text, juce::dontSendNotification);
    shownNote = note;
    shownLabel = text;
  }
  else
  {
    // Forgetting the note makes the next selection count as new, even if it is the same note
    // again, so its label returns to the emptied editor.
    shownNote = nullptr;
    customNHT.setText({}, juce::sendNotification);
    customNHT.setEnabled(false);
  }
  showErrors.setToggleState(house.showErrors, juce::dontSendNotification);
  showWarnings.setToggleState(house.showWarnings, juce::dontSendNotification);
  showComments.setToggleState(house.showComments, juce::dontSendNotification);
  showRemarks.setToggleState(house.showRemarks, juce::dontSendNotification);
  // These two belong to the flow's analysis settings, not to the house like the display switches
  // above.
  allowModulation.setToggleState(flow->analysisSettings.allowModulation, juce::dontSendNotification);
  checkLeadingTones.setToggleState(flow->analysisSettings.checkUnresolvedLeadingTones, juce::dontSendNotification);
  // Stays disabled while a search panel is open, so that the button can't ask for a second one.
  search.setEnabled(!document.isPanelOpen(searchPanelType));
}

// Stores the switch's new state, then finishes according to two flags. With stored set, the
// document is marked as changed; with display set, the flow is only laid out again, otherwise it
// is analysed anew. Allowing modulation is stored and analysed, showing all entries is laid out
// but not stored, and showing errors is stored and laid out.
void AnalysisPage::buttonClicked(juce::Button* button)
{
  // Held until the method returns, so that the change and the layout or analysis that follows it
  // happen under one lock.
  const juce::ScopedLock hold(getGlobals().lock);
  Document& document = getDocument();
  NotationFlow* flow = activeFlow(document);
  if (flow == nullptr || flow->house == nullptr)
    return;
  if (button == &search)
  {
    // A student gets no search panel. None is made for a refusal: a
    // discarded panel would still clear the score's highlights as it goes.
    if (document.isPanelAllowed(searchPanelType))
      document.openPanel(searchPanelType, new SearchControls(document, getGlobals()));
    return;
  }
  modern::House& house = *flow->house;
  // JUCE flips a toggle button before it reports the click, so this is already the new state.
  const bool on = button->getToggleState();
  bool display = true;
  bool stored = true;
  if (button == &showSonorityNumbers)
    house.showSonorityNumbers = on;
  else if (button == &showAllEntries)
  {
    // Not kept with the score: a view of the moment.
    house.showAllAnalysisSymbols = on;
    stored = false;
  }
  else if (button == &showErrors || button == &showWarnings || button == &showRemarks || button == &showComments)
  {
    (button == &showErrors     ? house.showErrors
     : button == &showWarnings ? house.showWarnings
     : button == &showRemarks  ? house.showRemarks
                               : house.showComments) = on;
    // The markup tokens are renewed from the switch just set, before the layout at the end of the
    // method.
    flow->refreshMarkupTokens();
  }
  else if (button == &showNHTColour || button == &showNHTLabels || button == &showChordMembers)
  {
    (button == &showNHTColour ? house.showNHTColor : button == &showNHTLabels ? house.showNHTLabels
                                                                              : house.showChordMembers) = on;
    flow->annotate(false);
  }
  else if (button == &allowModulation)
    flow->analysisSettings.allowModulation = on, display = false;
  else if (button == &checkLeadingTones)
    flow->analysisSettings.checkUnresolvedLeadingTones = on, display = false;
  else if (button == &highlightOverrides)
  {
    stored = false;
    // Switching off ends here: clearing the highlights takes the place of the layout below, and
    // the document isn't marked as changed.
    if (!on)
    {
      flow->clearHighlights();
      return;
    }
    // Without a graph the list stays empty and only the layout runs. Otherwise the first tokens of
    // the instants are marked through a text property, "True", not a bool.
    juce::Array<graph::AnalysisToken*> tokens;
    if (flow->graph != nullptr)
      graph::collectFirstTokensOfInstants(flow->graph->getTop(), tokens);
    for (graph::AnalysisToken* token : tokens)
      token->propertyRef("Highlighted") = prim::String("True");
  }
  else
    return;
  if (stored)
    document.setChanged();
  if (display)
    flow->reflow(true);
  else
    flow->analyzeAndReflow();
}

void AnalysisPage::comboBoxChanged(juce::ComboBox* box)
{
  if (box != &style)
    return;
  const juce::ScopedLock hold(getGlobals().lock);
  Document& document = getDocument();
  NotationFlow* flow = activeFlow(document);
  const int id = style.getSelectedId();
  // ID 0 means that nothing is selected, and IDs 1 to 7 would give a negative style. ID 15, for
  // example, stores style 7, the harmonic function. Entries not allowed for the analysis type are
  // disabled in the menu, so the type isn't tested again here.
  if (flow == nullptr || id == 0 || id - 8 < 0)
    return;
  flow->setTheoryLineDisplayStyle(prim::int16(id - 8), false);
  document.setChanged();
  flow->reflow(false);
}

void AnalysisPage::textEditorTextChanged(juce::TextEditor& editor)
{
  if (&editor != &customNHT)
    return;
  Document& document = getDocument();
  NotationFlow* flow = activeFlow(document);
  graph::NoteNode* note = flow != nullptr ? flow->getSelectedNote() : nullptr;
  if (note == nullptr)
    return;
  // The editor's limit applies to typed and pasted input, not to text set by code, so a longer
  // stored label can be on show. It is cut to the limit here, once the user edits it.
  const juce::String text = customNHT.getText().substring(0, customLabelLength);
  // An unchanged label ends the call, so the document isn't marked as changed and the note isn't
  // annotated again for nothing.
  if (note->getProperty("CustomAnnotation").juceString() == text)
    return;
  note->propertyRef("CustomAnnotation") = prim::String(text);
  // Records the label as seen, so that the next refresh doesn't take the user's own typing for a
  // change from elsewhere and set the text again.
  if (note == shownNote)
    shownLabel = text;
  document.setChanged();
  // Only the edited note is annotated, as this runs at each change of the text.
  flow->annotateNote(note, true);
}
