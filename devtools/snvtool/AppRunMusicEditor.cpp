/*
 * Runs the script commands that operate the music editor, its search panel and the selected score,
 * and prints their state as text lines. Each command is matched by its first word and its word
 * count; those that need only the document or the search panel are answered first, and the rest
 * require a music editor to be found. Controls are looked up by script name, changed through the
 * same JUCE notifications a user's action sends, and the resulting messages are then delivered so
 * that the next command sees the effect. Problems are printed with the script line number and do
 * not stop the run here.
 */
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/AppRunMusicEditor.h"

#include "app/Framework.h"
#include "app/Window.h"
#include "assessment/NotationFlow.h"
#include "devtools/snvtool/ColourPick.h"
#include "devtools/snvtool/EngraveScore.h"
#include "document/Document.h"
#include "editors/AnalysisPage.h"
#include "editors/AssessmentConvertPage.h"
#include "editors/AssessmentEditor.h"
#include "editors/GradingPage.h"
#include "editors/MusicEditor.h"
#include "editors/NotationPage.h"
#include "editors/RomanConfigPage.h"
#include "editors/SearchControls.h"
#include "engraving/House.h"
#include "graph/AnalysisToken.h"
#include "graph/MusicNode.h"
#include "primitives/String.h"
#include "services/Globals.h"

#include <cmath>
#include <cstdlib>

// Number that error() puts in front of its text. The code here only reads it, so whoever runs the
// script has to keep it current for messages to point at the right line.
int snvtool::scriptLine = 0;

