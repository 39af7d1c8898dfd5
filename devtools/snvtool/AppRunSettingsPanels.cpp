/*
 * Operates the document settings and application editors in the edit panel of the current
 * document's window, and prints their controls. For each command runSettingsPanelCommand finds the
 * window's frame and the editor on show, namedControls pairs the script's names with that editor's
 * controls, and the handler casts the one it finds to the type it needs. Changes to a control are
 * made only when it is usable, and then settle runs the messages they cause. The result is false
 * for words or control names not known here, which leaves them to other handlers, and true once a
 * command is taken, even if it printed an error.
 */
#include "devtools/snvtool/AppRunSettingsPanels.h"

#include "app/Framework.h"
#include "app/Window.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/ColourPick.h"
#include "devtools/snvtool/EngraveScore.h"
#include "document/Document.h"
#include "document/Page.h"
#include "editors/ApplicationEditor.h"
#include "editors/AssignmentSettingsPage.h"
#include "editors/DocumentEditor.h"
#include "editors/LayoutSettingsPage.h"
#include "primitives/String.h"
#include "services/Globals.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
using Named = std::vector<std::pair<juce::String, juce::Component*>>;

void say(const juce::String& line)
{
  prim::console << line << "\n";
}

void error(const juce::String& text)
{
  say("Error: " + text);
}

// Line breaks are written as a backslash and an n, so a text of several lines still takes one line
// of the dump.
juce::String quoted(const juce::String& text)
{
  return "\"" + text.replace("\n", "\\n") + "\"";
}

juce::String number(double value)
{
  return juce::String(snvtool::shortestNumber(value));
}

juce::String enabled(const juce::Component& c)
{
  return " enabled " + juce::String(int(c.isEnabled()));
}

// Position and size as x, y, width and height, with the position relative to the parent component.
juce::String bounds(const juce::Component& c)
{
  return " at " + juce::String(c.getX()) + " " + juce::String(c.getY()) + " " + juce::String(c.getWidth()) + " " +
         juce::String(c.getHeight());
}

// Null when there is no current document or its window is not a Window; callers have to test for
// it.
Framework* currentFrame(Globals& globals)
{
  Document* document = globals.getCurrentDocument();
  auto* window = document != nullptr ? dynamic_cast<Window*>(document->getWindow()) : nullptr;
  return window != nullptr ? window->getFramework() : nullptr;
}

// The controls of the two editors by the names the commands use.
Named namedControls(EditPanel::Editor* editor)
{
  // The pointers belong to the editor, so the list is good only while that editor lives and is
  // built afresh for each command. It stays empty for a null editor or one of another type.
  Named named;
  if (auto* settings = dynamic_cast<DocumentEditor*>(editor))
  {
    // This assignment replaces the whole list, so it has to come before the entries that are
    // appended below.
    if (LayoutSettingsPage* l = settings->getLayoutPage())
      named = {{"paper", &l->paperSize},          {"orientation", &l->orientation},
               {"flow", &l->pageFlow},            {"zoom", &l->zoom},
               {"margin-left", &l->leftMargin},   {"margin-right", &l->rightMargin},
               {"margin-top", &l->topMargin},     {"margin-bottom", &l->bottomMargin}};
    if (AssignmentSettingsPage* a = settings->getAssignmentPage())
    {
      for (const auto& entry : Named{{"info", &a->information},
                                     {"grade-text", &a->gradeText},
                                     {"retake", &a->retake},
                                     {"continue", &a->continuePractice},
                                     {"report", &a->report},
                                     {"scale", &a->scale}})
        named.push_back(entry);
      // The name is built from the label's present text: the slider beside a label "B" is grade-B,
      // and changing the label changes the name a script must use.
      for (int i = 0; i < GradingScale::rowCount; ++i)
        named.push_back({"grade-" + a->scale.labels[i].getText(), &a->scale.sliders[i]});
    }
  }
  else if (auto* application = dynamic_cast<ApplicationEditor*>(editor))
  {
    // Names and buttons are paired by position, so this order has to follow that of colourButtons.
    const char* const colourNames[8] = {"errors", "warnings", "remarks", "comments",
                                        "nhts",   "nht-text", "numbers", "theory"};
    for (int i = 0; i < 8; ++i)
      named.push_back({colourNames[i], &application->colourButtons[i]});
    for (const auto& entry : Named{{"redraw", &application->redraw},
                                   {"reset-colors", &application->resetColours},
                                   {"auto-sign-in", &application->autoSignIn},
                                   {"folder", &application->folder},
                                   {"choose", &application->choose}})
      named.push_back(entry);
  }
  return named;
}

