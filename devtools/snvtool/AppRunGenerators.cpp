/*
 * Carries out the script commands that start with gen-, which wait for, print or operate the
 * generator pages in the current document's window. runGeneratorCommand first handles the commands
 * that need no dialog, then finds the dialog and its current page once, and hands that page to a
 * printing helper or changes one of its controls. Controls are found by type and name in a flat
 * list of the page's descendants, and toggles are changed by clicks so that the page's own
 * handlers run. The one thing kept here between commands is the modal watcher.
 */
#include "devtools/snvtool/AppRunGenerators.h"

#include "app/Framework.h"
#include "app/Window.h"
#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/TextBox.h"
#include "generators/Random.h"
#include "generatorpanels/GeneratorDialog.h"
#include "generatorpanels/GeneratorPanels.h"
#include "generatorpanels/ChordSymbolGeneratorEditor.h"
#include "generatorpanels/IntervalGeneratorEditor.h"
#include "generatorpanels/PGGEditor.h"
#include "generatorpanels/PitchGeneratorEditor.h"
#include "generatorpanels/RomanGeneratorEditor.h"
#include "generatorpanels/ScaleGeneratorEditor.h"
#include "primitives/String.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "tests/support/ComponentTesting.h"
#include "tonal/KeyCode.h"
#include "tonal/TextStyle.h"

namespace
{
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

juce::String quoted(const juce::String& text)
{
  return "\"" + text + "\"";
}

juce::String rect(const juce::Rectangle<int>& r)
{
  return juce::String(r.getX()) + " " + juce::String(r.getY()) + " " + juce::String(r.getWidth()) + " " +
         juce::String(r.getHeight());
}

bool isNumber(const juce::String& word)
{
  // Nine characters at most, so the value fits a 32-bit int: the largest, 999999999, is below
  // 2147483647. A minus sign counts towards the nine.
  return word.isNotEmpty() && word.length() <= 9 && word.trimCharactersAtStart("-").containsOnly("0123456789");
}

bool onOff(const juce::String& word, bool& on)
{
  // Written even when the word is neither, in which case it is false; callers must look at the
  // result before they use it.
  on = word == "on";
  return word == "on" || word == "off";
}

// A comma-separated list of numbers, or "none"; false for anything else.
bool numberList(const juce::String& word, juce::Array<int>& numbers)
{
  // The array stays empty here, which callers take as a request to switch everything off.
  if (word == "none")
    return true;
  juce::StringArray parts;
  parts.addTokens(word, ",", "");
  for (const juce::String& part : parts)
  {
    // An empty part fails too, so `8,,9` is refused. Numbers before the bad part have already been
    // added by then.
    if (!isNumber(part))
      return false;
    numbers.add(part.getIntValue());
  }
  // An empty word yields no parts and is refused here, so an empty array with a true result can
  // only mean none.
  return !numbers.isEmpty();
}

// Clicks the button as the pointer does (a disabled one ignores it) and lets
// what the click posted run.
void click(juce::Button& button)
{
  button.triggerClick();
  // triggerClick only queues the click, so without this a toggle state read next would still be
  // the old one.
  componenttest::deliverPendingMessages();
}

// Asks for a state rather than a change, so repeating a command clicks nothing. A disabled toggle
// keeps its state without any error.
void setToggle(juce::Button& button, bool on)
{
  if (button.getToggleState() != on)
    click(button);
}

// Every descendant of the component, depth first, in child order.
void collect(juce::Component& component, juce::Array<juce::Component*>& found)
{
  for (juce::Component* child : component.getChildren())
  {
    found.add(child);
    // A slider's buttons and box and a combo box's label are the control's
    // own parts.
    if (dynamic_cast<juce::Slider*>(child) == nullptr && dynamic_cast<juce::ComboBox*>(child) == nullptr)
      collect(*child, found);
  }
}

template <typename Type>
Type* findNamed(juce::Component& root, const juce::String& name)
{
  // The list is a snapshot of raw pointers, good only until the page is rebuilt, so each search
  // collects it anew.
  juce::Array<juce::Component*> all;
  collect(root, all);
  for (juce::Component* c : all)
    if (auto* typed = dynamic_cast<Type*>(c))
      if (c->getName() == name)
        return typed;
  return nullptr;
}

template <typename Type>
Type* findFirst(juce::Component& root)
{
  juce::Array<juce::Component*> all;
  collect(root, all);
  for (juce::Component* c : all)
    if (auto* typed = dynamic_cast<Type*>(c))
      return typed;
  return nullptr;
}

// A toggle of the page by its text (or, for toggles without text, its name).
juce::ToggleButton* findToggle(juce::Component& root, const juce::String& text)
{
  juce::Array<juce::Component*> all;
  collect(root, all);
  for (juce::Component* c : all)
    if (auto* toggle = dynamic_cast<juce::ToggleButton*>(c))
      if (toggle->getButtonText() == text || (toggle->getButtonText().isEmpty() && toggle->getName() == text))
        return toggle;
  return nullptr;
}

juce::String tooltipOf(juce::Component& c)
{
  if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(&c))
    return client->getTooltip();
  return {};
}