namespace
{
using snvtool::deliver;

void say(const juce::String& line)
{
  prim::console << line << "\n";
}

// Prints the problem and returns normally; callers must branch away themselves, as nothing is
// thrown.
void error(const juce::String& text)
{
  say("Error: line " + juce::String(snvtool::scriptLine) + ": " + text);
}

juce::String quoted(const juce::String& text)
{
  return "\"" + text + "\"";
}

juce::String number(double value)
{
  return juce::String(snvtool::shortestNumber(value));
}

// Accepts a whole number of at most nine digits, which keeps the largest, 999999999, within a
// 32-bit int. "-12" passes because the sign is trimmed before the digit check, while "1.5" and ""
// fail. On failure value keeps what it held before, which callers rely on when they preset it to
// 0.
bool whole(const juce::String& word, int& value)
{
  const juce::String digits = word.trimCharactersAtStart("-");
  if (digits.isEmpty() || digits.length() > 9 || !digits.containsOnly("0123456789"))
    return false;
  value = word.getIntValue();
  return true;
}

juce::String bounds(const juce::Rectangle<int>& r)
{
  return juce::String(r.getX()) + " " + juce::String(r.getY()) + " " + juce::String(r.getWidth()) + " " +
         juce::String(r.getHeight());
}

// Gives null when the document has no window, when the window is not the application's own Window
// class, or when the edit panel has no MusicEditor under that kind. Callers have to test the
// result.
MusicEditor* findMusicEditor(Document& document)
{
  auto* window = dynamic_cast<Window*>(document.getWindow());
  Framework* frame = window != nullptr ? window->getFramework() : nullptr;
  return frame != nullptr ? dynamic_cast<MusicEditor*>(frame->getEditPanel().getEditor(MusicEditor::kind)) : nullptr;
}

juce::String tabNames(juce::TabbedComponent& tabs)
{
  return tabs.getTabNames().joinIntoString(",");
}

juce::String flags(const juce::Component& c)
{
  return " enabled " + juce::String(int(c.isEnabled())) + " visible " + juce::String(int(c.isVisible()));
}

// Every control below the component, depth first, one line each.
void printControls(juce::Component& parent, const juce::String& indent)
{
  // A child takes the first branch that matches its type. Only a RandomTranspositionConfig is
  // entered, with two more spaces of indent; a palette gets a single line, and a component of an
  // unlisted type prints nothing and is not searched further.
  for (juce::Component* child : parent.getChildren())
  {
    if (auto* group = dynamic_cast<juce::GroupComponent*>(child))
      say(indent + "group " + quoted(group->getText()) + " " + bounds(group->getBounds()) + flags(*group));
    else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(child))
      say(indent + "toggle " + quoted(toggle->getButtonText()) + " " + bounds(toggle->getBounds()) + flags(*toggle) +
          " on " + juce::String(int(toggle->getToggleState())));
    else if (auto* button = dynamic_cast<juce::TextButton*>(child))
      say(indent + "button " + quoted(button->getButtonText()) + " " + bounds(button->getBounds()) + flags(*button));
    else if (auto* slider = dynamic_cast<juce::Slider*>(child))
      say(indent + "slider " + bounds(slider->getBounds()) + flags(*slider) + " value " + number(slider->getValue()) +
          " range " + number(slider->getMinimum()) + " " + number(slider->getMaximum()) + " step " +
          number(slider->getInterval()) + " text " +
          juce::String::toHexString(int(slider->findColour(juce::Slider::textBoxTextColourId).getARGB())).toUpperCase());
    else if (auto* label = dynamic_cast<juce::Label*>(child))
      say(indent + "label " + quoted(label->getText()) + " " + bounds(label->getBounds()) + flags(*label));
    else if (auto* text = dynamic_cast<juce::TextEditor*>(child))
      say(indent + "text " + quoted(text->getText()) + " " + bounds(text->getBounds()) + flags(*text));
    else if (auto* box = dynamic_cast<juce::ComboBox*>(child))
    {
      // The colour and range details given for sliders have no counterpart here; instead the
      // selected id and text are followed by one line for each menu entry.
      say(indent + "combo items " + juce::String(box->getNumItems()) + " selected " +
          juce::String(box->getSelectedId()) + " " + quoted(box->getText()) + flags(*box));
      // The iterator stays on the top level of the menu. It also yields separators and headings,
      // which have id 0 and are left out of the item count printed above.
      juce::PopupMenu::MenuItemIterator items(*box->getRootMenu());
      while (items.next())
        say(indent + "  item " + juce::String(items.getItem().itemID) + " " + quoted(items.getItem().text) +
            " enabled " + juce::String(int(items.getItem().isEnabled)));
    }
    else if (auto* palette = dynamic_cast<NoteAlterationsPalette*>(child))
      say(indent + "palette " + bounds(palette->getBounds()) + flags(*palette));
    else if (auto* panel = dynamic_cast<RandomTranspositionConfig*>(child))
    {
      say(indent + "panel random " + bounds(panel->getBounds()) + flags(*panel));
      printControls(*panel, indent + "  ");
    }
  }
}

// triggerClick is asynchronous: the button's handlers run only once its message is processed, so
// without the delivery the next command would still see the old state.
void click(Globals& globals, juce::Button& button)
{
  button.triggerClick();
  deliver(globals);
}