// Null for an unknown name. Since a dynamic_cast of null is null too, callers catch an unknown
// name and a control of the wrong type with one test.
juce::Component* findNamed(const Named& named, const juce::String& name)
{
  for (const auto& [n, c] : named)
    if (n == name)
      return c;
  return nullptr;
}

// The reverse lookup, by address; a control without a script name shows as a dash in the dump.
juce::String nameOf(const Named& named, const juce::Component* component)
{
  for (const auto& [n, c] : named)
    if (c == component)
      return n;
  return "-";
}

// Every control below the component, depth first, one line each.
void dumpControls(const Named& named, juce::Component& parent, const juce::String& indent)
{
  for (juce::Component* child : parent.getChildren())
  {
    // The name is looked up before the type is known, but a group or a scale is printed without
    // it. A child of none of the types tested below prints nothing.
    const juce::String name = nameOf(named, child);
    if (auto* group = dynamic_cast<juce::GroupComponent*>(child))
      say(indent + "group " + quoted(group->getText()) + bounds(*group));
    else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(child))
      say(indent + "toggle " + name + " " + quoted(toggle->getButtonText()) + enabled(*toggle) + " on " +
          juce::String(int(toggle->getToggleState())));
    else if (auto* button = dynamic_cast<juce::TextButton*>(child))
      say(indent + "button " + name + " " + quoted(button->getButtonText()) + enabled(*button) + " colour " +
          button->findColour(juce::TextButton::textColourOffId).toDisplayString(true));
    else if (auto* slider = dynamic_cast<juce::Slider*>(child))
      say(indent + "slider " + name + " " + number(slider->getValue()) + enabled(*slider) + " range " +
          number(slider->getMinimum()) + " " + number(slider->getMaximum()) + " step " +
          number(slider->getInterval()));
    else if (auto* label = dynamic_cast<juce::Label*>(child))
      say(indent + "label " + name + " " + quoted(label->getText()) + bounds(*label));
    else if (auto* text = dynamic_cast<juce::TextEditor*>(child))
      say(indent + "text " + name + " " + quoted(text->getText()) + enabled(*text) + " colour " +
          text->findColour(juce::TextEditor::textColourId).toDisplayString(true));
    else if (auto* box = dynamic_cast<juce::ComboBox*>(child))
      say(indent + "combo " + name + " " + quoted(box->getText()) + " id " + juce::String(box->getSelectedId()) +
          enabled(*box) + " items " + juce::String(box->getNumItems()));
    else if (auto* scale = dynamic_cast<GradingScale*>(child))
    {
      say(indent + "scale" + enabled(*scale) + bounds(*scale));
      // The scale's own children are printed beneath it, two spaces deeper, and use the same list
      // of names, which is where the grade- entries are found.
      dumpControls(named, *scale, indent + "  ");
    }
  }
}

void dumpPanel(EditPanel::Editor& editor, const Named& named)
{
  say("editor " + juce::String(editor.getKind()) + " " + quoted(editor.getName()));
  // An editor without tabs is its own page; for one with tabs this is replaced below by the page
  // in front, so controls on the other tabs are not dumped.
  juce::Component* page = &editor;
  if (auto* tabbed = dynamic_cast<EditPanel::TabbedEditor*>(&editor))
  {
    say("tabs " + tabbed->tabs->getTabNames().joinIntoString(",") + " current " +
        juce::String(tabbed->tabs->getCurrentTabIndex()));
    // Null when no tab is current; the dump then ends after the tabs line.
    page = tabbed->tabs->getCurrentContentComponent();
    if (page == nullptr)
      return;
    say("page " + quoted(page->getName()) + bounds(*page));
  }
  dumpControls(named, *page, "  ");
}

