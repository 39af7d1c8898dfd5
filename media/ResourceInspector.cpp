/*
 * Lists a document's resources in a chooser, describes the chosen one or the whole collection, and
 * opens, deletes or exports it. Pressing the chooser rebuilds its items from the resource manager;
 * a change of selection then reaches comboBoxChanged, which rewrites the description and enables
 * the buttons to suit. No resource pointer is stored: every action looks the selection up again by
 * its item identifier, and checks or looks up again by resource id once a dialog has run.
 * Selection and button handling both hold the globals' lock.
 */
#include "media/ResourceInspector.h"

#include "assets/ImageResource.h"
#include "document/Document.h"
#include "document/Messenger.h"
#include "media/AudioControls.h"
#include "primitives/String.h"
#include "services/FileChoosers.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/TaskWindow.h"
#include "services/Translation.h"

#include <cmath>

namespace
{
// An image viewer's window: closing it deletes viewer and window, and one
// still open when the program ends goes with the framework's shutdown.
class ImageViewerWindow : public TaskWindow, private juce::DeletedAtShutdown
{
public:
  ImageViewerWindow(ImageViewer* viewer) : TaskWindow("Image Viewer", viewer, true, false) {}
  ~ImageViewerWindow() override
  {
    // The viewer is taken before the window lets go of it, and deleted at the end of this scope,
    // once clearContentComponent has detached it.
    std::unique_ptr<juce::Component> content(getContentComponent());
    clearContentComponent();
  }
};

// "N bytes (X.XXX MB)".
juce::String sizeText(prim::int64 bytes)
{
  // Megabytes are decimal, not 1048576 bytes: 2500000 bytes count as 2.5 MB.
  return juce::String(bytes) + " bytes (" + prim::NumberText(double(bytes) / 1000000.0, 3).c_str() + " MB)";
}

juce::String line(const char* key, const juce::String& value)
{
  return translateKey(key) + ": " + value + "\n";
}
} // namespace

ResourceInspector::ResourceComboBox::ResourceComboBox(ResourceManager* manager) : manager(manager)
{
}

void ResourceInspector::ResourceComboBox::mouseDown(const juce::MouseEvent& event)
{
  // The base class opens the popup from the items present, so they must be rebuilt first. Pressing
  // the chooser therefore also drops the current selection.
  refill();
  juce::ComboBox::mouseDown(event);
}

void ResourceInspector::ResourceComboBox::refill()
{
  clear(juce::sendNotificationAsync);
  if (manager == nullptr)
    return;
  // A position without a resource is skipped but still uses up its number, so identifiers stay
  // tied to manager positions. The + 1 is needed because a combo box reserves identifier 0 for no
  // selection: the resource at position 2 gets 3, which getSelectedResource turns back into 2.
  for (prim::int64 i = 0; i < manager->getNumResources(); ++i)
    if (ResourceManager::Resource* resource = manager->getResource(i))
      addItem(shownComment(*resource), int(i + 1));
}

juce::String ResourceInspector::shownComment(const ResourceManager::Resource& resource)
{
  const juce::String comment = resource.comment.juceString();
  return comment.isEmpty() ? "(" + translateKey("LabelEmpty").toLowerCase() + ")" : comment;
}

ResourceInspector::ResourceInspector(Document& document)
    : DocumentHandler(document, document.getGlobals()), juce::Component("ResourceInspector"),
      chooser(document.getResourceManager())
{
  openButton.setButtonText(translateKey("LabelOpen"));
  deleteButton.setButtonText(translateKey("LabelDelete"));
  exportButton.setButtonText(translateKey("LabelExport"));
  setVisible(true);
  for (juce::TextButton* button : {&openButton, &deleteButton, &exportButton})
  {
    addAndMakeVisible(*button);
    // Nothing is selected yet; comboBoxChanged enables the buttons later.
    button->setEnabled(false);
    button->addListener(this);
  }
  addAndMakeVisible(description);
  description.setMultiLine(true, false);
  description.setReadOnly(true);
  description.setColour(juce::TextEditor::outlineColourId, juce::Colour(0xff808080));
  addAndMakeVisible(chooser);
  chooser.setTextWhenNothingSelected(translateKey("LabelSelectResource"));
  chooser.addListener(this);
  // This calls resized() at once, so the children and the button texts it measures must be in
  // place by now.
  setSize(600, 168);
  // No selection change has happened yet, so the totals are written directly.
  describe(nullptr);
}

