#pragma once
// A floating panel shown over a document's pages: a rounded frame that hosts
// one component, can be dragged inside its parent, and shows a close button
// while the mouse is over it. Tool panels use it as it stands; message boxes
// run it modally.
#include <juce_gui_basics/juce_gui_basics.h>

class TaskView : public juce::Component, public juce::Button::Listener
{
public:
  // Sized to the content plus (46, 38); its component ID is the title.
  TaskView(int type, const juce::String& title, juce::Component* content);
  ~TaskView() override;

  int getType() const { return type; }
  juce::Component* getContentComponent() const { return content; }
  bool isModal() const { return modal; }
  bool isTransient() const { return transient; }
  void setTransient(bool on) { transient = on; }
  juce::DrawableButton& getCloseButton() { return *closeButton; }

  // Runs the view modally when its parent is a document's frame (the modal
  // flags of the view and of the Globals are set meanwhile); 0 at once
  // without such a parent.
  int runModal();
  // Runs the view modally as a window of its own on the desktop (its close
  // button then only hides it); the caller placed it and removes it.
  int runModalOnDesktop();
  // Hides the view; a modal view's loop ends, any other view is deleted.
  static void dismiss(TaskView* view);
  // Sizes the view to its content again.
  static void fitToContent(TaskView* view);

  void resized() override;
  void paint(juce::Graphics& g) override;
  void mouseEnter(const juce::MouseEvent& event) override;
  void mouseExit(const juce::MouseEvent& event) override;
  void mouseDown(const juce::MouseEvent& event) override;
  void mouseDrag(const juce::MouseEvent& event) override;
  void inputAttemptWhenModal() override;
  // A key that reaches a modal view itself, while no control of its content
  // has the keys, goes to the content's first control.
  bool keyPressed(const juce::KeyPress& key) override;
  void buttonClicked(juce::Button* button) override;

private:
  int type;
  juce::Component* content;
  std::unique_ptr<juce::DrawableButton> closeButton;
  bool modal = false;
  bool transient = false;
  juce::Point<int> dragOrigin;
};

// Buttons, text editors, sliders, list boxes, table headers and scroll bars:
// a press on them never moves a task view.
bool isControlComponent(const juce::Component* component);
