#pragma once
// The body of a message box: an optional 50-pixel icon column, a title line,
// the message, one to three buttons and, for long tasks, a progress bar. The
// pressed button becomes the box's result; a task view shows the box.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class InfoComponent : public juce::Component, public juce::Button::Listener
{
public:
  static constexpr int rowHeight = 24;
  static constexpr int margin = 8;
  static constexpr int buttonWidth = 80;
  static constexpr int iconWidth = 50;
  static constexpr int defaultWidth = 500;

  // kind 0 no icon, 1 the success icon, 2 the warning icon. width 0 means
  // 500, height 0 a height from the lines, lines 1 counts the message's
  // lines at that width.
  InfoComponent(int kind, const juce::String& title, const juce::String& message, bool yesNo,
                const juce::String& firstText, const juce::String& secondText, const juce::String& thirdText,
                int width, int height, int lines, bool withProgress);
  ~InfoComponent() override;

  void buttonClicked(juce::Button* button) override;
  // Return presses the first button, the default, which has the keys when
  // the box shows; Escape the way out: the third button, else the second,
  // else the only one.
  bool keyPressed(const juce::KeyPress& key) override;
  juce::Button* getEscapeButton() const;

  // Stores the result and ends the modal loop on show.
  static void closeWithResult(InfoComponent* box, int result);

  // 3 until a button is pressed; then 1 first, 2 second, 0 any other.
  int getResult() const { return result; }
  double& getProgress() { return progress; }
  juce::Component& getBody() { return body; }
  juce::Label* getTitleLabel() const { return titleLabel.get(); }
  juce::Label* getMessageLabel() const { return messageLabel.get(); }
  juce::TextButton* getFirstButton() const { return firstButton.get(); }
  juce::TextButton* getSecondButton() const { return secondButton.get(); }
  juce::TextButton* getThirdButton() const { return thirdButton.get(); }
  juce::ProgressBar* getProgressBar() const { return progressBar.get(); }
  juce::DrawablePath* getIcon() const { return icon.get(); }

private:
  juce::Component body;
  std::unique_ptr<juce::Label> titleLabel;
  std::unique_ptr<juce::Label> messageLabel;
  std::unique_ptr<juce::TextButton> firstButton;
  std::unique_ptr<juce::TextButton> secondButton;
  std::unique_ptr<juce::TextButton> thirdButton;
  std::unique_ptr<juce::ProgressBar> progressBar;
  std::unique_ptr<juce::DrawablePath> icon;
  int result = 3;
  double progress = -1.0;
};

// The number of lines of the text laid out in the font within the width.
int countTextLines(const juce::String& text, const juce::Font& font, int width);
// The system alert sound through the default look and feel.
void playAlertSound();
