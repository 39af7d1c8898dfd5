#pragma once
// The sign-in form as the shell shows it until the cloud client brings its
// own: the user name in a field, the password in a field that hides it, and
// a sign-in button that asks the network manager and, on success, closes
// the form's task view.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class Globals;

class SignInControls : public juce::Component
{
public:
  SignInControls(Globals& globals, const juce::String& user, const juce::String& password);
  ~SignInControls() override;
  void resized() override;

  // Signs in with the fields' text; true on success (the form's task view
  // is then dismissed, after the click has been handled).
  bool signIn();

  juce::TextEditor userField{"user"};
  juce::TextEditor passwordField{"password", juce::juce_wchar(0x2022)};
  juce::TextButton signInButton{"Sign In"};
  // Called after a successful sign-in.
  std::function<void()> onSignedIn;

private:
  Globals& globals;
};
