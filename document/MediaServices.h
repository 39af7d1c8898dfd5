#pragma once
// How the document opens its attached audio and video: the panels that play
// them belong to the media library above the document, which installs its
// services in the Globals.
#include <juce_gui_basics/juce_gui_basics.h>

class AudioResource;
class Document;
class FlowObject;
class VideoResource;

class MediaServices
{
public:
  virtual ~MediaServices() = default;
  // Loads the audio into the document's open audio panel, or into a new one,
  // and names the panel's content after the resource.
  virtual void openAudio(Document& document, AudioResource& resource) = 0;
  // The same with the video panel: the video's bytes, or its web address.
  virtual void openVideo(Document& document, VideoResource& resource) = 0;
  // A new component for the document's media panel of that kind (10 audio
  // recording, 15 video import, 16 audio import, 21 resource manager), or
  // none for another kind; the caller owns it.
  virtual juce::Component* makePanel(Document& document, int kind)
  {
    juce::ignoreUnused(document, kind);
    return nullptr;
  }
  // The object has just left the document's flow (its insertion undone,
  // deleted, cut). A score still playing stops: its editor, and with it the
  // only transport that could stop it, goes with it.
  virtual void objectRemoved(Document& document, FlowObject& object) { juce::ignoreUnused(document, object); }
};
