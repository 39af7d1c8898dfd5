/*
 * Turns clicks and keys in the panel into a NetworkManager::login() call and shows its outcome on
 * the fields. Return, once both fields hold text, clicks the sign-in button, so both routes pass
 * the checks in buttonClicked() before signIn() runs. A field is marked by its background:
 * highlighted when its input is missing or refused, white again once its text changes. Code that
 * marks a field therefore sets its text without a change notification.
 */
#include "app/SignInControls.h"

#include "document/Document.h"
#include "network/NetworkManager.h"
#include "services/Cipher.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/TaskView.h"
#include "services/Translation.h"

SignInControls::SignInControls(Globals& g, const juce::String& user, const juce::String& password)
    : globals(&g), storedUser(user), storedPassword(password)
{
  setName("SignInControls");
  userLabel.setText(translateKey("LabelUsername") + ":", juce::dontSendNotification);
  userField.setInputRestrictions(48);
  userField.setTooltip(translateKey("TipUsername"));
  passwordLabel.setText(translateKey("LabelPassword") + ":", juce::dontSendNotification);
  passwordField.setInputRestrictions(32);
  passwordField.setTooltip(translateKey("TipPassword"));
  signInButton.setButtonText(translateKey("LabelTavrikSignIn"));
  signInButton.setTooltip(translateKey("TipTavrikSignIn"));
  signInButton.setComponentID("signin");
  visitorSwitch.setButtonText(translateKey("LabelSignInAsVisitor"));
  visitorSwitch.setTooltip(translateKey("TipDemoSignIn"));
  visitorSwitch.setComponentID("visitor");
  setVisible(true);
  for (juce::Component* child : std::initializer_list<juce::Component*>{
           &userLabel, &userField, &passwordLabel, &passwordField, &signInButton, &visitorSwitch})
    addAndMakeVisible(child);
  // Filled before the listeners are added, so the stored text sets off no callback.
  userField.setText(user, false);
  passwordField.setText(password, false);
  userField.addListener(this);
  passwordField.addListener(this);
  signInButton.addListener(this);
  visitorSwitch.addListener(this);
  // Comes last because it runs resized(), which measures the button texts set above. The height of
  // 120 holds four rows of 24 with gaps of 8.
  setSize(300, 120);
}

SignInControls::~SignInControls() = default;

void SignInControls::resized()
{
  const int w = getWidth();
  // Supplies the height that changeWidthToFitText() keeps; the width of 100 gives way to what the
  // text needs.
  visitorSwitch.setSize(100, 24);
  visitorSwitch.changeWidthToFitText();
  visitorSwitch.setTopLeftPosition(0, 0);
  signInButton.changeWidthToFitText(24);
  userLabel.setBounds(0, 32, 64, 24);
  userField.setBounds(userLabel.getRight() + 4, 32, w - (userLabel.getRight() + 4), 24);
  passwordLabel.setBounds(userLabel.getX(), 64, 64, 24);
  passwordField.setBounds(passwordLabel.getRight() + 4, 64, w - (passwordLabel.getRight() + 4), 24);
  signInButton.setTopLeftPosition((w - signInButton.getWidth()) / 2, 96);
}

juce::String SignInControls::validEmailOrEmpty(const juce::String& text)
{
  const juce::String trimmed = text.trim();
  const int at = trimmed.indexOfChar('@');
  const int dot = trimmed.lastIndexOfChar('.');
  if (at > 0 && dot >= at + 2 && !trimmed.endsWithChar('.'))
    return trimmed;
  return {};
}

void SignInControls::takeKeys()
{
  juce::TextEditor& field = userField.isEmpty() ? userField : passwordField;
  field.grabKeyboardFocus();
  field.selectAll();
}

void SignInControls::setBackground(juce::TextEditor& field, juce::Colour colour)
{
  field.setColour(juce::TextEditor::backgroundColourId, colour);
  field.repaint();
}

void SignInControls::setVisitor(bool on)
{
  userLabel.setEnabled(!on);
  passwordLabel.setEnabled(!on);
  if (on)
  {
    for (juce::TextEditor* field : {&userField, &passwordField})
    {
      // Cleared without a notification, so textEditorTextChanged() does not run and the white
      // background is set by hand.
      field->setText({}, false);
      setBackground(*field, juce::Colours::white);
      field->setEnabled(false);
    }
    return;
  }
  userField.setEnabled(true);
  // Brings back the text given to the constructor, not what was typed before the switch went on.
  userField.setText(storedUser, true);
  passwordField.setEnabled(true);
  passwordField.setText(storedPassword, true);
}

void SignInControls::buttonClicked(juce::Button* button)
{
  // Held until signIn() returns, so for the whole login() call too.
  const juce::ScopedLock hold(globals->lock);
  if (button == &visitorSwitch)
  {
    setVisitor(visitorSwitch.getToggleState());
    return;
  }
  if (button != &signInButton)
    return;
  if (visitorSwitch.getToggleState())
  {
    signIn({}, {}, true);
    return;
  }
  const juce::String name = validEmailOrEmpty(userField.getText());
  if (name.isEmpty())
  {
    // A change notification here would make textEditorTextChanged() paint the highlight white
    // again. Both fields are checked before giving up, so both can be marked by one click.
    userField.setText({}, false);
    setBackground(userField, highlightColour);
  }
  const juce::String password = passwordField.getText();
  if (password.isEmpty())
  {
    passwordField.setText({}, false);
    setBackground(passwordField, highlightColour);
  }
  if (name.isNotEmpty() && password.isNotEmpty())
    signIn(name, password, false);
}

int SignInControls::signIn(const juce::String& name, const juce::String& password, bool visitor)
{
  const int status = globals->network->login(name, password, false, visitor);
  if (status == 200)
  {
    if (!visitor && globals->settings != nullptr)
    {
      globals->settings->setValue("TavrikId", name);
      globals->settings->setValue("Password", encryptString(password));
    }
    for (Document* open : globals->documents)
      Messenger::postPacket(*open, 10, 0, nullptr);
    // The view goes with this panel: after the click that asked for it.
    juce::Component::SafePointer<TaskView> view(findParentComponentOfClass<TaskView>());
    // The panel sits inside the view and its click is still being handled, so the dismissal waits
    // for the message loop. The safe pointer turns null if the view is deleted before then.
    if (view != nullptr)
      juce::MessageManager::callAsync([view] {
        if (TaskView* shown = view.getComponent())
          TaskView::dismiss(shown);
      });
  }
  else if (status == 1100)
  {
    setBackground(userField, highlightColour);
    userField.grabKeyboardFocus();
  }
  else if (status == 1101)
  {
    setBackground(passwordField, highlightColour);
    passwordField.grabKeyboardFocus();
    // Moving to the top and then extending to the end selects the whole password, so the next key
    // typed replaces it.
    passwordField.moveCaretToTop(false);
    passwordField.moveCaretToEnd(true);
  }
  else
    showWarningMessage("Sonavert Cloud Sign In",
                       "Sign In failed with message: " + NetworkManager::getStatusMessage(status), nullptr);
  return status;
}

void SignInControls::textEditorTextChanged(juce::TextEditor& editor)
{
  const juce::ScopedLock hold(globals->lock);
  setBackground(editor, juce::Colours::white);
}

void SignInControls::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
  // An empty field is marked, a filled one passes the focus to an empty partner, and only two
  // filled fields trigger the click.
  juce::TextEditor& other = &editor == &userField ? passwordField : userField;
  if (editor.isEmpty())
    setBackground(editor, highlightColour);
  else if (other.isEmpty())
    other.grabKeyboardFocus();
  else
    signInButton.triggerClick();
}
