/*
 * Operates the text box editor of the window's edit panel by clicking its buttons, moving its
 * slider and typing into its field, so a command takes the route through the editor that a user's
 * gesture takes. runTextStyleCommand first answers the commands that need only the document, then
 * finds the editor through the window and its frame, and then matches the rest. Button clicks are
 * delivered as events, so they are run before the next command is read. A SidePanelEditors object
 * has to exist before the editor is asked for, and it puts the earlier editor factory back when it
 * is destroyed.
 */
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/DocTextStyle.h"

#include "app/Framework.h"
#include "app/Window.h"
#include "services/Globals.h"
#include "services/ResourcesFolder.h"
#include "devtools/snvtool/ColourPick.h"
#include "devtools/snvtool/EngraveScore.h"
#include "devtools/snvtool/Typefaces.h"
#include "document/Document.h"
#include "document/TextBox.h"
#include "editors/Editors.h"
#include "generatorpanels/GeneratorDialog.h"
#include "editors/TextBoxEditor.h"
#include "primitives/String.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
using snvtool::deliver;
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

juce::String number(double value)
{
  return juce::String(snvtool::shortestNumber(value));
}

juce::String channels(const lumo::Color& c)
{
  return number(c.red) + " " + number(c.green) + " " + number(c.blue) + " " + number(c.alpha);
}


// Null when the document has no window of this type, the window has no frame, or the panel gives
// no TextBoxEditor for the kind. The caller turns all of these into one error line.
TextBoxEditor* findEditor(Document& document)
{
  auto* window = dynamic_cast<Window*>(document.getWindow());
  Framework* frame = window != nullptr ? window->getFramework() : nullptr;
  return frame != nullptr ? dynamic_cast<TextBoxEditor*>(frame->getEditPanel().getEditor(TextBoxEditor::kind))
                          : nullptr;
}

void click(Globals& globals, juce::Button& button)
{
  // triggerClick only posts the click; without the delivery that follows, the button's handler
  // would not have run when the next command reads the result.
  button.triggerClick();
  deliver(globals);
}

// The values come from the box and not from the editor's controls, so the line shows what a
// command really did to the document.
void printStyle(const TextBox& box)
{
  say("style key " + juce::String(box.getStyleKey()) + " size " + number(box.getPointSize()) + " justification " +
      juce::String(box.getJustification()) + " colour " + channels(box.getTextColour()) + " background " +
      channels(box.getBackgroundColour()) + " studentCanEdit " + juce::String(int(box.isStudentEditable())) +
      " studentEditID \"" + box.getStudentEditId() + "\"");
}

// With screen, each control's bounds on the screen instead, as
// "screen NAME X Y W H", for a pointer that operates it.
void printControls(TextBoxEditor& editor, bool screen)
{
  // Numbers the children without a name from 1, in child order.
  int symbol = 0;
  for (juce::Component* child : editor.getChildren())
  {
    const juce::Rectangle<int> r = screen ? child->getScreenBounds() : child->getBounds();
    const juce::String bounds = juce::String(r.getX()) + " " + juce::String(r.getY()) + " " +
                                juce::String(r.getWidth()) + " " + juce::String(r.getHeight());
    if (auto* group = dynamic_cast<juce::GroupComponent*>(child))
    {
      // A group is only a frame around other controls, so it has no enabled or on state to print
      // and is left out of the screen listing.
      if (!screen)
        say("group \"" + group->getText() + "\" " + bounds);
      continue;
    }
    juce::String name = child->getName();
    // The class decides before the name does: a slider or combo box gets its fixed label even if
    // the component has a name of its own.
    if (dynamic_cast<juce::Slider*>(child) != nullptr)
      name = "Size";
    else if (dynamic_cast<juce::ComboBox*>(child) != nullptr)
      name = "Attachments";
    else if (name.isEmpty())
      name = "Symbol" + juce::String(++symbol);
    // Null for a control that is not a button, which then prints as "on 0".
    auto* button = dynamic_cast<juce::Button*>(child);
    if (screen)
    {
      say("screen " + name + " " + bounds);
      continue;
    }
    say("control " + name + " " + bounds + " enabled " + juce::String(int(child->isEnabled())) + " on " +
        juce::String(int(button != nullptr && button->getToggleState())));
  }
}

} // namespace

