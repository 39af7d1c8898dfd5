#include "app/SignInControls.h"

#include "services/Globals.h"
#include "services/TaskView.h"
#include "services/Translation.h"

SignInControls::SignInControls(Globals& globals, const juce::String& user, const juce::String& password)
    : globals(globals)
{
  setName("SignInControls");
  userField.setText(user, false);
  passwordField.setText(password, false);
  userField.setTextToShowWhenEmpty(translateKey("LabelUsername"), juce::Colours::grey);
  passwordField.setTextToShowWhenEmpty(translateKey("LabelPassword"), juce::Colours::grey);
  signInButton.setButtonText(translateKey("LabelSignIn"));
  signInButton.setComponentID("signin");
  signInButton.onClick = [this] { signIn(); };
  addAndMakeVisible(userField);
  addAndMakeVisible(passwordField);
  addAndMakeVisible(signInButton);
  setSize(260, 110);
}

SignInControls::~SignInControls() = default;

void SignInControls::resized()
{
  juce::Rectangle<int> area = getLocalBounds().reduced(4);
  userField.setBounds(area.removeFromTop(28));
  area.removeFromTop(6);
  passwordField.setBounds(area.removeFromTop(28));
  area.removeFromTop(8);
  signInButton.setBounds(area.removeFromTop(28).withSizeKeepingCentre(120, 28));
}

bool SignInControls::signIn()
{
  const juce::ScopedLock hold(globals.lock);
  if (!globals.network->signIn(userField.getText(), passwordField.getText()))
    return false;
  if (onSignedIn)
    onSignedIn();
  // The view goes with this form: after the click that asked for it.
  juce::Component::SafePointer<TaskView> view(findParentComponentOfClass<TaskView>());
  juce::MessageManager::callAsync([view] {
    if (TaskView* shown = view.getComponent())
      TaskView::dismiss(shown);
  });
  return true;
}
