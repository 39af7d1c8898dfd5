#pragma once
// The sign-in panel: an e-mail field, a password field that shows bullets,
// the sign-in button and a switch to sign in as a visitor. It checks the
// input, signs in on the message thread, stores the credentials (the
// password only enciphered) and closes its task view on success, and marks
// the field the server refused.
#include <juce_gui_basics/juce_gui_basics.h>

class Globals;

class SignInControls : public juce::Component, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
  SignInControls(Globals& globals, const juce::String& user, const juce::String& password);
  ~SignInControls() override;
  void resized() override;
  void buttonClicked(juce::Button* button) override;
  void textEditorTextChanged(juce::TextEditor& editor) override;
  void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

  // Signs in; on 200 stores the credentials (not for a visitor), tells every
  // open document and dismisses the panel's task view. Returns the status.
  int signIn(const juce::String& name, const juce::String& password, bool visitor);
  // The trimmed text when it looks like an e-mail address, else empty.
  static juce::String validEmailOrEmpty(const juce::String& text);
  // Once the panel is on show: the keys go to the first field left to fill
  // (the password when the name is stored), its text selected, so that what
  // the user types lands in the panel, not in the document behind it.
  void takeKeys();

  Globals* const globals;
  juce::Label userLabel;
  juce::TextEditor userField{"user"};
  juce::Label passwordLabel;
  juce::TextEditor passwordField{"password", juce::juce_wchar(0x2022)};
  juce::TextButton signInButton;
  juce::ToggleButton visitorSwitch;
  const juce::String storedUser;
  const juce::String storedPassword;
  // The background of a field that needs attention.
  const juce::Colour highlightColour = juce::Colour(0xFFFFA07A).interpolatedWith(juce::Colours::white, 0.5f);

private:
  void setBackground(juce::TextEditor& field, juce::Colour colour);
  void setVisitor(bool on);
};