ResourceInspector::~ResourceInspector() = default;

void ResourceInspector::resized()
{
  // Widths follow the translated texts, so the row is laid out from the right and the chooser
  // takes what remains. With three buttons 60 wide in a width of 600, Delete starts at 540, Export
  // at 472 and Open at 404, leaving the chooser 396.
  for (juce::TextButton* button : {&openButton, &deleteButton, &exportButton})
    button->changeWidthToFitText(24);
  deleteButton.setTopRightPosition(getWidth(), 0);
  exportButton.setTopRightPosition(deleteButton.getX() - 8, 0);
  openButton.setTopRightPosition(exportButton.getX() - 8, 0);
  chooser.setBounds(0, 0, juce::jmax(0, openButton.getX() - 8), 24);
  description.setBounds(0, 32, getWidth(), juce::jmax(0, getHeight() - 32));
}

ResourceManager::Resource* ResourceInspector::getSelectedResource() const
{
  // Items are identified by list position + 1, whatever items precede them.
  const int index = chooser.getSelectedId() - 1;
  ResourceManager* manager = getDocument().getResourceManager();
  // No selection has identifier 0 and so index -1. The upper bound catches an item that has
  // outlived its resource since the list was filled.
  if (manager == nullptr || index < 0 || index >= manager->getNumResources())
    return nullptr;
  return manager->getResource(index);
}

void ResourceInspector::comboBoxChanged(juce::ComboBox*)
{
  const juce::ScopedLock hold(getGlobals().lock);
  ResourceManager::Resource* resource = getSelectedResource();
  describe(resource);
  openButton.setEnabled(resource != nullptr);
  deleteButton.setEnabled(resource != nullptr);
  // A resource that fails its check can still be opened or deleted, but not exported.
  exportButton.setEnabled(resource != nullptr && resource->check());
}

void ResourceInspector::describe(ResourceManager::Resource* resource)
{
  juce::String text;
  if (resource != nullptr)
  {
    text << line("LabelUUID", resource->id.toString());
    text << line("LabelSize", sizeText(resource->getDataSize()));
    text << line("LabelComment", shownComment(*resource));
    if (auto* image = dynamic_cast<ImageResource*>(resource))
    {
      text << line("LabelWidth", juce::String(image->size.x));
      text << line("LabelHeight", juce::String(image->size.y));
    }
    else if (auto* audio = dynamic_cast<AudioResource*>(resource))
    {
      const double rate = audio->sampleRate;
      // Converting a NaN, an infinity or a value beyond the integer's range is undefined in C++,
      // so such rates are shown as 0. Others lose their fraction: 44100.5 gives 44100.
      text << line("LabelSamplingRate",
                   juce::String(std::isfinite(rate) && std::abs(rate) < 1e15 ? juce::int64(rate) : juce::int64(0)));
      text << line("LabelSampleSize", juce::String(audio->bitsPerSample) + " bit");
      text << line("LabelChannels", juce::String(audio->numChannels));
      text << line("LabelNumberOfSamples", juce::String(audio->numSamples));
    }
    else if (dynamic_cast<VideoResource*>(resource) != nullptr)
    {
      const juce::URL address = resource->getAddress();
      if (!address.isEmpty())
        text << line("LabelVideoURL", address.toString(true));
    }
  }
  else
  {
    ResourceManager* manager = getDocument().getResourceManager();
    const prim::int64 count = manager != nullptr ? manager->getNumResources() : 0;
    // A 64-bit sum: several large videos would overflow 32 bits.
    prim::int64 total = 0;
    for (prim::int64 i = 0; i < count; ++i)
      if (ResourceManager::Resource* each = manager->getResource(i))
        total += each->getDataSize();
    text << line("LabelNumberOfResources", juce::String(count));
    text << line("LabelTotalSizeResource", sizeText(total));
  }
  description.setText(text, juce::dontSendNotification);
}

