/*
 * Carries out one scripted command against whichever developer widget is open and prints what it
 * finds to the console. Each call looks the widget up afresh through openWidget, so nothing is
 * remembered between commands. Controls are reached by walking the component tree, by type plus a
 * predicate, and are changed through their own JUCE calls so that their listeners react. The
 * commands that change something end by delivering the pending messages, because clicks and combo
 * box changes are only queued until then. The result is false when the command is not one of
 * these, no widget is open or the target is not found.
 */
#include "devtools/snvtool/AppRunDevTools.h"

#include "devmenus/OtherWidgets.h"
#include "devmenus/PointsAndErrors.h"
#include "devmenus/TLEWidget.h"
#include "devmenus/TestsMenu.h"
#include "document/Document.h"
#include "primitives/String.h"
#include "services/Globals.h"
#include "services/TaskWindow.h"
#include "tests/support/ComponentTesting.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace snvtool
{
namespace
{
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

juce::String quoted(const juce::String& text)
{
  // A line break becomes the two characters \n, so that one control still prints as one line.
  return "\"" + text.replace("\n", "\\n") + "\"";
}

// An empty result means the component is none of these kinds. A null pointer gives the same, since
// each cast then fails, and openWidget relies on that.
juce::String kindOf(juce::Component* widget)
{
  if (dynamic_cast<devmenus::TLEWidget*>(widget) != nullptr)
    return "TLEWidget";
  if (dynamic_cast<devmenus::PointsAndErrorsPane*>(widget) != nullptr)
    return "PointsAndErrorsPane";
  if (dynamic_cast<devmenus::PointsAndErrorsWidget*>(widget) != nullptr)
    return "PointsAndErrorsWidget";
  if (dynamic_cast<devmenus::KeyChooser*>(widget) != nullptr)
    return "KeyChooser";
  if (dynamic_cast<devmenus::AttachmentsMenuWidget*>(widget) != nullptr)
    return "AttachmentsMenuWidget";
  return {};
}

juce::CallOutBox* openCallOut()
{
  for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
    if (auto* box = dynamic_cast<juce::CallOutBox*>(juce::Desktop::getInstance().getComponent(i)))
      return box;
  return nullptr;
}

juce::Component* openWidget(Globals& globals)
{
  // A call-out box without a known widget among its direct children does not end the search; the
  // windows and then the panel are still tried.
  if (juce::CallOutBox* box = openCallOut())
    for (juce::Component* child : box->getChildren())
      if (kindOf(child).isNotEmpty())
        return child;
  for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
    if (auto* window = dynamic_cast<TaskWindow*>(juce::Desktop::getInstance().getComponent(i)))
      if (kindOf(window->getContentComponent()).isNotEmpty())
        return window->getContentComponent();
  Document* document = globals.getCurrentDocument();
  juce::Component* panel = document != nullptr ? document->getPanelContent(devmenus::widgetPanelKind) : nullptr;
  return kindOf(panel).isNotEmpty() ? panel : nullptr;
}

void describe(juce::Component& component)
{
  // Only components that match none of the kinds are descended into, so a combo box's inner label
  // is not listed as a control of its own.
  for (juce::Component* child : component.getChildren())
  {
    const juce::String enabled = child->isEnabled() ? " enabled 1" : " enabled 0";
    // The position is relative to the direct parent, not to the widget, when the control sits
    // inside a nested container.
    const juce::String at = " at " + juce::String(child->getX()) + "," + juce::String(child->getY()) + " " +
                            juce::String(child->getWidth()) + "x" + juce::String(child->getHeight());
    if (auto* combo = dynamic_cast<juce::ComboBox*>(child))
      say("combo " + quoted(combo->getName()) + " " + quoted(combo->getText()) + " id " +
          juce::String(combo->getSelectedId()) + enabled + at);
    else if (auto* text = dynamic_cast<juce::TextEditor*>(child))
      say("text " + quoted(text->getName()) + " " + quoted(text->getText()) + " selected " +
          juce::String(text->getHighlightedRegion().getLength()) + enabled + at);
    else if (auto* slider = dynamic_cast<juce::Slider*>(child))
      say("slider " + quoted(slider->getName()) + " value " + juce::String(slider->getValue()) + " range " +
          juce::String(slider->getMinimum()) + ".." + juce::String(slider->getMaximum()) + enabled + at);
    else if (auto* button = dynamic_cast<juce::Button*>(child))
      say(juce::String(dynamic_cast<juce::ToggleButton*>(child) != nullptr ? "toggle " : "button ") +
          quoted(button->getName().isNotEmpty() ? button->getName() : button->getButtonText()) + " on " +
          (button->getToggleState() ? "1" : "0") + enabled + at);
    else if (auto* label = dynamic_cast<juce::Label*>(child))
      say("label " + quoted(label->getName()) + " " + quoted(label->getText()) + " background " +
          label->findColour(juce::Label::backgroundColourId).toDisplayString(true) + at);
    else
      describe(*child);
  }
}

template <class T>
T* findChild(juce::Component& component, std::function<bool(T&)> matches)
{
  for (juce::Component* child : component.getChildren())
  {
    if (auto* found = dynamic_cast<T*>(child); found != nullptr && matches(*found))
      return found;
    // The inner parts of sliders and combo boxes are left out of a search from outside. The test
    // is on children only, so a search started at a slider does see its value box, which the type
    // command depends on.
    if (dynamic_cast<juce::Slider*>(child) == nullptr && dynamic_cast<juce::ComboBox*>(child) == nullptr)
      if (T* deeper = findChild<T>(*child, matches))
        return deeper;
  }
  return nullptr;
}
} // namespace

bool runDeveloperWidgetCommand(Globals& globals, const juce::StringArray& words, const juce::String& rest)
{
  const juce::String command = words[0];
  if (command != "widget" && command != "type" && command != "key" && command != "choose" && command != "click" &&
      command != "dismiss")
    return false;
  juce::Component* widget = openWidget(globals);
  if (widget == nullptr)
    return false;
  if (command == "widget")
  {
    say("widget " + kindOf(widget) + " " + juce::String(widget->getWidth()) + "x" +
        juce::String(widget->getHeight()));
    describe(*widget);
    return true;
  }
  if (command == "dismiss")
  {
    if (juce::CallOutBox* box = openCallOut())
      box->dismiss();
  }
  else if (command == "type" && dynamic_cast<devmenus::PointsAndErrorsPane*>(widget) != nullptr && words.size() >= 3)
  {
    // The row's value box, edited as a user edits it.
    const juce::String name = words[1];
    juce::Slider* slider = findChild<juce::Slider>(*widget, [&](juce::Slider& s) { return s.getName() == name; });
    juce::Label* box = slider != nullptr ? findChild<juce::Label>(*slider, [](juce::Label&) { return true; }) : nullptr;
    if (box == nullptr)
      return false;
    // With a rest of `gain 0.5`, the part after the first space, 0.5, is set. The synchronous
    // notice lets the slider take the value before the command returns.
    box->setText(rest.fromFirstOccurrenceOf(" ", false, false).unquoted(), juce::sendNotificationSync);
  }
  else if (command == "type")
  {
    juce::TextEditor* field = findChild<juce::TextEditor>(*widget, [](juce::TextEditor&) { return true; });
    if (field == nullptr)
      return false;
    field->setText(rest.unquoted(), true);
  }
  else if (command == "key" && words[1] == "return")
  {
    juce::TextEditor* field = findChild<juce::TextEditor>(*widget, [](juce::TextEditor&) { return true; });
    if (field == nullptr)
      return false;
    field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
  }
  else if (command == "choose")
  {
    const juce::String item = rest.unquoted();
    bool chosen = false;
    // Here findChild serves as a loop over the combo boxes: the predicate selects the item itself,
    // and returning false moves on to the next box. Its result is not needed, since chosen tells
    // the outcome.
    findChild<juce::ComboBox>(*widget, [&](juce::ComboBox& combo) {
      for (int i = 0; i < combo.getNumItems() && !chosen; ++i)
        if (combo.getItemText(i) == item)
        {
          combo.setSelectedId(combo.getItemId(i), juce::sendNotificationAsync);
          chosen = true;
        }
      return chosen;
    });
    if (!chosen)
      return false;
  }
  else if (command == "click")
  {
    const juce::String name = rest.unquoted();
    juce::Button* button = findChild<juce::Button>(*widget, [&](juce::Button& b) {
      return b.getName() == name || (b.getName().isEmpty() && b.getButtonText() == name);
    });
    if (button == nullptr)
      return false;
    button->triggerClick();
  }
  else
    return false;
  // The widget may be gone after this, for instance once a dismissed box closes, so nothing below
  // may use it.
  componenttest::deliverPendingMessages();
  return true;
}
} // namespace snvtool
