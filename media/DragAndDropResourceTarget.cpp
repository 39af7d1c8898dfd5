/*
 * Holds a video address or an audio file taken from a drag and turns it into a document resource
 * on request. The interest queries do the real work: they validate the dragged data and store it
 * in address or audioFile, so the enter and drop callbacks ignore their arguments and only change
 * flags. Leaving the area clears what was stored. importDropped reads those two fields and not the
 * flags, so values given directly through the setters can be imported too.
 */
#include "media/DragAndDropResourceTarget.h"

#include "assets/EmbedAddress.h"
#include "assets/Resource.h"
#include "document/Document.h"
#include "primitives/RegularFile.h"
#include "primitives/String.h"
#include "services/Globals.h"
#include "services/Translation.h"

namespace
{
// hasFileExtension splits this list at the semicolons, ignores case and takes an entry with or
// without its leading dot.
const char* const audioExtensions = ".wav;aif;aiff;flac";
// A web-location file is a small property list; anything larger is not one.
const juce::int64 maximumLocationFileBytes = 64 * 1024;

// The address a web-location file holds: the text between "<string>" and
// "</string>" on the line after the one that begins with "<key>URL" (lines
// trimmed, empty ones dropped). False when the file is too large or has no
// such pair of lines.
bool readLocationFile(const juce::File& file, juce::String& address)
{
  // A FIFO or a device would hang the read.
  if (!prim::IsReadableRegularFile(file.getFullPathName().toRawUTF8()) ||
      file.getSize() > maximumLocationFileBytes)
    return false;
  juce::MemoryBlock bytes;
  if (!file.loadFileAsData(bytes))
    return false;
  juce::StringArray lines;
  lines.addLines(prim::TextFromUTF8(bytes.getData(), prim::count(bytes.getSize())));
  lines.trim();
  lines.removeEmptyStrings();
  for (int i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].startsWith("<key>URL") && lines[i + 1].startsWith("<string>"))
    {
      const juce::String& line = lines[i + 1];
      // The opening tag takes 8 characters and the closing one 9, so a 20-character line yields
      // substring(8, 11), the 3 between them. At 17 or fewer the address is empty, though the pair
      // still counts as found.
      address = line.length() > 17 ? line.substring(8, line.length() - 9) : juce::String();
      return true;
    }
  return false;
}
} // namespace

DragAndDropResourceTarget::DragAndDropResourceTarget(Document& document, bool video)
    : DocumentHandler(document, document.getGlobals()), videoMode(video)
{
  message = translateKey(video ? "InfoAskVideoUrl" : "InfoAskAudioFile") + "\n\n" + translateKey("InfoImportHelp");
}

juce::String DragAndDropResourceTarget::getShownText() const
{
  if (dropped && videoMode && !address.isEmpty())
    return address.toString(true);
  // The file is looked up again at each paint, so the instructions return if it has been deleted
  // since the drop.
  if (dropped && !videoMode && audioFile.existsAsFile())
    return audioFile.getFullPathName();
  return message;
}

void DragAndDropResourceTarget::paint(juce::Graphics& g)
{
  g.fillAll(juce::Colours::white);
  if (hovering)
  {
    g.setColour(getGlobals().getColour("LassoOutlineColor"));
    g.drawRect(getLocalBounds(), 2);
  }
  g.setColour(juce::Colours::black);
  g.setFont(14.0f);
  g.drawFittedText(getShownText(), getLocalBounds().reduced(10, 0), juce::Justification::centred, 4);
}

bool DragAndDropResourceTarget::setVideoAddress(const juce::String& text)
{
  address = getEmbedAddress(text);
  return !address.isEmpty();
}

bool DragAndDropResourceTarget::setAudioFile(const juce::String& path)
{
  // getChildFile takes an absolute path as it is and resolves a relative one against the working
  // directory. The empty path is caught first because it would give the working directory itself.
  audioFile = path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile(path);
  if (audioFile == juce::File())
    return false;
  if (audioFile.existsAsFile() && audioFile.hasFileExtension(audioExtensions))
    return true;
  audioFile = juce::File();
  return false;
}

bool DragAndDropResourceTarget::isInterestedInFileDrag(const juce::StringArray& files)
{
  if (files.size() != 1)
    return false;
  if (!videoMode)
    return setAudioFile(files[0]);
  const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(files[0]);
  juce::String text;
  // The file is read only once it is known to exist and to have the right extension.
  if (files[0].isEmpty() || !file.existsAsFile() || !file.hasFileExtension("webloc") || !readLocationFile(file, text))
    return false;
  return setVideoAddress(text);
}

void DragAndDropResourceTarget::fileDragEnter(const juce::StringArray&, int, int)
{
  hovering = true;
  dropped = false;
  repaint();
}

void DragAndDropResourceTarget::fileDragExit(const juce::StringArray&)
{
  hovering = false;
  dropped = false;
  // A drag that leaves withdraws what the interest query stored, so a later importDropped does not
  // import it.
  audioFile = juce::File();
  address = juce::URL();
  repaint();
}

void DragAndDropResourceTarget::filesDropped(const juce::StringArray&, int, int)
{
  hovering = false;
  dropped = true;
  repaint();
}

bool DragAndDropResourceTarget::isInterestedInTextDrag(const juce::String& text)
{
  return setVideoAddress(text);
}

void DragAndDropResourceTarget::textDragEnter(const juce::String&, int, int)
{
  hovering = true;
  dropped = false;
  repaint();
}

void DragAndDropResourceTarget::textDragExit(const juce::String&)
{
  hovering = false;
  dropped = false;
  audioFile = juce::File();
  address = juce::URL();
  repaint();
}

void DragAndDropResourceTarget::textDropped(const juce::String&, int, int)
{
  hovering = false;
  dropped = true;
  repaint();
}

bool DragAndDropResourceTarget::importDropped()
{
  ResourceManager* manager = getDocument().getResourceManager();
  ResourceManager::Resource* resource = nullptr;
  // An address wins over a file. The file is checked again because it may have been removed after
  // it was accepted.
  if (manager != nullptr && !address.isEmpty())
    resource = manager->importResource<VideoResource>(address.toString(true));
  else if (manager != nullptr && audioFile.existsAsFile() && audioFile.hasFileExtension(audioExtensions))
    resource = manager->importResource<AudioResource>(audioFile.getFullPathName());
  ResourceManager::printResource(resource);
  return resource != nullptr;
}
