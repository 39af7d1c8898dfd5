#include "media/MediaPanels.h"

#include "assessment/NotationFlow.h"
#include "document/Document.h"
#include "media/AskAudioVideoResource.h"
#include "media/AudioControls.h"
#include "media/ResourceInspector.h"
#include "media/VideoViewer.h"
#include "assets/Resource.h"
#include "primitives/String.h"
#include "services/Globals.h"

namespace
{
// The open panel's content of that type when it is a T, else a new T opened
// in a panel of the type; none when no panel could be opened.
template <class T>
T* panelContent(Document& document, prim::uint32 type, T* (*make)(Document&))
{
  if (auto* open = dynamic_cast<T*>(document.getPanelContent(type)))
    return open;
  T* made = make(document);
  document.openPanel(type, made);
  if (document.getPanelContent(type) != made)
  {
    delete made;
    return nullptr;
  }
  return made;
}
} // namespace

void MediaPanels::openAudio(Document& document, AudioResource& resource)
{
  AudioControls* controls =
      panelContent<AudioControls>(document, 8, [](Document& d) { return new AudioControls(d, false); });
  if (controls == nullptr)
    return;
  // The panel plays the resource's own bytes in place.
  if (resource.data != nullptr)
    controls->loadData(*resource.data);
  else
    controls->reset();
  controls->setName(resource.id.toString());
}

void MediaPanels::openVideo(Document& document, VideoResource& resource)
{
  // The web view's child process shows its page on the X display: without
  // one (a headless run) no video can show, and its failing child is not
  // started at all.
  if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    return;
  VideoViewer2* viewer = panelContent<VideoViewer2>(document, 9, [](Document& d) { return new VideoViewer2(d); });
  if (viewer == nullptr)
    return;
  const juce::URL address = resource.getAddress();
  if (address.isEmpty())
    viewer->playData(resource.data != nullptr ? *resource.data : juce::MemoryBlock());
  else
  {
    prim::console << "video URL = " << address.toString(false) << "\n";
    viewer->playAddress(address.toString(true));
  }
  viewer->setName(resource.id.toString());
}

juce::Component* MediaPanels::makePanel(Document& document, int kind)
{
  if (kind == 15 || kind == 16)
    return new AskAudioVideoResource(document, kind == 15);
  if (kind == 21)
    return new ResourceInspector(document);
  if (kind == 10)
    return new AudioRecordingComponent(document);
  return nullptr;
}

void MediaPanels::objectRemoved(Document& document, FlowObject& object)
{
  Globals& globals = document.getGlobals();
  const juce::ScopedLock application(globals.lock);
  AudioMidiService* player = globals.audioMidiManager.get();
  auto* score = dynamic_cast<NotationFlow*>(&object);
  if (player != nullptr && score != nullptr && player->isPlayingSource(score->getMusic()))
    player->rewind();
}