// Maps a script name to a button of this particular editor, or null for an unknown name. Push
// buttons and toggles share the one table, so the caller cannot tell from the result which kind it
// got.
juce::Button* findButton(MusicEditor& editor, const juce::String& name)
{
  AssessmentEditor& assessment = *editor.getAssessmentEditor();
  NotationPage& n = *editor.getNotationPage();
  AnalysisPage& a = *editor.getAnalysisPage();
  AssessmentConvertPage& c = assessment.getConvertPage();
  RomanConfigPage& o = assessment.getOptionsPage();
  GradingPage& g = assessment.getGradingPage();
  // Holds addresses inside the given editor's pages, so it is rebuilt on every call and must not
  // be made static: a second editor would otherwise be driven through the first one's buttons.
  const std::pair<const char*, juce::Button*> table[] = {
      {"save", &c.save},
      {"convert", &c.convert},
      {"show-answer", &o.showAnswer},
      {"clear-answer", &o.clearAnswer},
      {"hide-entry", &o.hideEntry},
      {"unhide-entry", &o.unhideEntry},
      {"convert-note", &o.convertNote},
      {"convert-chord", &o.convertChord},
      {"convert-voice", &o.convertVoice},
      {"convert-all", &o.convertAll},
      {"lock-note", &o.lockNote},
      {"lock-voice", &o.lockVoice},
      {"unlock-voice", &o.unlockVoice},
      {"deductions", &g.deductions},
      {"playback", &o.playback},
      {"friendly-key", &o.friendlyKey},
      {"random-apply", &o.getRandomTransposition().apply},
      {"additive", &g.additive},
      {"subtractive", &g.subtractive},
      {"time-sigs", &n.showTimeSignatures},
      {"clefs", &n.showClefs},
      {"lock-systems", &n.lockSystems},
      {"flat", &n.palette.getButton(0)},
      {"natural", &n.palette.getButton(1)},
      {"sharp", &n.palette.getButton(2)},
      {"flat2", &n.palette.getButton(3)},
      {"sharp2", &n.palette.getButton(4)},
      {"rest", &n.palette.getButton(5)},
      {"sonority-numbers", &a.showSonorityNumbers},
      {"all-entries", &a.showAllEntries},
      {"errors", &a.showErrors},
      {"warnings", &a.showWarnings},
      {"remarks", &a.showRemarks},
      {"comments", &a.showComments},
      {"nht-colour", &a.showNHTColour},
      {"nht-labels", &a.showNHTLabels},
      {"chord-members", &a.showChordMembers},
      {"modulation", &a.allowModulation},
      {"leading-tones", &a.checkLeadingTones},
      {"highlight-overrides", &a.highlightOverrides},
      {"search", &a.search},
  };
  // The comparison is exact and case-sensitive, and the first match wins, so names in the table
  // have to stay unique.
  for (const auto& entry : table)
    if (name == entry.first)
      return entry.second;
  return nullptr;
}

// Looks through the notation page's slider array first, then the three named sliders of the
// assessment pages. Null means the name is unknown.
juce::Slider* findSlider(MusicEditor& editor, const juce::String& name)
{
  AssessmentEditor& assessment = *editor.getAssessmentEditor();
  // The position of a name is the index of its slider: "spread" is at 3 and so yields sliders[3].
  // The order has to follow the page's slider indexes, and there must be at least SliderCount
  // names, because the loop below reads that many.
  const char* const notation[] = {"staff-size",      "staff-distance", "system-distance", "spread",
                                  "theory-distance", "top-padding",    "numbers"};
  for (int i = 0; i < NotationPage::SliderCount; ++i)
    if (name == notation[i])
      return &editor.getNotationPage()->sliders[i];
  if (name == "points")
    return &assessment.getGradingPage().points;
  if (name == "semitones")
    return &assessment.getOptionsPage().getRandomTransposition().semitones;
  if (name == "accidentals")
    return &assessment.getOptionsPage().getRandomTransposition().accidentals;
  return nullptr;
}

