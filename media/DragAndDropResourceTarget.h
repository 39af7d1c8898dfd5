#pragma once
// The drop area of the media import dialog. In video mode it takes a YouTube
// or Vimeo link, dragged as text or inside a web-location file; in audio mode
// one WAV, AIFF or FLAC file, or a video link dragged as text. Accepting only
// holds what was dropped and shows it; importDropped makes the resource.
#include "services/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DragAndDropResourceTarget : public DocumentHandler,
                                  public juce::Component,
                                  public juce::FileDragAndDropTarget,
                                  public juce::TextDragAndDropTarget
{
public:
  DragAndDropResourceTarget(Document& document, bool video);

  void paint(juce::Graphics& g) override;

  bool isInterestedInFileDrag(const juce::StringArray& files) override;
  void fileDragEnter(const juce::StringArray& files, int x, int y) override;
  void fileDragExit(const juce::StringArray& files) override;
  void filesDropped(const juce::StringArray& files, int x, int y) override;

  bool isInterestedInTextDrag(const juce::String& text) override;
  void textDragEnter(const juce::String& text, int x, int y) override;
  void textDragExit(const juce::String& text) override;
  void textDropped(const juce::String& text, int x, int y) override;

  // Holds the embed address of a YouTube or Vimeo link; false (holding an
  // empty address) for any other text.
  bool setVideoAddress(const juce::String& text);
  // Holds the audio file at the path when it exists and is a WAV, AIFF or
  // FLAC file by its extension (in any letter case); else holds none.
  bool setAudioFile(const juce::String& path);

  // Imports what was last accepted (a video address before an audio file)
  // into the document's resources and prints the resource, or "No
  // resource"; true when there is a resource.
  bool importDropped();

  bool isVideoMode() const { return videoMode; }
  bool isHovering() const { return hovering; }
  bool isDropped() const { return dropped; }
  const juce::URL& getAddress() const { return address; }
  const juce::File& getAudioFile() const { return audioFile; }
  // The text the area shows: the instructions, or what was dropped.
  juce::String getShownText() const;

private:
  juce::String message;
  bool videoMode;
  bool hovering = false;
  bool dropped = false;
  juce::URL address;
  juce::File audioFile;
};