// Runs the messages until everything posted before each of three rounds
// has been handled (messages are delivered in order), a minute at most: a
// click, the messages its handler posts (a redraw to every document, a
// command invoked later) and theirs are waited for rather than given a
// fixed time.
void settle(Globals& globals)
{
  // The calling thread must hold globals.lock on entry: this gives it up once and takes it again
  // on return. While it is released, other threads that wait for the lock can go on as the
  // messages run.
  const juce::ScopedUnlock release(globals.lock);
  // One minute is shared by all three rounds. If the first uses it up, the later ones still post
  // their marker but no longer wait for it.
  const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 60000;
  for (int round = 0; round < 3; ++round)
  {
    // Shared with the posted function, because after a timeout that function may run when this
    // round is long over; a reference to a local flag would then point at dead stack memory.
    auto done = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([done] { *done = true; });
    while (!*done && juce::Time::getMillisecondCounter() < deadline)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
  }
}

// A control that is enabled but not on screen is refused as well, with the same message: a layout
// control cannot be set while the assignment tab is in front. This keeps a script from doing what
// a user could not.
bool usable(juce::Component& c, const juce::String& name)
{
  if (c.isEnabled() && c.isShowing())
    return true;
  error(name + " is disabled");
  return false;
}

// The hex text drops leading zeros, so it is padded back to eight digits: a red with zero alpha
// gives "FF0000" and prints as "00FF0000".
juce::String argb(juce::Colour colour)
{
  return juce::String::toHexString(int(colour.getARGB())).paddedLeft('0', 8).toUpperCase();
}
} // namespace

