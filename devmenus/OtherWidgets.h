#pragma once
// Two small developer widgets shown as document tool panels: the
// attachments combo box on its own, and a key chooser that makes a key code
// from a key-signature picture and a mode.
#include "services/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AttachmentsMenu;
class Document;

namespace devmenus
{
class AttachmentsMenuWidget : public juce::Component, public DocumentHandler
{
public:
  explicit AttachmentsMenuWidget(Document& document);
  ~AttachmentsMenuWidget() override;

  std::unique_ptr<AttachmentsMenu> menu;
};

class KeyChooser : public juce::Component, public DocumentHandler, public juce::Button::Listener
{
public:
  explicit KeyChooser(Document& document);
  ~KeyChooser() override;

  // The key-signature index of button n: 8 for none (buttons 0 and 8), 8 + s
  // for s sharps (buttons 1 to 7), 8 - f for f flats (buttons 9 to 15).
  static int keyIndexOfButton(int n);
  // The staff with a treble clef, the key signature of the index and a heavy
  // bar line, 240 x 200 on a transparent ground; drawn once per index.
  static juce::Image keySignaturePicture(Document& document, int index);

  void addKeyButton(int n, int x0, int y0, int cellWidth, int cellHeight);
  void paint(juce::Graphics& g) override;
  void buttonClicked(juce::Button* button) override;

  short getKeyIndex() const { return keyIndex; }
  short getMode() const { return mode; }
  short getKey() const { return key; }

  juce::OwnedArray<juce::ImageButton> keyButtons;
  std::unique_ptr<juce::ToggleButton> majorToggle, minorToggle;
  std::unique_ptr<juce::TextButton> okButton;

private:
  short keyIndex = 0;
  short mode = 0;
  short key = 0;
};
} // namespace devmenus
