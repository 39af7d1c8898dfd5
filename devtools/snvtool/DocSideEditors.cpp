/*
 * Carries out text commands on the edit panel of a document's window by working the editors' own
 * buttons, sliders and text fields, so that their handlers run as they would for a user, and
 * prints the state of those controls. runSideEditorCommand sorts a command by its name, finds the
 * panel and passes the command to the image or the multiple-choice runner, or answers it from the
 * editor now shown. False means the words were not taken as a command here, while a missing editor
 * or row prints an Error line and still counts as handled. Clicks, focus changes, typed characters
 * and slider changes are each followed by deliver before the next step.
 */
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/DocSideEditors.h"

#include "app/Framework.h"
#include "app/Window.h"
#include "services/Globals.h"
#include "assessment/MultipleChoiceFlow.h"
#include "devtools/snvtool/ColourPick.h"
#include "devtools/snvtool/EngraveScore.h"
#include "document/Document.h"
#include "editors/ImageEditor.h"
#include "editors/MultipleChoiceEditor.h"
#include "primitives/String.h"

#include <cmath>
#include <cstdlib>

namespace
{
using snvtool::deliver;
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

juce::String quoted(const juce::String& text)
{
  return "\"" + text + "\"";
}

// Takes plain digits only, so "", "-1" and "+2" fail and leave value as it was. Nine digits at
// most keep the number within an int. Whether the list has such a row is left to the caller.
bool row(const juce::String& word, int& value)
{
  if (word.isEmpty() || word.length() > 9 || !word.containsOnly("0123456789"))
    return false;
  value = word.getIntValue();
  return true;
}

juce::String number(double value)
{
  return juce::String(snvtool::shortestNumber(value));
}

juce::String channels(const lumo::Color& c)
{
  return number(c.red) + " " + number(c.green) + " " + number(c.blue) + " " + number(c.alpha);
}

// Four integers from 0 to 255, whereas channels prints the stored numbers unscaled. printStyle
// puts both forms on one line.
juce::String bytes(juce::Colour c)
{
  return juce::String(c.getRed()) + " " + juce::String(c.getGreen()) + " " + juce::String(c.getBlue()) + " " +
         juce::String(c.getAlpha());
}

juce::String bounds(const juce::Rectangle<int>& r)
{
  return juce::String(r.getX()) + " " + juce::String(r.getY()) + " " + juce::String(r.getWidth()) + " " +
         juce::String(r.getHeight());
}


void click(Globals& globals, juce::Button& button)
{
  // triggerClick only posts the click, so the button's handler has not run when it returns;
  // deliver has to follow before the result is looked at.
  button.triggerClick();
  deliver(globals);
}

// Null when the document has no window or its window is of another class than Window, which is how
// a run without a real window is recognised.
EditPanel* findPanel(Document& document)
{
  auto* window = dynamic_cast<Window*>(document.getWindow());
  Framework* frame = window != nullptr ? window->getFramework() : nullptr;
  return frame != nullptr ? &frame->getEditPanel() : nullptr;
}

void focus(Globals& globals, juce::Component& component)
{
  // The window is raised before the component asks for the keyboard focus, so the component's
  // request comes last.
  if (juce::Component* top = component.getTopLevelComponent())
    top->toFront(true);
  component.grabKeyboardFocus();
  deliver(globals);
}

// The field focused, its text selected and the text typed into it.
void type(Globals& globals, juce::TextEditor& field, const juce::String& text)
{
  focus(globals, field);
  // With everything selected, the first character inserted replaces the old text. An empty text
  // inserts nothing, so the old text stays, selected.
  field.selectAll();
  for (auto p = text.getCharPointer(); !p.isEmpty();)
  {
    // getAndAdvance takes a whole character even where it fills several bytes. Inserting one at a
    // time lets the editor react to each intermediate text, as it would to typing.
    field.insertTextAtCaret(juce::String::charToString(p.getAndAdvance()));
    deliver(globals, 10);
  }
}

void setSlider(Globals& globals, juce::Slider& slider, double value)
{
  // The synchronous notification runs the listeners before setValue returns. The slider first fits
  // the value to its range and interval, and a value equal to the current one notifies nobody.
  slider.setValue(value, juce::sendNotificationSync);
  deliver(globals, 10);
}


// With screen, each control's bounds on the screen instead, as
// "screen NAME X Y W H", for a pointer that operates it.
void printControls(EditPanel::Editor& editor, bool screen)
{
  for (juce::Component* child : editor.getChildren())
  {
    if (auto* group = dynamic_cast<juce::GroupComponent*>(child))
    {
      // Group frames are listed by title but left out of the screen listing, as there is nothing
      // on them to operate.
      if (!screen)
        say("group " + quoted(group->getText()) + " " + bounds(group->getBounds()));
      continue;
    }
    // The class is tested before the name is used, so sliders and combo boxes print a fixed word
    // whatever they are called. Several sliders therefore share the name "Slider" and are told
    // apart by their bounds.
    juce::String name = child->getName();
    if (dynamic_cast<juce::Slider*>(child) != nullptr)
      name = "Slider";
    else if (dynamic_cast<juce::ComboBox*>(child) != nullptr)
      name = "Attachments";
    else if (name.isEmpty())
      name = "Label";
    if (screen)
    {
      say("screen " + name + " " + bounds(child->getScreenBounds()));
      continue;
    }
    // Anything that is not a button prints "on 0", the same as a button that is switched off. The
    // enabled flag is also 0 when a parent of the control is disabled.
    auto* button = dynamic_cast<juce::Button*>(child);
    say("control " + name + " " + bounds(child->getBounds()) + " enabled " + juce::String(int(child->isEnabled())) +
        " on " + juce::String(int(button != nullptr && button->getToggleState())));
  }
}

void printSliders(EditPanel::Editor& editor)
{
  // The number counts sliders alone, in child order; it is not the index among all children.
  int i = 0;
  for (juce::Component* child : editor.getChildren())
    if (auto* slider = dynamic_cast<juce::Slider*>(child))
      say("slider " + juce::String(i++) + " " + bounds(slider->getBounds()) + " value " + number(slider->getValue()) +
          " enabled " + juce::String(int(slider->isEnabled())));
}

void printRows(MultipleChoiceEditor& editor)
{
  const int n = editor.getModel().getNumRows();
  for (int r = 0; r < n; ++r)
  {
    // The row count comes from the model, but the texts and the toggle are read from the row's
    // component. A row without one gets a short line, so the row numbers still run without a gap.
    MCListComponent* component = editor.getRowComponent(r);
    if (component == nullptr)
    {
      say("row " + juce::String(r) + " off screen");
      continue;
    }
    // Any background other than the row's normal colour is reported as dimmed.
    const bool normal = component->getAnswerEditor().findColour(juce::TextEditor::backgroundColourId) ==
                        component->getNormalColour();
    say("row " + juce::String(r) + " correct " + juce::String(int(component->getCorrectToggle().getToggleState())) +
        " answer " + quoted(component->getAnswerEditor().getText()) + " explanation " +
        quoted(component->getExplanationEditor().getText()) + " colour " + (normal ? "normal" : "dimmed") +
        " selected " + juce::String(int(editor.getList().isRowSelected(r))));
  }
  // The list gives -1 here when no row is selected, and the first selected row when there are
  // several.
  say("rows " + juce::String(n) + " selected " + juce::String(editor.getList().getSelectedRow()));
}

void printStyle(MultipleChoiceEditor& editor, const MultipleChoiceFlow& q)
{
  // The question's stored colours and the colours its two buttons show stand side by side, so a
  // button that lags behind the question can be spotted.
  say("style " + juce::String(q.styling.fontStyle) + " size " + number(q.styling.size) + " colour " +
      channels(q.styling.textColor) + " background " + channels(q.styling.backgroundColor) + " buttons " +
      bytes(editor.getTextColourButton().findColour(juce::TextButton::textColourOffId)) + " " +
      bytes(editor.getBackgroundButton().findColour(juce::TextButton::textColourOffId)));
}

bool runImageCommand(Globals& globals, ImageEditor& editor, const juce::StringArray& words)
{
  const juce::String& command = words[0];
  double v[2] = {};
  if (command == "image-click" && words.size() == 2 && juce::StringArray{"left", "center", "right"}.contains(words[1]))
    click(globals, editor.getJustifyButton(juce::StringArray{"left", "center", "right"}.indexOf(words[1])));
  else if (command == "image-size" && words.size() == 2 && snvtool::realArgument(words[1], v[0]))
    setSlider(globals, editor.getSizeSlider(), v[0]);
  else if (command == "image-size-steps" && words.size() == 3 && snvtool::realArgument(words[1], v[0]) && snvtool::realArgument(words[2], v[1]) &&
           std::abs(v[1] - v[0]) <= 100)
  {
    // Rounding guards against binary fractions: from 1.0 to 1.2 the product is just under 2, and
    // truncation would lose the last step. That run sets 1.0, 1.1 and 1.2. Equal ends set the
    // value once.
    const int steps = int(std::lround(std::abs(v[1] - v[0]) * 10));
    const double step = v[1] >= v[0] ? 0.1 : -0.1;
    // Each value is worked out from the start rather than from the one before, so the error of 0.1
    // does not build up. The limit of 100 on the distance means 1001 settings at most.
    for (int i = 0; i <= steps; ++i)
      setSlider(globals, editor.getSizeSlider(), v[0] + step * i);
  }
  else
    return false;
  return true;
}

bool runMcCommand(Globals& globals, Document& document, MultipleChoiceEditor& editor, const juce::StringArray& words)
{
  const juce::String& command = words[0];
  double v[4] = {};
  int r = 0;
  // Looks up a row and prints the error itself, so callers just skip their action on null and the
  // command still counts as handled.
  const auto rowComponent = [&](int n) -> MCListComponent* {
    MCListComponent* component = editor.getRowComponent(n);
    if (component == nullptr)
      say("Error: no row " + juce::String(n));
    return component;
  };
  if (command == "mc-add" && words.size() == 1)
    click(globals, editor.getPlusButton());
  else if (command == "mc-remove" && words.size() == 1)
    click(globals, editor.getMinusButton());
  else if (command == "mc-up" && words.size() == 1)
    click(globals, editor.getUpButton());
  else if (command == "mc-down" && words.size() == 1)
    click(globals, editor.getDownButton());
  else if (command == "mc-multi" && words.size() == 1)
    click(globals, editor.getMultiSelToggle());
  else if (command == "mc-bold" && words.size() == 1)
    click(globals, editor.getBoldButton());
  else if (command == "mc-italic" && words.size() == 1)
    click(globals, editor.getItalicButton());
  else if (command == "mc-question" && words.size() >= 2)
    type(globals, editor.getQuestionEditor(), words.joinIntoString(" ", 1).unquoted());
  else if ((command == "mc-answer" || command == "mc-explain") && words.size() >= 3 && row(words[1], r))
  {
    // The text is the remaining words joined by single blanks, less one quote mark at each end
    // that has one, so quotes may enclose it but are not required.
    if (MCListComponent* component = rowComponent(r))
      type(globals, command == "mc-answer" ? component->getAnswerEditor() : component->getExplanationEditor(),
           words.joinIntoString(" ", 2).unquoted());
  }
  else if (command == "mc-correct" && words.size() == 2 && row(words[1], r))
  {
    if (MCListComponent* component = rowComponent(r))
      click(globals, component->getCorrectToggle());
  }
  else if (command == "mc-focus" && words.size() == 2 && row(words[1], r))
  {
    if (MCListComponent* component = rowComponent(r))
      focus(globals, component->getAnswerEditor());
  }
  else if (command == "mc-columns" && words.size() == 2 && snvtool::realArgument(words[1], v[0]))
    setSlider(globals, editor.getColumnsSlider(), v[0]);
  else if (command == "mc-points" && words.size() == 2 && snvtool::realArgument(words[1], v[0]))
    setSlider(globals, editor.getPointsSlider(), v[0]);
  else if (command == "mc-size" && words.size() == 2 && snvtool::realArgument(words[1], v[0]))
    setSlider(globals, editor.getFontSizeSlider(), v[0]);
  else if (command == "mc-size-steps" && words.size() == 3 && snvtool::realArgument(words[1], v[0]) && snvtool::realArgument(words[2], v[1]) &&
           std::abs(v[1] - v[0]) <= 1000)
  {
    // Goes by whole units and stops at the last value not beyond the end: 10 to 12.5 sets 10, 11
    // and 12, and 12 to 10 sets 12, 11 and 10.
    const double step = v[1] >= v[0] ? 1 : -1;
    for (double value = v[0]; step > 0 ? value <= v[1] : value >= v[1]; value += step)
      setSlider(globals, editor.getFontSizeSlider(), value);
  }
  else if ((command == "mc-colour" || command == "mc-background") && words.size() == 5 && snvtool::realArgument(words[1], v[0]) &&
           snvtool::realArgument(words[2], v[1]) && snvtool::realArgument(words[3], v[2]) && snvtool::realArgument(words[4], v[3]))
  {
    // The fraction is dropped before limiting, so 127.9 gives 127, 300 gives 255 and -5 gives 0.
    const auto channel = [](double x) { return juce::uint8(juce::jlimit(0, 255, int(x))); };
    // The open selectors are passed as a function, so they can be asked for again once the button
    // has been pressed. Alpha is the fourth number.
    if (!snvtool::pickColour(globals, [&editor] { return editor.getOpenColourSelectors(); },
                             command == "mc-colour" ? editor.getTextColourButton() : editor.getBackgroundButton(),
                             juce::Colour(channel(v[0]), channel(v[1]), channel(v[2]), channel(v[3]))))
      say("Error: no colour selector opened");
  }
  else if (command == "rows" && words.size() == 1)
    printRows(editor);
  else if (command == "mc-style" && words.size() == 1)
  {
    if (const MultipleChoiceFlow* q = getActiveMultipleChoiceFlow(document))
      printStyle(editor, *q);
    else
      say("Error: no current question");
  }
  else
    return false;
  return true;
}
} // namespace

