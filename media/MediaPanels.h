#pragma once
// The media library's services to the document: attached audio and video
// open in the document's audio and video panels.
#include "document/MediaServices.h"

class MediaPanels : public MediaServices
{
public:
  void openAudio(Document& document, AudioResource& resource) override;
  void openVideo(Document& document, VideoResource& resource) override;
  // The recording dialog (10), the import dialog for video (15) and audio
  // (16) and the resource inspector (21).
  juce::Component* makePanel(Document& document, int kind) override;
  // A score leaving the flow stops playing.
  void objectRemoved(Document& document, FlowObject& object) override;
};
