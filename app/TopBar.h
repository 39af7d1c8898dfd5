#pragma once
// The toolbar strip across the top of a document window, 48 pixels high:
// signing in, the community links, the grade, the buttons that add content,
// the timer, the grade button, "Past Due", the settings buttons and the
// edit-panel toggle.
#include "services/DocumentHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Framework;

class TopBar : public DocumentHandler, public juce::Component, public juce::Button::Listener
{
public:
  static constexpr int height = 48;

  TopBar(Document& document, Globals& globals, Framework& framework);
  ~TopBar() override;

  void paint(juce::Graphics& g) override;
  void resized() override;
  void buttonClicked(juce::Button* button) override;

  void setSignedIn(bool signedIn);
  bool isSignedIn() const { return signedIn; }
  // Past due and not graded yet.
  static bool isPastDue(const Document& document);

  // The children in the order of the bar's table, each with its name.
  juce::Array<juce::Component*> getTableOrder();

private:
  using Button = juce::DrawableButton;
  static constexpr auto style = juce::DrawableButton::ImageOnButtonBackground;
  Framework& framework;
  bool signedIn = false;

public:
  Button signInButton{"signin", style};
  Button chatButton{"Chat", style};
  Button emailButton{"Email", style};
  Button facebookButton{"Facebook", style};
  juce::Label gradeLabel{"GradeLabel"};
  Button teacherButton{"Teacher", style};
  Button scoreButton{"Score", style};
  Button textButton{"Text", style};
  Button questionButton{"Multiple Choice Question", style};
  Button imageButton{"Image", style};
  Button videoButton{"Video", style};
  Button audioButton{"Audio", style};
  Button startTimerButton{"StartTimer", style};
  juce::Label countdownLabel{"Timer2"};
  Button gradeButton{"GradeDoc", style};
  juce::Label pastDueLabel{"PastDueLabel"};
  Button documentButton{"Document", style};
  Button applicationButton{"Application", style};
  Button editPanelButton{"EditPanel", style};
};