// Prints the flow's assessment settings on one line and its house settings on a second.
void printFlow(NotationFlow& flow)
{
  juce::String line = "flow type " + juce::String(flow.assessmentType) + " PlaybackEnabled=" +
                      juce::String(int(flow.PlaybackEnabled)) + " RandomWidth=" + juce::String(flow.RandomWidth) +
                      " RandomAccidentals=" + juce::String(flow.RandomAccidentals) +
                      " GradingPoints=" + number(flow.GradingPoints) + " slots";
  // Values are appended in slot order, so the position after the word "slots" is the slot number
  // that pane-set takes.
  for (int slot = 0; slot < PointDistribution::Slots; ++slot)
    line << " " << number(flow.pointDistribution.getPointsAndErrors(slot));
  say(line);
  // A flow without a house gets no second line. The style and allowModulation values at its end
  // belong to the flow itself, but they are dropped along with it.
  if (const modern::House* house = flow.house.get())
    say("house SpaceHeight=" + number(house->SpaceHeight) + " StaffDistance=" + number(house->StaffDistance) +
        " systemDistance=" + number(house->systemDistance) + " instantSpacing=" + number(house->instantSpacing) +
        " analysisDistance=" + number(house->analysisDistance) + " systemTopPadding=" +
        number(house->systemTopPadding) + " sonorityNumberTextSize=" + number(house->sonorityNumberTextSize) +
        " markupTextSize=" + number(house->markupTextSize) + " engraveTimeSig=" +
        juce::String(int(house->engraveTimeSig)) + " engraveClef=" + juce::String(int(house->engraveClef)) +
        " lockSystems=" + juce::String(int(house->lockSystems)) + " showErrors=" +
        juce::String(int(house->showErrors)) + " style=" + juce::String(flow.TheoryLineDisplayStyle) +
        " allowModulation=" + juce::String(int(flow.analysisSettings.allowModulation)));
}
} // namespace