bool runSideEditorCommand(Globals& globals, Document& document, const juce::StringArray& words)
{
  const juce::String& command = words[0];
  // Only the prefix is tested here. An unknown mc- or image- name is refused by its runner, which
  // is reached only once the panel and the editor have been found.
  const bool mc = command.startsWith("mc-") || command == "rows";
  const bool image = command.startsWith("image-");
  const bool shown = command == "editor-refresh" || command == "sliders" || command == "controls";
  if (!mc && !image && !shown)
    return false;
  EditPanel* panel = findPanel(document);
  if (panel == nullptr)
  {
    // Without a window the text box commands answer for controls.
    if (command == "controls")
      return false;
    say("Error: no edit panel for " + command + " (--window)");
    return true;
  }
  // May be null when no editor is shown, so each use below checks it or casts it first.
  EditPanel::Editor* current = panel->getCurrentEditor();
  if (shown)
  {
    if (command == "editor-refresh" && words.size() == 1)
    {
      // The two editors known here refresh through updateControls, any other through its timer
      // callback. With no editor shown, the command still delivers and succeeds.
      if (auto* editor = dynamic_cast<MultipleChoiceEditor*>(current))
        editor->updateControls();
      else if (auto* imageEditor = dynamic_cast<ImageEditor*>(current))
        imageEditor->updateControls();
      else if (current != nullptr)
        current->timerCallback();
      deliver(globals);
      return true;
    }
    if (command == "sliders" && words.size() == 1 && current != nullptr)
    {
      printSliders(*current);
      return true;
    }
    if (command == "controls" && (words.size() == 1 || (words.size() == 2 && words[1] == "screen")) &&
        (dynamic_cast<MultipleChoiceEditor*>(current) != nullptr || dynamic_cast<ImageEditor*>(current) != nullptr))
    {
      // The test above lets a second word through only if it is "screen", so the word count alone
      // decides the form of the listing.
      printControls(*current, words.size() == 2);
      return true;
    }
    // Reached for extra words, for sliders with no editor shown, and for controls while another
    // kind of editor is shown; the caller sees the command as not handled.
    return false;
  }
  if (image)
  {
    // Looked up by kind instead of taken from current, unlike the commands above. The cast turns a
    // null or an editor of another class into the error line.
    auto* editor = dynamic_cast<ImageEditor*>(panel->getEditor(ImageEditor::kind));
    if (editor == nullptr)
    {
      say("Error: no image editor for " + command);
      return true;
    }
    return runImageCommand(globals, *editor, words);
  }
  auto* editor = dynamic_cast<MultipleChoiceEditor*>(panel->getEditor(MultipleChoiceEditor::kind));
  if (editor == nullptr)
  {
    say("Error: no multiple-choice editor for " + command);
    return true;
  }
  return runMcCommand(globals, document, *editor, words);
}