// One line per control of the page: kind, text, name, state, enabled flag,
// tooltip, bounds in the page and the centre on the screen.
void printControls(juce::Component& page)
{
  juce::Array<juce::Component*> all;
  collect(page, all);
  for (juce::Component* c : all)
  {
    if (!c->isVisible())
      continue;
    juce::String kind, text, state;
    if (auto* toggle = dynamic_cast<juce::ToggleButton*>(c))
      kind = "toggle", text = toggle->getButtonText(), state = toggle->getToggleState() ? "1" : "0";
    else if (auto* button = dynamic_cast<juce::TextButton*>(c))
      kind = "button", text = button->getButtonText(), state = "-";
    else if (auto* slider = dynamic_cast<juce::Slider*>(c))
      kind = "slider", state = juce::String(slider->getValue()) + " range " + juce::String(slider->getMinimum()) +
                               " " + juce::String(slider->getMaximum());
    else if (auto* combo = dynamic_cast<juce::ComboBox*>(c))
      kind = "combo", text = combo->getText(), state = juce::String(combo->getSelectedId());
    else if (auto* group = dynamic_cast<juce::GroupComponent*>(c))
      kind = "group", text = group->getText(), state = "-";
    else if (auto* label = dynamic_cast<juce::Label*>(c))
      kind = "label", text = label->getText(), state = "-";
    else
      continue;
    // getBounds is relative to the direct parent, so it has to be converted. A control at 10,20 in
    // a panel at 5,100 of the page prints as 15,120.
    const juce::Rectangle<int> inPage = page.getLocalArea(c->getParentComponent(), c->getBounds());
    const juce::Point<int> centre = c->getScreenBounds().getCentre();
    say("control " + kind + " " + quoted(text) + " name " + quoted(c->getName()) + " state " + state + " enabled " +
        (c->isEnabled() ? "1" : "0") + " tip " + quoted(tooltipOf(*c)) + " at " + rect(inPage) + " screen " +
        juce::String(centre.x) + " " + juce::String(centre.y));
  }
}

// The SATB page's category box and rows: each row's data and, while the
// list shows it, its component's toggles.
void printPartWriting(PGGEditor& page)
{
  juce::ComboBox& box = page.getCategoryBox();
  say("categories " + juce::String(box.getNumItems()) + " shown " + quoted(box.getText()));
  for (juce::PopupMenu::MenuItemIterator it(*box.getRootMenu()); it.next();)
    say(it.getItem().isSeparator ? juce::String("separator")
                                 : "category " + juce::String(it.getItem().itemID) + " " + quoted(it.getItem().text));
  // The model may be null; then zero rows are printed and the loop does not run.
  PGGListBoxModel* model = page.getModel();
  say("rows " + juce::String(model != nullptr ? model->getNumRows() : 0));
  for (int i = 0; model != nullptr && i < model->getNumRows(); ++i)
  {
    const PGGListBoxModel::PGGListBoxRowData& data = model->getRow(i);
    // Rows are numbered from 1 here, the same numbers that gen-row and gen-show take.
    juce::String line = "row " + juce::String(i + 1) + " " + quoted(data.group["gengroup"].toString()) + " add " +
                        juce::String(data.selectionCount) + " major " + juce::String(int(data.major)) + " minor " +
                        juce::String(int(data.minor));
    // Null for a row the list has no component for, so the line then ends after the model's data.
    if (auto* row = dynamic_cast<PGGListBoxModel::PGGListBoxRow*>(page.getList().getComponentForRowNumber(i)))
    {
      const auto toggle = [](juce::Button& b) {
        return juce::String(b.getToggleState() ? "on" : "off") + (b.isEnabled() ? "" : "-disabled");
      };
      const juce::Point<int> centre = row->showButton.getScreenBounds().getCentre();
      line << " shown " << quoted(row->showButton.getButtonText()) << " add " << toggle(row->add) << " major "
           << toggle(row->major) << " minor " << toggle(row->minor) << " tip "
           << quoted(row->showButton.getTooltip()) << " screen " << centre.x << " " << centre.y;
    }
    say(line);
  }
}