void ResourceInspector::buttonClicked(juce::Button* button)
{
  const juce::ScopedLock hold(getGlobals().lock);
  Document& document = getDocument();
  ResourceManager::Resource* resource = getSelectedResource();
  if (button == &openButton && resource != nullptr)
  {
    if (auto* image = dynamic_cast<ImageResource*>(resource))
    {
      auto* viewer = new ImageViewer(image->image);
      viewer->setName(image->id.toString());
      new ImageViewerWindow(viewer);
    }
    else
      document.OpenAttachment(resource->id);
  }
  else if (button == &deleteButton && resource != nullptr)
  {
    // Copied before the question is shown, because the resource pointer may be stale afterwards;
    // everything below goes by this id.
    const ResourceId id = resource->id;
    const int answer = showChoice(translateKey("LabelDeleteResource"), translateKey("InfoDeleteResource"),
                                  translateKey("LabelYes"), translateKey("LabelCancel"), &document, 1, false);
    if (answer == 0)
      return;
    // The question's loop may have let the resource go meanwhile.
    ResourceManager* manager = document.getResourceManager();
    // The audio panel plays a resource's bytes in place: it lets go of them
    // before they go.
    if (auto* audio = dynamic_cast<AudioControls*>(document.getPanelContent(8)))
      if (audio->getName() == id.toString())
        audio->reset();
    if (manager != nullptr)
      manager->removeResource(id);
    Messenger::postPacket(document, 3, 0, nullptr);
    chooser.refill();
    // The chooser is left without items until the next press refills it. The notification arrives
    // later and brings back the totals and the disabled buttons.
    chooser.clear(juce::sendNotificationAsync);
  }
  else if (button == &exportButton && resource != nullptr)
  {
    const juce::String extension = resource->getFileExtension();
    const juce::String pattern = extension.isEmpty() ? juce::String() : "*." + extension;
    const ResourceId id = resource->id;
    const juce::File file = browseForFileToSave(getGlobals(), translateKey("Export Resource"), "exported", pattern);
    if (file == juce::File())
      return;
    // The dialog's loop may have let the resource go meanwhile.
    ResourceManager* manager = document.getResourceManager();
    // The old pointer is only compared here, and used again only if the manager still holds that
    // same object under the id.
    if (manager == nullptr || manager->findResource(id) != resource)
      return;
    if (!resource->exportFile(file))
      prim::console << "Could not export resource to file " << file.getFullPathName() << ".\n";
  }
}

ImageViewer::ImageViewer(const juce::Image& picture) : picture(picture)
{
  // A picture whose stored bytes do not decode has no pixels: sized to it,
  // the window was a speck with nothing to say.
  if (picture.isValid())
    setSize(picture.getWidth(), picture.getHeight());
  else
    setSize(360, 100);
  setVisible(true);
}

void ImageViewer::paint(juce::Graphics& g)
{
  // The whole picture is scaled to the component, so resizing the window can change its
  // proportions.
  if (picture.isValid())
    g.drawImage(picture, 0, 0, getWidth(), getHeight(), 0, 0, picture.getWidth(), picture.getHeight(), false);
  else
  {
    g.setColour(juce::Colours::white);
    g.setFont(14.0f);
    // In the initial 360 by 100 area the text gets 340 by 80, on three lines at most.
    g.drawFittedText("The picture's stored data cannot be decoded, so it cannot be shown.",
                     getLocalBounds().reduced(10), juce::Justification::centred, 3);
  }
}