// A failed action prints an error and still gives true. The editor is looked up before the
// arguments of its commands are checked, so without an editor even a malformed "size" gives the
// error line and not false.
bool runTextStyleCommand(Globals& globals, Document& document, const juce::StringArray& words)
{
  // Every command handled below must be in this list too, or it is refused before its branch is
  // reached.
  static const juce::StringArray commands{"bold",    "italic",  "justify", "size",   "size-steps", "colour",
                                          "background", "student-edit", "edit-id", "symbol", "refresh",
                                          "style",   "history", "controls", "wait-edit-id"};
  const juce::String& command = words[0];
  if (!commands.contains(command))
    return false;
  if (command == "history" && words.size() == 1)
  {
    const juce::StringArray names = document.getUndoDescriptions();
    say("history " + juce::String(names.size()) + (names.isEmpty() ? "" : " " + names.joinIntoString(" ")));
    return true;
  }
  if (command == "style" && words.size() == 1)
  {
    if (const TextBox* box = document.getSelectedTextBox())
      printStyle(*box);
    else
      say("Error: no text box selected");
    return true;
  }
  if (command == "wait-edit-id" && words.size() >= 2)
  {
    // Keys typed on the real screen arrive when the X server and a loaded
    // machine deliver them: the events are run until the selected box has
    // the identifier (a word of its own, or empty when none follows the
    // milliseconds), or at most the milliseconds given.
    int most = 0;
    if (!snvtool::numberArgument(words[1].toStdString(), most))
      return false;
    const juce::String wanted = words.joinIntoString(" ", 2);
    // The elapsed time is an unsigned difference, so it stays right when the counter wraps: from
    // 4294967290 to 4 is 10 ms.
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    // Looks the selected box up anew at each call, because the events run in between may change
    // the selection. No selection counts as an empty identifier.
    const auto identifier = [&document] {
      const TextBox* box = document.getSelectedTextBox();
      return box != nullptr ? box->getStudentEditId() : juce::String();
    };
    // The wait is capped at 600000 ms, ten minutes, even when a larger number is given. Zero or a
    // negative number checks once without waiting.
    while (identifier() != wanted && int(juce::Time::getMillisecondCounter() - start) < std::min(most, 600000))
      deliver(globals, 10);
    // The loop also ends when the time is up, so the identifier is compared once more to tell the
    // two endings apart.
    if (identifier() != wanted)
      say("Error: the identifier is \"" + identifier() + "\" after " + juce::String(most) + " ms");
    return true;
  }
  TextBoxEditor* editor = findEditor(document);
  if (editor == nullptr)
  {
    say("Error: no text box editor for " + command + " (doc run --window)");
    return true;
  }
  double v[4] = {};
  if ((command == "bold" || command == "italic") && words.size() == 1)
    click(globals, command == "bold" ? editor->getBoldButton() : editor->getItalicButton());
  else if (command == "justify" && words.size() == 2 && juce::StringArray{"left", "center", "right"}.contains(words[1]))
    click(globals, editor->getJustifyButton(juce::StringArray{"left", "center", "right"}.indexOf(words[1])));
  else if (command == "size" && words.size() == 2 && snvtool::realArgument(words[1], v[0]))
    editor->getSizeSlider().setValue(v[0], juce::sendNotificationSync);
  else if (command == "size-steps" && words.size() == 3 && snvtool::realArgument(words[1], v[0]) && snvtool::realArgument(words[2], v[1]) &&
           std::abs(v[1] - v[0]) <= 1000)
  {
    // Steps by one in either direction, with a notification each time: 10 to 7 sets 10, 9, 8, 7.
    // An end that is not a whole number of steps away is not set itself, so 10 to 12.5 stops at
    // 12.
    const double step = v[1] >= v[0] ? 1 : -1;
    for (double value = v[0]; step > 0 ? value <= v[1] : value >= v[1]; value += step)
      editor->getSizeSlider().setValue(value, juce::sendNotificationSync);
  }
  else if ((command == "colour" || command == "background") && words.size() == 5 && snvtool::realArgument(words[1], v[0]) &&
           snvtool::realArgument(words[2], v[1]) && snvtool::realArgument(words[3], v[2]) && snvtool::realArgument(words[4], v[3]))
  {
    // The channels end up in a juce::Colour, which holds 8 bits for each, so the colour read back
    // from the box can differ slightly from the numbers given.
    const lumo::Color colour{float(v[0]), float(v[1]), float(v[2]), float(v[3])};
    if (!snvtool::pickColour(globals, [editor] { return editor->getOpenColourSelectors(); },
                             command == "colour" ? editor->getTextColourButton() : editor->getBackgroundButton(),
                             juce::Colour::fromFloatRGBA(colour.red, colour.green, colour.blue, colour.alpha)))
      say("Error: no colour selector opened");
  }
  else if (command == "student-edit" && words.size() == 2 && (words[1] == "on" || words[1] == "off"))
  {
    // A click flips the toggle, so it is made only when the state differs; otherwise "on" would
    // switch an enabled toggle off.
    if (editor->getStudentToggle().getToggleState() != (words[1] == "on"))
      click(globals, editor->getStudentToggle());
  }
  else if (command == "edit-id" && words.size() >= 2)
  {
    // Text goes in at the caret, so what the field already holds is not cleared first.
    juce::TextEditor& field = editor->getIdField();
    const juce::String text = words.joinIntoString(" ", 1);
    // Walks the text by code point, so a character outside the basic plane goes in whole. Events
    // run after each one, which lets the editor react to every partial identifier.
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
      field.insertTextAtCaret(juce::String::charToString(p.getAndAdvance()));
      deliver(globals, 10);
    }
  }
  else if (command == "symbol" && words.size() == 2)
  {
    // Buttons count from 1 here and from 0 in the editor, so "symbol 1" clicks button 0. The
    // digits-only test refuses words such as "2x", which getIntValue would read as 2.
    const int n = words[1].getIntValue();
    if (words[1].containsOnly("0123456789") && n >= 1 && n <= editor->getNumSymbolButtons())
      click(globals, editor->getSymbolButton(n - 1));
    else
      say("Error: no symbol button " + words[1]);
  }
  else if (command == "refresh" && words.size() == 1)
    editor->timerCallback();
  else if (command == "controls" && (words.size() == 1 || (words.size() == 2 && words[1] == "screen")))
    printControls(*editor, words.size() == 2);
  else
    return false;
  return true;
}

// The factory that was installed before is kept from the moment of construction, so the destructor
// can put it back.
SidePanelEditors::SidePanelEditors(Globals& globals, bool window) : previous(installEditors())
{
  installGeneratorDialog();
  // The same test as in loadDocumentTypefaces: whichever runs first fills the table, and the other
  // finds it loaded.
  if (window && globals.typefaces.typefaces.n() == 0)
  {
    snvtool::loadTable(globals.typefaces, findResourcesFolder());
    globals.collectCodePoints();
  }
}

SidePanelEditors::~SidePanelEditors()
{
  // Restores the earlier factory, so objects of this class must be destroyed in the reverse order
  // of their construction if their lifetimes overlap.
  EditPanel::installEditorFactory(std::move(previous));
}