bool snvtool::runSettingsPanelCommand(Globals& globals, const juce::StringArray& words)
{
  static const juce::StringArray commands{"panel",      "tick",  "dump-panel",  "choose-item", "set-slider",
                                          "click",      "pick-colour", "page-info", "colours"};
  const juce::String& command = words[0];
  if (!commands.contains(command))
    return false;
  // Handled before the frame is looked up, as the colours are in globals and need no open window.
  if (command == "colours" && words.size() == 1)
  {
    juce::String line = "colours";
    for (int i = 0; i < Globals::numColours; ++i)
      line << " " << argb(globals.colours[i]);
    say(line);
    return true;
  }
  Framework* frame = currentFrame(globals);
  if (frame == nullptr)
    return false;
  EditPanel& panel = frame->getEditPanel();
  // Taken before the command runs. Only the panel command switches editors, and it asks the panel
  // again afterwards, because this pointer and the names below still belong to the previous
  // editor.
  EditPanel::Editor* editor = panel.getCurrentEditor();
  const Named named = namedControls(editor);
  double value = 0;
  int n = 0;

  if (command == "panel" && words.size() >= 2 && words.size() <= 3 &&
      (words[1] == "document" || words[1] == "application"))
  {
    if (words[1] == "application")
    {
      if (words.size() != 2)
        return false;
      frame->showEditor(ApplicationEditor::kind);
    }
    else
    {
      frame->showEditor(DocumentEditor::kind);
      // Asked for anew, since showEditor has just changed which editor is current.
      auto* settings = dynamic_cast<DocumentEditor*>(panel.getCurrentEditor());
      if (settings != nullptr && words.size() == 3)
      {
        if (words[2] != "layout" && words[2] != "assignment")
          return false;
        // Layout is tab 0 and assignment tab 1, so the order of the tabs in DocumentEditor must
        // match.
        settings->tabs->setCurrentTabIndex(words[2] == "layout" ? 0 : 1, true);
      }
    }
    // The script refreshes the editor with tick. Left running, the editor's
    // own timer refreshes it whenever a loaded machine lets it, for example
    // between a click and the dump that is to show what the click did. With
    // no interval the editor's timer stays off also when it is shown again.
    if (EditPanel::Editor* shown = panel.getCurrentEditor())
    {
      shown->setInterval(0);
      shown->stopTimer();
    }
    deliver(globals);
  }
  else if (command == "tick" && words.size() == 1)
  {
    // Calls the refresh directly, which works although the panel command has stopped the timer.
    // The messages posted by the refresh are then run, so a dump on the next line shows their
    // effects.
    if (editor != nullptr)
      editor->timerCallback();
    settle(globals);
  }
  else if (command == "dump-panel" && words.size() == 1)
  {
    if (editor == nullptr)
      say("editor none");
    else
      dumpPanel(*editor, named);
  }
  else if (command == "page-info" && words.size() == 1)
  {
    const PageGroup* group = frame->getDocument().getPageGroup();
    if (group == nullptr)
      return false;
    // The margins are held as a box with two corners: a has left and bottom, b has right and top.
    // That is why top is read from b.y and bottom from a.y.
    const prim::planar::Box& m = group->getMargins();
    say("page paper " + juce::String(group->getPageSize()) + " portrait " + juce::String(int(group->isPortrait())) +
        " flow " + juce::String(group->getLayout()) + " zoom " + juce::String(group->getZoomFactor()) + " mode " +
        juce::String(frame->getZoomMode()) + " left " + number(m.a.x) + " right " + number(m.b.x) + " top " +
        number(m.b.y) + " bottom " + number(m.a.y));
  }
  else if (command == "choose-item" && words.size() == 3)
  {
    auto* box = dynamic_cast<juce::ComboBox*>(findNamed(named, words[1]));
    if (box == nullptr)
      return false;
    // Item ids of the command boxes are command ids, larger than the
    // numbers of other commands.
    const bool digits = words[2].isNotEmpty() && words[2].length() <= 9 && words[2].containsOnly("0123456789");
    // Nine digits at most always fit an int. Anything else, such as "12a" or "-1", is reported as
    // a missing item without a lookup.
    n = digits ? words[2].getIntValue() : 0;
    if (!digits || box->indexOfItemId(n) < 0)
      error("no item " + words[2] + " in " + words[1]);
    else if (usable(*box, words[1]))
    {
      // The listeners run inside this call; settle then handles what they have posted.
      box->setSelectedId(n, juce::sendNotificationSync);
      settle(globals);
    }
  }
  else if (command == "set-slider" && words.size() == 3)
  {
    // Other sliders are the music editor's.
    auto* slider = dynamic_cast<juce::Slider*>(findNamed(named, words[1]));
    // False instead of an error, because the same command word may name a slider that is not in
    // this editor.
    if (slider == nullptr)
      return false;
    if (!snvtool::realArgument(words[2], value))
      error("not a number: " + words[2]);
    else if (usable(*slider, words[1]))
    {
      // The slider itself brings the value into its range and onto its step: with a range of 0 to
      // 100, setting 250 gives 100. A script should read the result back from the dump.
      slider->setValue(value, juce::sendNotificationSync);
      settle(globals);
    }
  }
  else if (command == "click" && words.size() == 2)
  {
    // Cast to the common base class, so toggles, text buttons and colour buttons are all clicked
    // the same way.
    auto* button = dynamic_cast<juce::Button*>(findNamed(named, words[1]));
    if (button == nullptr)
      return false;
    if (usable(*button, words[1]))
    {
      // Only posts the click; the handler runs in the first round of settle.
      button->triggerClick();
      settle(globals);
    }
  }
  else if (command == "pick-colour" && words.size() == 5)
  {
    auto* application = dynamic_cast<ApplicationEditor*>(editor);
    auto* button = dynamic_cast<juce::TextButton*>(findNamed(named, words[1]));
    int r = 0, g = 0, b = 0;
    if (application == nullptr || button == nullptr)
      return false;
    // The upper bound is tested before the values are narrowed to eight bits, where 256 would turn
    // into 0. The error line repeats just the three values, from the third word on.
    if (!numberArgument(words[2].toStdString(), r) || !numberArgument(words[3].toStdString(), g) ||
        !numberArgument(words[4].toStdString(), b) || r > 255 || g > 255 || b > 255)
      error("not a colour: " + words.joinIntoString(" ", 2));
    else if (!pickColour(globals, [application] { return application->getOpenSelectors(); }, *button,
                         juce::Colour(juce::uint8(r), juce::uint8(g), juce::uint8(b))))
      error("no colour selector opened from " + words[1]);
  }
  else
    return false;
  // Also reached after an error line: the command was recognised, so no other handler should try
  // it.
  return true;
}