// The current document's text boxes and scores in flow order, the scores
// with their keys.
void printFlows(Document& document)
{
  Flow* flow = document.getFlow();
  for (prim::count i = 0; flow != nullptr && i < flow->getObjectCount(); ++i)
  {
    FlowObject* object = flow->getObject(i);
    // Bit value 2 of the style key means bold: a key of 3 prints 1, a key of 5 prints 0.
    if (auto* box = dynamic_cast<TextBox*>(object))
      say("object " + juce::String(i) + " text " + quoted(box->getPlainText()) + " size " +
          juce::String(box->getPointSize()) + " bold " + juce::String((box->getStyleKey() & 2) != 0 ? 1 : 0));
    else if (auto* score = dynamic_cast<NotationFlow*>(object))
      say("object " + juce::String(i) + " score key " +
          quoted(menc::KeyCode::toString(score->getKey(), menc::SymbolsStyle).juceString()) + " signature " +
          juce::String(menc::KeyCode::getIndex(score->getKey())));
    else
      say("object " + juce::String(i) + " other");
  }
}

juce::String hex(int value)
{
  // Only the digits are put in upper case, so 26 becomes 0x1A. A negative value prints as its
  // two's complement, -1 as 0xFFFFFFFF.
  return "0x" + juce::String::toHexString(value).toUpperCase();
}

template <typename T>
juce::String joined(const juce::Array<T>& values)
{
  juce::StringArray texts;
  // The cast lets arrays of other integral or enum types share this. An empty array gives an empty
  // string, which leaves nothing after its label in the printed line.
  for (const T& value : values)
    texts.add(juce::String(int(value)));
  return texts.joinIntoString(",");
}

// What the page's Generate would hand to its generator, read from the
// controls as Generate reads them.
void printValues(juce::Component& page)
{
  // Each branch below sets both pointers for a page type it knows, and the last line prints from
  // them what those pages share. A page of another type leaves them null and prints nothing.
  GenClefsPanel* clefs = nullptr;
  GenButtonPanel* buttons = nullptr;
  if (auto* roman = dynamic_cast<RomanGeneratorEditor*>(&page))
  {
    clefs = &roman->getClefs(), buttons = &roman->getButtons();
    RomanSelectionPanel& selection = roman->getSelection();
    juce::String line = "choices";
    for (const RomanChoice& c : selection.getRomanChoices(selection.getModes(), selection.getMixedAllowed()))
      line << " (" << c.mode << "," << hex(c.rootCode) << "," << hex(c.chordType.getKind()) << ","
           << c.chordType.getInversion() << ")";
    say(line);
    say("modes " + joined(selection.getModes()) + " mixed " + juce::String(int(selection.getMixedAllowed())) +
        " sigs " + joined(getAllowedKeySignatureIndexes(roman->getKeySignatures())));
  }
  else if (auto* chord = dynamic_cast<ChordSymbolGeneratorEditor*>(&page))
  {
    clefs = &chord->getClefs(), buttons = &chord->getButtons();
    juce::String line = "chordVals";
    for (const menc::ChordType& type : chord->getSelection().getSelectedChordTypes())
      line << " " << hex(type.getKind()) << ":" << type.getInversion();
    say(line);
    say("accidentals " + juce::String(chord->getAccidentals().getAccidentalMode()));
  }
  else if (auto* interval = dynamic_cast<IntervalGeneratorEditor*>(&page))
  {
    clefs = &interval->getClefs(), buttons = &interval->getButtons();
    juce::String line = "intVals";
    for (const menc::Interval& i : interval->getIntervals().getSelectedIntervals())
      line << " q" << i.getQuality() << " n" << i.getNumber() << " o" << i.getOctaves()
           << (i.isAscending() ? " up" : " down");
    say(line);
    say("accidentals " + juce::String(interval->getAccidentals().getAccidentalMode()));
  }
  else if (auto* scale = dynamic_cast<ScaleGeneratorEditor*>(&page))
  {
    clefs = &scale->getClefs(), buttons = &scale->getButtons();
    juce::String line = "scaleVals";
    for (short code : scale->getScaleTypes().getSelectedScales())
      line << " " << hex(code);
    GenScaleFormattingPanel& format = scale->getFormatting();
    say(line + " forms " + juce::String(format.getForms()) + " octave " + juce::String(int(format.getIncludeOctave())) +
        " hide " + juce::String(int(format.getHideKeySigs())));
    // Printed through getAllowedKeySignatures, while the Roman page above uses
    // getAllowedKeySignatureIndexes, so the two lists need not hold the same numbers.
    say("sigVals " + joined(getAllowedKeySignatures(scale->getKeySignatures())));
  }
  else if (auto* pitch = dynamic_cast<PitchGeneratorEditor*>(&page))
  {
    clefs = &pitch->getClefs(), buttons = &pitch->getButtons();
    say("accidentals " + juce::String(pitch->getAccidentals().getAccidentalMode()));
  }
  if (clefs != nullptr && buttons != nullptr)
    say("clefs " + joined(clefs->getAllowedClefs()) + " staves " + juce::String(clefs->getNumStaffs()) + " each " +
        juce::String(int(clefs->getClefsEachMeasure())) + " items " + juce::String(buttons->getNumItems()));
}