// Returns true once a command has been dealt with, even if that meant printing an error. False
// means it was not handled here: an unknown word, no music editor for a command that needs one, a
// plain "controls" while another editor is showing, or a word count that no later branch accepts.
bool snvtool::runMusicEditorCommand(Globals& globals, Document& document, const juce::StringArray& words)
{
  static const juce::StringArray commands{"tab",  "choose-type", "press",     "toggle",    "set-slider", "pane",
                                          "pane-set", "pane-close", "status", "flow-info", "controls",
                                          "select-note", "select-token", "analysis-type", "music-refresh",
                                          "file-path", "transport", "transport-state", "transport-wait-off",
                                          "transport-snapshot",
                                          "choose-style", "custom-nht", "note-info", "highlights", "search-type",
                                          "search-text", "search-error", "add-clause", "remove-clause",
                                          "search-state"};
  const juce::String& command = words[0];
  // A new command needs an entry in this list as well as a branch below; without the entry it is
  // turned away here.
  if (!commands.contains(command))
    return false;
  if (command == "status" && words.size() == 1)
  {
    say("status path " + quoted(document.getFileName()) + " changed " + juce::String(int(document.hasUnsavedChanges())) +
        " assignment " + juce::String(document.getAssignmentType()));
    return true;
  }
  if (command == "file-path" && words.size() >= 2)
  {
    // The words are joined again so that a path containing single spaces survives the split into
    // words, and surrounding quotes are removed.
    document.setFilePath(words.joinIntoString(" ", 1).unquoted());
    return true;
  }
  if (command == "flow-info" && words.size() == 1)
  {
    // The cast makes an active flow of another class count the same as no selection.
    if (auto* flow = dynamic_cast<NotationFlow*>(document.getActiveNotationFlow()))
      printFlow(*flow);
    else
      error("no score selected");
    return true;
  }
  // These three share their checks: a score has to be active and the argument has to be a whole
  // number of zero or more before anything is changed.
  if ((command == "select-note" || command == "select-token" || command == "analysis-type") && words.size() == 2)
  {
    auto* flow = dynamic_cast<NotationFlow*>(document.getActiveNotationFlow());
    int i = 0;
    if (flow == nullptr)
      error("no score selected");
    else if (!whole(words[1], i) || i < 0)
      error("not a number: " + words[1]);
    else if (command == "analysis-type")
      flow->AnalysisType = prim::int16(i);
    else
    {
      // Notes are numbered straight through all tokens in collection order. If the first token has
      // 3 notes and the second has 2, note 3 is the first note of the second token.
      prim::Array<graph::AnalysisToken*> tokens;
      juce::Array<graph::NoteNode*> notes;
      // With no graph both lists stay empty, so any index ends in the "no such" message.
      if (flow->graph != nullptr && flow->graph->getTop() != nullptr)
      {
        graph::MusicNode::collectAnalysisTokens(flow->graph->getTop(), tokens);
        for (graph::AnalysisToken* token : tokens)
          for (graph::NoteNode* note : token->noteNodes)
            notes.add(note);
      }
      graph::MusicNode* node = nullptr;
      if (command == "select-note" && i < notes.size())
        node = notes[i];
      else if (command == "select-token" && i < int(tokens.n()))
        node = tokens[i];
      // The text after the hyphen names the kind in the message, so "select-note 9" can report "no
      // such note 9".
      if (node == nullptr)
        error("no such " + command.fromFirstOccurrenceOf("-", false, false) + " " + words[1]);
      else
        flow->setSelectedNode(node);
    }
    return true;
  }
  if (command == "note-info" && words.size() == 1)
  {
    // No score and no selected note give the same "note none" line, which is an answer and not an
    // error.
    auto* flow = dynamic_cast<NotationFlow*>(document.getActiveNotationFlow());
    graph::NoteNode* note = flow != nullptr ? flow->getSelectedNote() : nullptr;
    if (note == nullptr)
      say("note none");
    else
    {
      // Stays 0 for a note that belongs to no chord token.
      prim::int64 chord = 0;
      if (graph::ChordToken* token = note->getChordToken())
        chord = token->countNotes();
      say("note position " + juce::String(note->raw.getStaffPosition()) + " accidental " +
          juce::String(note->raw.getStaffAccidental()) + " rest " + juce::String(int(note->raw.isRest())) +
          " locked " + juce::String(int(note->locked)) + " chord " + juce::String(chord) + " annotation " +
          quoted(note->getProperty("CustomAnnotation").juceString()));
    }
    return true;
  }
  if (command == "highlights" && words.size() == 1)
  {
    auto* flow = dynamic_cast<NotationFlow*>(document.getActiveNotationFlow());
    prim::Array<graph::AnalysisToken*> tokens;
    if (flow != nullptr && flow->graph != nullptr)
      graph::MusicNode::collectAnalysisTokens(flow->graph->getTop(), tokens);
    juce::String line = "highlights";
    // The printed positions use the same collection order as select-token, so a number from this
    // line can be passed to that command. Tokens 0 and 3 highlighted give "highlights 0 3", and
    // none gives the bare word.
    for (prim::count i = 0; i < tokens.n(); ++i)
      if (tokens[i]->getProperty("Highlighted").juceString() == "True")
        line << " " << juce::String(i);
    say(line);
    return true;
  }
  if (command.startsWith("search-") || command == "add-clause" || command == "remove-clause")
  {
    // The panel is looked up by its type in the document, so these commands work without a music
    // editor but need the search panel to be open.
    auto* search = dynamic_cast<SearchControls*>(document.getPanelContent(AnalysisPage::searchPanelType));
    SearchClauseComponent* clause = nullptr;
    // Holds two values in turn: first the clause number, then the item id. In "search-type 1 4"
    // clause 1 is resolved while n is 1, after which n becomes 4, so the clause has to be fetched
    // before the third word is read.
    int n = 0;
    if (search == nullptr)
      error("no search panel open");
    else if (command == "search-state" && words.size() == 1)
    {
      say("search clauses " + juce::String(search->getNumClauses()) + " size " +
          juce::String(search->getWidth()) + "x" + juce::String(search->getHeight()));
      // The index printed here is the clause number the other search commands expect.
      for (int i = 0; i < search->getNumClauses(); ++i)
      {
        SearchClauseComponent& c = *search->getClause(i);
        say("clause " + juce::String(i) + " label " + quoted(c.label.getText()) + " type " +
            juce::String(c.getSearchType()) + " text " + quoted(c.text.getText()) + " shown " +
            juce::String(int(c.text.isVisible())) + " colour " +
            c.text.findColour(juce::TextEditor::backgroundColourId).toDisplayString(true) + " error " +
            quoted(c.errorBox.getText()) + " shown " + juce::String(int(c.errorBox.isVisible())) + " empty " +
            juce::String(int(c.getEntry().isEmpty())));
      }
    }
    else if (words.size() < 2 || !whole(words[1], n) || (clause = search->getClause(n)) == nullptr)
      error("no such clause " + words[1]);
    else if (command == "search-type" && words.size() == 3 && whole(words[2], n))
      clause->typeBox.setSelectedId(n, juce::sendNotificationSync);
    else if (command == "search-text" && words.size() >= 2)
      clause->text.setText(words.joinIntoString(" ", 2).unquoted(), true);
    else if (command == "search-error" && words.size() == 3 && whole(words[2], n))
      clause->errorBox.setSelectedId(n, juce::sendNotificationSync);
    else if (command == "add-clause" && words.size() == 2)
      clause->add.triggerClick();
    else if (command == "remove-clause" && words.size() == 2)
      clause->remove.triggerClick();
    else
      error("bad arguments: " + words.joinIntoString(" "));
    // Reached by every search branch, errors included. Adding and removing clauses depend on it,
    // because their clicks are only posted until messages are delivered.
    deliver(globals);
    return true;
  }
  // Everything below works on the editor's own pages. Without an editor the command is declined
  // and not reported as an error.
  MusicEditor* editor = findMusicEditor(document);
  if (editor == nullptr)
    return false;
  // A plain "controls" is answered only while the music editor is the panel's current one;
  // "controls music" asks for it by name and works even when another editor is in front.
  const bool shown = editor->getPanel().getCurrentEditor() == editor;
  const bool named = words.size() == 2 && words[1] == "music";
  if (command == "controls" && !shown && !named)
    return false;
  AssessmentEditor& assessment = *editor->getAssessmentEditor();
  int n = 0;
  double value = 0;
  if (command == "music-refresh" && words.size() == 1)
  {
    // Calls the refresh directly, so a script need not wait for the timer to fire.
    editor->timerCallback();
    deliver(globals);
  }
  else if (command == "controls" && (words.size() == 1 || named))
  {
    say("editor " + juce::String(editor->getKind()) + " " + quoted(editor->getName()) + flags(*editor));
    say("tabs music " + tabNames(*editor->tabs) + " current " + juce::String(editor->tabs->getCurrentTabIndex()));
    say("tabs assessment " + tabNames(*assessment.tabs) + " current " +
        juce::String(assessment.tabs->getCurrentTabIndex()) + flags(assessment));
    // The assessment tab holds a second set of tabs, so when it is in front the page to list is
    // the inner one.
    juce::Component* page = editor->tabs->getCurrentContentComponent();
    if (page == &assessment)
      page = assessment.tabs->getCurrentContentComponent();
    if (page != nullptr)
    {
      // Pages are recognised by address and not by title, so the printed name does not depend on
      // the tab captions.
      say("page " + quoted(page == editor->getNotationPage()         ? "Notation"
                           : page == editor->getAnalysisPage()       ? "Analysis"
                           : page == &assessment.getConvertPage()   ? "Convert"
                           : page == &assessment.getOptionsPage() ? "Configure"
                           : page == &assessment.getGradingPage() ? "Grading"
                                                                  : "other") +
          " " + bounds(page->getBounds()) + flags(*page));
      printControls(*page, "  ");
    }
    // The pane is listed whenever it is open, whichever page is in front.
    if (DistributionPane* pane = assessment.getGradingPage().getPane())
    {
      say("pane " + bounds(pane->getBounds()) + flags(*pane));
      printControls(*pane, "  ");
    }
  }
  else if (command == "transport" && words.size() == 2)
  {
    // Only the four listed words pick a button; any other leaves the pointer null and is reported.
    MidiTransport& transport = editor->getNotationPage()->transport;
    juce::Button* button = words[1] == "play"     ? &transport.playPause
                           : words[1] == "rewind" ? &transport.rewindButton
                           : words[1] == "to-end" ? &transport.toEnd
                           : words[1] == "level"  ? &transport.levelButton
                                                  : nullptr;
    if (button == nullptr)
      error("no such transport button " + words[1]);
    else
    {
      // As a click arrives: a disabled button takes none.
      if (button->isEnabled())
        button->triggerClick();
      deliver(globals);
    }
  }
  else if (command == "transport" && words.size() == 3 && (words[1] == "level" || words[1] == "tempo"))
  {
    // "level" with a value moves the slider, while "level" alone, two words in all, presses the
    // level button in the branch above. The change is notified asynchronously, so listeners hear
    // of it during the delivery.
    MidiTransport& transport = editor->getNotationPage()->transport;
    if (!snvtool::realArgument(words[2], value))
      error("not a number: " + words[2]);
    else
    {
      (words[1] == "level" ? transport.levelSlider : transport.tempoSlider)
          .setValue(value, juce::sendNotificationAsync);
      deliver(globals);
    }
  }
  else if (command == "transport-wait-off" && words.size() == 2)
  {
    // Refreshes as the editor's timer does until the toggle is off or the
    // time is up: the end of a score is awaited, not guessed.
    MidiTransport& transport = editor->getNotationPage()->transport;
    if (!whole(words[1], n) || n < 0)
      error("not a number: " + words[1]);
    // After a rejected argument n is 0 or negative; clamping it to 0 makes the deadline the
    // current moment, so no waiting follows the error.
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + juce::uint32(juce::jmax(0, n));
    while (transport.playPause.getToggleState() && juce::Time::getMillisecondCounter() < deadline)
    {
      {
        // The global lock is held on entry and has to be let go while messages run, or other
        // threads needing it would stay blocked for the whole wait. The inner braces end the
        // release before timerCallback, which therefore runs with the lock held again.
        const juce::ScopedUnlock release(globals.lock);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
      }
      editor->timerCallback();
    }
    // Running out of time prints nothing, so a script learns whether playback ended from
    // transport-state.
    deliver(globals);
  }
  else if (command == "transport-snapshot" && words.size() == 2)
  {
    // The strip as the page paints it, into a PNG file.
    MidiTransport& transport = editor->getNotationPage()->transport;
    // A relative name is resolved against the working directory; an absolute path is taken as it
    // is.
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(words[1].unquoted());
    const juce::Image image = transport.createComponentSnapshot(transport.getLocalBounds(), true, 1.0f);
    // The PNG is encoded in memory first, so the target file is not touched until the whole image
    // is ready.
    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat().writeImageToStream(image, bytes);
    if (!file.replaceWithData(bytes.getData(), bytes.getDataSize()))
      error("cannot write " + file.getFullPathName());
  }
  else if (command == "transport-state" && words.size() == 1)
  {
    MidiTransport& transport = editor->getNotationPage()->transport;
    // The tempo is printed as the text its slider shows, in quotes, whereas the level is the plain
    // number.
    say("transport enabled " + juce::String(int(transport.isEnabled())) + " play " +
        juce::String(int(transport.playPause.getToggleState())) + " level-button " +
        juce::String(int(transport.levelButton.getToggleState())) + " level " +
        number(transport.levelSlider.getValue()) + " tempo " + transport.tempoSlider.getTextFromValue(
                                                                    transport.tempoSlider.getValue()).quoted());
  }
  else if (command == "tab" && words.size() == 2)
  {
    // The prefix chooses the inner tabs: "assessment/2" means index 2 there, while "2" means index
    // 2 of the editor's own tabs. Both are checked against the count of the set chosen.
    const bool inner = words[1].startsWith("assessment/");
    juce::TabbedComponent& tabs = inner ? *assessment.tabs : *editor->tabs;
    const juce::String index = inner ? words[1].fromFirstOccurrenceOf("/", false, false) : words[1];
    if (!whole(index, n) || n < 0 || n >= tabs.getNumTabs())
      error("no such tab " + words[1]);
    else
    {
      tabs.setCurrentTabIndex(n, true);
      deliver(globals);
    }
  }
  else if (command == "choose-type" && words.size() == 2)
  {
    juce::ComboBox& types = assessment.getConvertPage().types;
    // An id the box does not contain is refused first, since setSelectedId would otherwise clear
    // the selection.
    if (!whole(words[1], n) || types.indexOfItemId(n) < 0)
      error("no such item " + words[1]);
    else
    {
      types.setSelectedId(n, juce::sendNotificationSync);
      deliver(globals);
    }
  }
  else if ((command == "press" || command == "toggle") && words.size() == 2)
  {
    // "press" and "toggle" do the same thing and differ only in the wording of the error. The
    // button has to be showing as well as enabled, so its page must be brought to the front with
    // "tab" first; a hidden one is also reported as disabled.
    juce::Button* button = findButton(*editor, words[1]);
    if (button == nullptr)
      error("no such " + juce::String(command == "press" ? "button " : "toggle ") + words[1]);
    else if (!button->isEnabled() || !button->isShowing())
      error(words[1] + " is disabled");
    else
      click(globals, *button);
  }
  else if (command == "set-slider" && words.size() == 3)
  {
    // A value that is not a number gives the same message as an unknown slider name.
    juce::Slider* slider = findSlider(*editor, words[1]);
    if (slider == nullptr || !snvtool::realArgument(words[2], value))
      error("no such slider " + words[1]);
    else if (!slider->isEnabled() || !slider->isShowing())
      error(words[1] + " is disabled");
    else
    {
      // JUCE limits the value to the slider's range and snaps it to its step, so the result may
      // differ from the number asked for.
      slider->setValue(value, juce::sendNotificationSync);
      deliver(globals);
    }
  }
  else if (command == "choose-style" && words.size() == 2)
  {
    // Takes item ids, as printed in the item lines of "controls", and not positions in the list.
    juce::ComboBox& style = editor->getAnalysisPage()->style;
    if (!whole(words[1], n) || style.indexOfItemId(n) < 0)
      error("no such item " + words[1]);
    else
    {
      style.setSelectedId(n, juce::sendNotificationSync);
      deliver(globals);
    }
  }
  else if (command == "custom-nht" && words.size() >= 1)
  {
    // With no further words the joined text is empty, so the command alone clears the field. The
    // second argument makes the text editor tell its listeners.
    editor->getAnalysisPage()->customNHT.setText(words.joinIntoString(" ", 1).unquoted(), true);
    deliver(globals);
  }
  else if (command == "pane" && words.size() == 1)
  {
    auto* flow = dynamic_cast<NotationFlow*>(document.getActiveNotationFlow());
    if (flow == nullptr)
      error("no score selected");
    else
    {
      // This lock is re-entrant, so taking it again on a thread that already holds it does not
      // block.
      const juce::ScopedLock hold(globals.lock);
      assessment.getGradingPage().openPane(*flow);
      deliver(globals);
    }
  }
  else if (command == "pane-set" && words.size() == 3)
  {
    DistributionPane* pane = assessment.getGradingPage().getPane();
    // Left null when the pane is closed, the slot is not a number or the slot has no slider. The
    // pane is tested first below so that a closed pane gets its own message.
    juce::Slider* slider = pane != nullptr && whole(words[1], n) ? pane->getSliderForSlot(n) : nullptr;
    if (pane == nullptr)
      error("no deduction pane open");
    else if (slider == nullptr || !snvtool::realArgument(words[2], value))
      error("no slider for slot " + words[1]);
    else
    {
      slider->setValue(value, juce::sendNotificationSync);
      deliver(globals);
    }
  }
  else if (command == "pane-close" && words.size() == 1)
  {
    // The messages are delivered afterwards so that the closing has taken effect before the next
    // command.
    assessment.getGradingPage().closePane();
    deliver(globals, 100);
  }
  else
    return false;
  // Reached by each branch above that matched, including those that printed an error.
  return true;
}
