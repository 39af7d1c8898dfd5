#pragma once
// The toolbar strip across the top of a document window, 48 pixels high.
// Now it holds what the document drives: the timed assignment's start button
// and countdown label, the grade button and the grade label, and the
// sign-in state.
#include "app/core/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Framework;

class TopBar : public DocumentHandler, public juce::Component
{
public:
  static constexpr int height = 48;

  TopBar(Document& document, Globals& globals, Framework& framework);
  ~TopBar() override;

  void paint(juce::Graphics& g) override;
  void resized() override;

  void setSignedIn(bool signedIn);
  bool isSignedIn() const { return signedIn; }

  juce::DrawableButton startTimerButton{"StartTimer", juce::DrawableButton::ImageOnButtonBackground};
  juce::Label countdownLabel{"Timer2"};
  juce::DrawableButton gradeButton{"GradeDoc", juce::DrawableButton::ImageOnButtonBackground};
  juce::Label gradeLabel{"GradeLabel"};

private:
  Framework& framework;
  bool signedIn = false;
};
