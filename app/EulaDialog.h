#pragma once
// The end-user agreement shown at the first start of each login name: the
// agreement's text with a button to accept it and one to quit. Its caller
// runs it modally and reads accepted afterwards.
#include "services/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EulaDialog : public DocumentHandler, public juce::Component, public juce::Button::Listener
{
public:
  explicit EulaDialog(Document& document);
  ~EulaDialog() override;

  void resized() override;
  void buttonClicked(juce::Button* button) override;

  // The built-in agreement: one line per entry, headings beginning "/b".
  static juce::StringArray getAgreementLines();

  juce::TextEditor text;
  juce::TextButton quitButton;
  juce::TextButton acceptButton;
  bool accepted = false;
};

// The picture laid over the first window's pages at start-up.
class SonavertSplash : public juce::Component
{
public:
  SonavertSplash(int width, int height);
  void paint(juce::Graphics& g) override;
  void resized() override;

  // The splash picture, 1616 by 1000, from the framework's image cache.
  static juce::Image getPicture();
};
