#include "media/AttachmentsMenu.h"

#include "assets/ImageResource.h"
#include "assets/Resource.h"
#include "document/Document.h"
#include "document/FlowObject.h"
#include "document/ResourceUndo.h"
#include "services/Translation.h"

#include <climits>

namespace
{
// The audio or video resource an item names (item k is the resource at
// position k - 1), or none.
ResourceManager::Resource* chosenResource(Document& document, int item)
{
  ResourceManager* manager = document.getResourceManager();
  ResourceManager::Resource* resource = manager != nullptr ? manager->getResource(prim::int64(item) - 1) : nullptr;
  return dynamic_cast<ImageResource*>(resource) != nullptr ? nullptr : resource;
}
} // namespace

AttachmentsMenu::AttachmentsMenu(Document& document) : DocumentHandler(document, document.getGlobals())
{
  setSize(120, 24);
  // The text is its own key: the translation has none, so it reads as is.
  setTextWhenNothingSelected(translateKey("A/V Resources"));
  setTooltip(translateKey("InfoAudioVideo"));
  leaveTheKeys();
  addListener(this);
}

// A click leaves the keys with the page: the letter or arrow typed after
// looking at the clips went into the panel, not to the selected note.
void AttachmentsMenu::leaveTheKeys()
{
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  for (juce::Component* child : getChildren())
  {
    child->setWantsKeyboardFocus(false);
    child->setMouseClickGrabsKeyboardFocus(false);
  }
}

void AttachmentsMenu::lookAndFeelChanged()
{
  juce::ComboBox::lookAndFeelChanged();
  leaveTheKeys();
}

AttachmentsMenu::~AttachmentsMenu()
{
  removeListener(this);
}

void AttachmentsMenu::refresh()
{
  clear(juce::dontSendNotification);
  juce::PopupMenu& items = *getRootMenu();
  Document& document = getDocument();
  FlowObject* object = document.getSelectedFlowObject();
  ResourceManager* manager = document.getResourceManager();
  if (object != nullptr && manager != nullptr)
    for (prim::int64 i = 0; i < manager->getNumResources() && i < INT_MAX - 1; ++i)
    {
      ResourceManager::Resource* resource = manager->getResource(i);
      if (resource != nullptr && dynamic_cast<ImageResource*>(resource) == nullptr)
      {
        // An item needs text to be shown at all.
        const juce::String text = resource->comment.juceString();
        items.addItem(int(i + 1), text.isNotEmpty() ? text : juce::String("<empty>"), true,
                      object->hasAttachment(resource->id));
      }
    }
  if (getNumItems() == 0)
    items.addItem(1, "<No Resources>", false, false);
}

void AttachmentsMenu::mouseDown(const juce::MouseEvent& event)
{
  refresh();
  juce::ComboBox::mouseDown(event);
}

bool AttachmentsMenu::keyPressed(const juce::KeyPress& key)
{
  refresh();
  return juce::ComboBox::keyPressed(key);
}

void AttachmentsMenu::comboBoxChanged(juce::ComboBox*)
{
  Document& document = getDocument();
  FlowObject* object = document.getSelectedFlowObject();
  const int item = getSelectedId();
  // The box shows its title again; the change this sends comes back with no
  // item chosen and does nothing.
  setSelectedId(-1, juce::sendNotificationAsync);
  ResourceManager::Resource* resource = chosenResource(document, item);
  if (object == nullptr || resource == nullptr || item <= 0)
    return;
  document.beginNewTransaction();
  if (object->hasAttachment(resource->id))
    document.perform(new UndoRemoveResource(object, resource->id));
  else
    document.perform(new UndoAddResource(object, resource->id));
}