int refuse(const juce::String& line)
{
  say("Error: " + line);
  return -1;
}

// Prints each modal window as it comes and goes, from a timer, since a box
// or a menu opened by a click on the real screen runs a modal loop of its
// own that no script command returns from: an alert box's title and its
// buttons' screen centres, another modal window's items (a popup menu's
// rows) by their screen centres, and "modal none" when it has gone.
class ModalWatcher : public juce::Timer, public juce::DeletedAtShutdown
{
public:
  // A window that opens and closes between two ticks, 50 milliseconds apart, is not reported.
  ModalWatcher() { startTimer(50); }
  ~ModalWatcher() override;

  void timerCallback() override
  {
    juce::Component* modal = juce::Component::getCurrentlyModalComponent();
    // The pointers alone are not enough. When the shown window is deleted, the SafePointer turns
    // null and equals the null modal, but wasShown is still true, so the comparison fails and the
    // closing is reported.
    if (modal == shown.getComponent() && (modal != nullptr) == wasShown)
      return;
    shown = modal;
    wasShown = modal != nullptr;
    if (modal == nullptr)
      return say("modal none");
    juce::String line;
    if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal))
    {
      line = "modal alert " + quoted(alert->getName());
      for (juce::Component* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child))
          line << " button " << quoted(button->getButtonText()) << " screen "
               << button->getScreenBounds().getCentreX() << " " << button->getScreenBounds().getCentreY();
    }
    else
    {
      line = "modal window";
      int item = 0;
      // Only visible children with an area are counted, so item numbers run from 1 without gaps.
      for (juce::Component* child : modal->getChildren())
        if (child->isVisible() && !child->getBounds().isEmpty())
          line << " item " << ++item << " screen " << child->getScreenBounds().getCentreX() << " "
               << child->getScreenBounds().getCentreY();
    }
    say(line);
  }

private:
  juce::Component::SafePointer<juce::Component> shown;
  bool wasShown = false;
};

// Not owned through this pointer: juce::DeletedAtShutdown deletes the object, and its destructor
// sets this back to null.
ModalWatcher* watcher = nullptr;

// Defined down here because it needs watcher, which is declared after the class.
ModalWatcher::~ModalWatcher()
{
  stopTimer();
  watcher = nullptr;
}

// While it lives, message boxes print their console line instead of
// showing, so that a scripted Generate never waits on a modal box.
struct PrintedBoxes
{
  // The initialiser itself does the swap, so declaring an object is enough. The destructor puts
  // the former layer back when the scope ends, whichever way it is left.
  MessageBoxLayer* previous = installMessageBoxLayer(nullptr);
  ~PrintedBoxes() { installMessageBoxLayer(previous); }
};
} // namespace

