/*
 * Plays the attachments menu of a document from script words and prints what it shows. Each menu
 * command builds and refreshes a menu of its own, so nothing is kept between calls except in the
 * document, where "attachments" reads the selected object's list.
 */
#include "devtools/snvtool/DocAttachments.h"

#include "document/Document.h"
#include "document/FlowObject.h"
#include "media/AttachmentsMenu.h"
#include "primitives/String.h"
#include "tests/support/ComponentTesting.h"

namespace
{
void say(const juce::String& line)
{
  prim::console << line << "\n";
}

// The items as a press on the menu shows them.
void printItems(AttachmentsMenu& menu)
{
  // A line reads "3 Title [x]" for a ticked item and "3 Title [ ]" for an unticked one; a disabled
  // item shows "disabled" whether ticked or not.
  for (juce::PopupMenu::MenuItemIterator it(*menu.getRootMenu()); it.next();)
  {
    const juce::PopupMenu::Item& item = it.getItem();
    juce::String line = juce::String(item.itemID) + " " + item.text;
    line << (item.isEnabled ? (item.isTicked ? " [x]" : " [ ]") : " disabled");
    say(line);
  }
}
} // namespace

bool runAttachmentCommand(Document& document, const juce::StringArray& words)
{
  const juce::String command = words[0];
  if (command == "attach-menu" && words.size() == 1)
  {
    AttachmentsMenu menu(document);
    menu.refresh();
    printItems(menu);
    return true;
  }
  // Digits are checked first because getIntValue would turn other text into 0 instead of failing.
  if (command == "attach-choose" && words.size() == 2 && words[1].containsOnly("0123456789") && words[1].isNotEmpty())
  {
    // The choice as the menu's pop-up makes it: pressed (the list rebuilt),
    // then the item chosen.
    AttachmentsMenu menu(document);
    menu.refresh();
    // Sent synchronously, so the menu's change handler has run when the call returns; the next
    // line delivers what it posted.
    menu.setSelectedId(words[1].getIntValue(), juce::sendNotificationSync);
    componenttest::deliverPendingMessages();
    // Id 0 is JUCE's value for no selection.
    say("menu shows \"" + (menu.getSelectedId() == 0 ? menu.getTextWhenNothingSelected() : menu.getText()) + "\"");
    return true;
  }
  if (command == "attachments" && words.size() == 1)
  {
    FlowObject* object = document.getSelectedFlowObject();
    // No selected object prints "attachments none", while an object with an empty list prints just
    // "attachments".
    if (object == nullptr)
    {
      say("attachments none");
      return true;
    }
    juce::String line = "attachments";
    for (prim::count i = 0; i < object->attachments.n(); ++i)
      line << " " << object->attachments[i].toString();
    say(line);
    return true;
  }
  return false;
}