namespace snvtool
{
// Returns 0 for a command without the gen- prefix, 1 when the command was carried out and -1 after
// printing an error. A gen- command with a wrong number of words matches no branch, so it falls
// through to the later checks and ends in a refusal.
int runGeneratorCommand(Globals& g, const juce::StringArray& words)
{
  const juce::String command = words[0];
  if (!command.startsWith("gen-"))
    return 0;
  Document* document = g.getCurrentDocument();
  if (command == "gen-wait-file" && words.size() == 3 && isNumber(words[2]))
  {
    // Runs the window's events until the file exists, so that a check can
    // photograph the screen while the run waits for it.
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(words[1].unquoted());
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    // The time limit is held to 0..600000 milliseconds: 900000 becomes 600000, and a negative
    // number becomes 0, which leaves only the check after the loop.
    const juce::uint32 most = juce::uint32(juce::jlimit(0, 600000, words[2].getIntValue()));
    // Unsigned subtraction stays right when the counter wraps: with a start of 4294967290 and a
    // reading of 10 it gives 16.
    while (!file.exists() && juce::Time::getMillisecondCounter() - start < most)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // Running out of time is not an error: the command still returns 1, and the printed text tells
    // which way it ended.
    say(file.exists() ? "file seen" : "file not seen");
    return 1;
  }
  if ((command == "gen-wait-tab" || command == "gen-wait-scores") && words.size() == 3 && isNumber(words[1]) &&
      isNumber(words[2]))
  {
    // Runs the window's events until a click on the real screen has made
    // the panel show the generators at that tab, or the document holds that
    // many scores.
    const int wanted = words[1].getIntValue();
    // Looks everything up again at each call, because the events run between calls can replace the
    // document, its window or the dialog.
    const auto reached = [&] {
      Document* current = g.getCurrentDocument();
      auto* w = current != nullptr ? dynamic_cast<Window*>(current->getWindow()) : nullptr;
      Framework* f = w != nullptr ? w->getFramework() : nullptr;
      if (command == "gen-wait-tab")
      {
        auto* d = f != nullptr ? dynamic_cast<ContentEditor*>(f->getEditPanel().getEditor(ContentEditor::kind))
                               : nullptr;
        // The dialog must be both the chosen editor and really on the screen. Tabs are numbered
        // from 1 in the script and from 0 in JUCE, so a wanted 3 matches index 2.
        return d != nullptr && f->isShowingEditor(ContentEditor::kind) && d->isShowing() &&
               d->tabs->getCurrentTabIndex() + 1 == wanted;
      }
      int scores = 0;
      for (prim::count i = 0; current != nullptr && i < current->getFlow()->getObjectCount(); ++i)
        scores += dynamic_cast<NotationFlow*>(current->getFlow()->getObject(i)) != nullptr ? 1 : 0;
      // At least as many, so a wait does not miss its goal when several scores arrive in one go.
      return scores >= wanted;
    };
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    const juce::uint32 most = juce::uint32(juce::jlimit(0, 600000, words[2].getIntValue()));
    while (!reached() && juce::Time::getMillisecondCounter() - start < most)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    say(reached() ? "reached" : "not reached");
    return 1;
  }
  if (command == "gen-watch-modal" && words.size() == 1)
  {
    if (watcher == nullptr)
      watcher = new ModalWatcher;
    return 1;
  }
  if (command == "gen-flows" && words.size() == 1)
  {
    if (document == nullptr)
      return refuse("no document for gen-flows");
    say("document " + quoted(document->getDisplayName()));
    printFlows(*document);
    return 1;
  }
  // From here on each command needs the dialog. Each step passes null along, so a missing
  // document, window, frame or editor ends in the one refusal below.
  auto* window = document != nullptr ? dynamic_cast<Window*>(document->getWindow()) : nullptr;
  Framework* frame = window != nullptr ? window->getFramework() : nullptr;
  auto* dialog = frame != nullptr ? dynamic_cast<ContentEditor*>(frame->getEditPanel().getEditor(ContentEditor::kind))
                                  : nullptr;
  if (dialog == nullptr)
    return refuse("no generator dialog for " + command);
  juce::TabbedComponent& tabs = *dialog->tabs;
  // Taken before gen-tab switches tabs, so after the switch this is no longer the current page and
  // must not be used.
  juce::Component* page = tabs.getCurrentContentComponent();
  if (page == nullptr)
    return refuse("no generator page");
  // With no second word this is an empty string, since juce::StringArray gives one for an index
  // out of range; the branches check the word count themselves.
  const juce::String argument = words[1];
  // Filled, like numbers, by onOff and numberList inside the conditions of the chain below, so a
  // branch that is entered already has its parsed value.
  bool on = false;
  juce::Array<int> numbers;

  if (command == "gen-tab" && words.size() == 2 && isNumber(argument))
  {
    const int n = argument.getIntValue();
    if (n < 1 || n > tabs.getNumTabs())
      return refuse("no such tab: " + argument);
    tabs.setCurrentTabIndex(n - 1);
    componenttest::deliverPendingMessages();
  }
  else if (command == "gen-page" && words.size() == 1)
  {
    say("page " + quoted(page->getName()) + " tab " + juce::String(tabs.getCurrentTabIndex() + 1) + " " +
        quoted(tabs.getCurrentTabName()) + " of " + juce::String(tabs.getNumTabs()));
    say("tabs screen " + rect(tabs.getTabbedButtonBar().getScreenBounds()) + " panel screen " +
        rect(dialog->getScreenBounds()));
    // The top-bar button that brings the generators back.
    for (juce::Component* child : frame->getTopBar().getTableOrder())
      if (child->getName() == "Teacher")
        say("teacher screen " + juce::String(child->getScreenBounds().getCentreX()) + " " +
            juce::String(child->getScreenBounds().getCentreY()) + " visible " + juce::String(int(child->isShowing())));
    for (int i = 0; i < tabs.getNumTabs(); ++i)
      if (juce::TabBarButton* tab = tabs.getTabbedButtonBar().getTabButton(i))
        say("tab " + juce::String(i + 1) + " screen " + juce::String(tab->getScreenBounds().getCentreX()) + " " +
            juce::String(tab->getScreenBounds().getCentreY()) + " visible " + juce::String(int(tab->isVisible())));
    // The button that lists the tabs the bar has no room for.
    for (juce::Component* child : tabs.getTabbedButtonBar().getChildren())
      if (dynamic_cast<juce::TabBarButton*>(child) == nullptr && dynamic_cast<juce::Button*>(child) != nullptr &&
          child->isVisible())
        say("tab-extra screen " + juce::String(child->getScreenBounds().getCentreX()) + " " +
            juce::String(child->getScreenBounds().getCentreY()));
    printControls(*page);
    if (auto* partWriting = dynamic_cast<PGGEditor*>(page))
      printPartWriting(*partWriting);
    if (auto* roman = dynamic_cast<RomanGeneratorEditor*>(page))
    {
      // Where the row heads are painted, 12 pixels square.
      RomanSelectionPanel& selection = roman->getSelection();
      const juce::Point<int> origin = selection.getScreenPosition();
      // Rows 0 to 6 and the rows from 7 on form two blocks, each with a pitch of 18 pixels: row 6
      // starts at y 61 + 108 = 169, row 7 at 183 and row 8 at 201. The numbers must follow the
      // panel's own painting.
      for (int i = 0; i < RomanSelectionPanel::rows; ++i)
        say("head " + juce::String(i) + " screen " +
            rect({origin.x + (i < 7 ? 8 : 10), origin.y + (i < 7 ? 61 + 18 * i : 183 + 18 * (i - 7)), 12, 12}) +
            (i < 7 ? juce::String(selection.hasDegreeGlyphs() ? " glyph" : " digit") : juce::String(" text")));
    }
  }
  else if (command == "gen-values" && words.size() == 1)
    printValues(*page);
  else if (command == "gen-cell" && (words.size() == 4 || words.size() == 5) && onOff(words[words.size() - 1], on))
  {
    // On the interval page the grid is named first: perfect or imperfect.
    const bool named = words.size() == 5;
    // The words shift by one when the grid is named: `gen-cell 2 3 on` looks for the toggle named
    // cell 2 3, `gen-cell perfect 2 3 on` for perfect 2 3.
    const juce::String row = words[named ? 2 : 1], column = words[named ? 3 : 2];
    const juce::String name = (named ? argument : juce::String("cell")) + " " + row + " " + column;
    juce::ToggleButton* cell = isNumber(row) && isNumber(column) && (!named || argument == "perfect" ||
                                                                     argument == "imperfect")
                                   ? findNamed<juce::ToggleButton>(*page, name)
                                   : nullptr;
    if (cell == nullptr)
      return refuse("no such cell: " + words.joinIntoString(" ", 1, int(words.size()) - 2));
    setToggle(*cell, on);
  }
  else if (command == "gen-category" && words.size() == 2 && isNumber(argument))
  {
    auto* partWriting = dynamic_cast<PGGEditor*>(page);
    if (partWriting == nullptr)
      return refuse("no such control: category");
    // The synchronous notice makes listeners react before the command returns, so the next command
    // meets a page that has already reacted.
    partWriting->getCategoryBox().setSelectedId(argument.getIntValue(), juce::sendNotificationSync);
  }
  else if ((command == "gen-row" && words.size() == 4 && onOff(words[3], on) &&
            (words[2] == "add" || words[2] == "major" || words[2] == "minor")) ||
           (command == "gen-show" && words.size() == 2))
  {
    auto* partWriting = dynamic_cast<PGGEditor*>(page);
    PGGListBoxModel* model = partWriting != nullptr ? partWriting->getModel() : nullptr;
    // A word that is not a number becomes 0, which the range check below refuses like a row that
    // does not exist.
    const int n = isNumber(argument) ? argument.getIntValue() : 0;
    if (model == nullptr || n < 1 || n > model->getNumRows())
      return refuse("no such row: " + argument);
    // The list makes components only for the rows on show.
    partWriting->getList().scrollToEnsureRowIsOnscreen(n - 1);
    // Brings the row components up to date after the scroll, so that the lookup on the next line
    // can find the one for this row.
    partWriting->getList().updateContent();
    auto* row = dynamic_cast<PGGListBoxModel::PGGListBoxRow*>(partWriting->getList().getComponentForRowNumber(n - 1));
    if (row == nullptr)
      return refuse("row not shown: " + argument);
    if (command == "gen-show")
      click(row->showButton);
    else
      setToggle(words[2] == "add" ? row->add : words[2] == "major" ? row->major : row->minor, on);
  }
  else if (command == "gen-sigs" && words.size() == 2 && numberList(argument, numbers))
  {
    auto* sigs = findFirst<GenKeySigsPanel>(*page);
    if (sigs == nullptr)
      return refuse("no such control: key signatures");
    // Each toggle is set, not only the listed ones, so the argument is the complete selection and
    // `none` asks for all of them to be off.
    for (int i = 0; i < GenKeySigsPanel::numToggles; ++i)
    {
      // Toggles 0 to 7 stand for codes 8 to 15, and from toggle 8 on the codes run down from 7:
      // toggle 8 is 7, toggle 10 is 5.
      const int code = i <= 7 ? i + 8 : 15 - i;
      setToggle(sigs->getToggle(i), numbers.contains(code));
    }
  }
  else if (command == "gen-clefs" && words.size() == 2 && numberList(argument, numbers))
  {
    // Clef 1 is the test for the whole set: the loop uses its lookups without a null check, so a
    // page that has this toggle must have all seven.
    if (findNamed<juce::ToggleButton>(*page, "clef 1") == nullptr)
      return refuse("no such control: clefs");
    for (int code : {1, 2, 9, 11, 12, 8, 7})
      setToggle(*findNamed<juce::ToggleButton>(*page, "clef " + juce::String(code)), numbers.contains(code));
  }
  else if ((command == "gen-items" || command == "gen-staves") && words.size() == 2 && isNumber(argument))
  {
    // The command says staves, but the slider is named staffs.
    auto* slider = findNamed<juce::Slider>(*page, command == "gen-items" ? "items" : "staffs");
    if (slider == nullptr)
      return refuse("no such control: " + command.substring(4));
    // As typed into its box: the slider keeps the value inside its range,
    // and a disabled one takes nothing.
    if (slider->isEnabled())
      slider->setValue(argument.getDoubleValue(), juce::sendNotificationSync);
  }
  else if (command == "gen-toggle" && words.size() == 3 && onOff(words[2], on))
  {
    juce::ToggleButton* toggle = findToggle(*page, argument.unquoted());
    if (toggle == nullptr)
      return refuse("no such control: " + argument.unquoted());
    setToggle(*toggle, on);
  }
  else if (command == "gen-seed" && words.size() == 2 && isNumber(argument))
    setGeneratorTestSeed(argument.getLargeIntValue());
  else if (command == "gen-generate" && words.size() == 1)
  {
    auto* button = findNamed<juce::TextButton>(*page, "generate");
    if (button == nullptr)
      return refuse("no such control: generate");
    // Has to be a named object that is declared before the click: a temporary would put the
    // message box layer back at once, before Generate runs inside click.
    const PrintedBoxes printed;
    click(*button);
  }
  else
    return refuse("bad arguments: " + words.joinIntoString(" "));
  return 1;
}
} // namespace snvtool
