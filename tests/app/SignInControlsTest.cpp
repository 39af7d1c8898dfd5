// The sign-in panel: its e-mail test, its local refusals, the fields it
// marks for the server's refusals, the visitor switch and what it stores.
#include "app/SignInControls.h"
#include "network/CloudRecords.h"
#include "primitives/TemporaryFolder.h"
#include "services/Globals.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <deque>

#include <sys/stat.h>

namespace
{
// Drives a SignInControls panel against a scripted server and checks what the user sees, what is
// sent and what is stored. A click passes from the panel through globals.network to the scripted
// signIn, which records the credentials and answers with the next queued status. The tests then
// read the outcome from server.sent, from the fields' colour and focus, from the message boxes and
// from the settings. Replies have to be queued before the click that uses them.
struct ScriptedLogin : CourseServer
{
  std::deque<int> replies;
  juce::StringArray sent;
  int submitGradeReport(const juce::XmlElement&) override { return 0; }
  int getCurrentTime(juce::String&) override { return 0; }
  int uploadFile(const juce::String&, const juce::String&) override { return 0; }
  // Records the pair as "user:password", so a lone ":" means that both were empty. Each call takes
  // one status from the front of replies; with none queued it answers 200, which the panel takes
  // as a sign-in.
  int signIn(const juce::String& user, const juce::String& password) override
  {
    sent.add(user + ":" + password);
    const int status = replies.empty() ? 200 : replies.front();
    if (!replies.empty())
      replies.pop_front();
    return status;
  }
};

class SignInPanel : public testing::Test
{
protected:
  SignInPanel()
  {
    // The support directory has to be set before openSettings, so that the settings live in the
    // temporary folder.
    globals.supportDirectory = juce::File(folder.path());
    globals.openSettings();
    globals.network->installServer(&server);
  }
  // server is declared after globals and so is destroyed before it; the network has to let go of
  // the pointer while both still exist.
  ~SignInPanel() override { globals.network->installServer(nullptr); }

  // The panel on the desktop, so that its fields can take the focus.
  std::unique_ptr<SignInControls> show(const juce::String& user = {}, const juce::String& password = {})
  {
    auto panel = std::make_unique<SignInControls>(globals, user, password);
    panel->addToDesktop(0);
    panel->setVisible(true);
    return panel;
  }
  bool highlighted(SignInControls& panel, juce::TextEditor& field)
  {
    // The mark is nothing but the field's background colour, so it is read back from there.
    return field.findColour(juce::TextEditor::backgroundColourId) == panel.highlightColour;
  }
  // Calls the listener directly, so the sign-in has run when this returns and no message loop is
  // needed.
  void click(SignInControls& panel) { panel.buttonClicked(&panel.signInButton); }

  // Before the first window (the Globals may open the display).
  const bool standalone = (actAsStandaloneApplication(), true);
  // Declared before globals, so the framework is up before they are built and goes down after
  // them.
  const juce::ScopedJuceInitialiser_GUI gui;
  prim::TemporaryFolder folder;
  Globals globals;
  ScriptedLogin server;
  ScriptedMessageBoxes boxes;
};
} // namespace

TEST(SignInEmail, LooksLikeAnAddressOrIsEmpty)
{
  // Outer blanks are trimmed. An address needs something before the @ and a dot in the domain, but
  // the dot may neither follow the @ directly nor end the text.
  const std::pair<const char*, const char*> cases[] = {
      {"  a@b.cd ", "a@b.cd"}, {"x.y@mail.example.org", "x.y@mail.example.org"}, {"@b.cd", ""},
      {"a@bcd", ""},           {"a@.cd", ""},                                   {"a@b.cd.", ""},
      {"", ""},                {"ann", ""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(SignInControls::validEmailOrEmpty(text), expected) << text;
}

TEST_F(SignInPanel, RefusesEmptyFieldsLocallyAndSendsABlankPasswordUnchanged)
{
  auto panel = show();
  EXPECT_EQ(panel->getWidth(), 300);
  EXPECT_EQ(panel->getHeight(), 120);
  click(*panel);
  EXPECT_TRUE(highlighted(*panel, panel->userField));
  EXPECT_TRUE(highlighted(*panel, panel->passwordField));
  EXPECT_TRUE(server.sent.isEmpty());

  panel->userField.setText(" a@b.cd ");
  // The change notice comes through the message loop.
  for (int waited = 0; highlighted(*panel, panel->userField) && waited < 10000; waited += 20)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  EXPECT_FALSE(highlighted(*panel, panel->userField)) << "an edit clears the mark";
  panel->passwordField.setText("   ");
  click(*panel);
  EXPECT_EQ(server.sent, juce::StringArray("a@b.cd:   "));
}

TEST_F(SignInPanel, MarksTheRefusedFieldAndWarnsOfOtherFailures)
{
  auto panel = show();
  panel->userField.setText("a@b.cd");
  panel->passwordField.setText("secret");

  // One status for each of the three clicks below: 1100 marks the name, 1101 marks the password,
  // and 0 marks no field but opens the warning.
  server.replies = {1100, 1101, 0};
  click(*panel);
  EXPECT_TRUE(highlighted(*panel, panel->userField));
  EXPECT_TRUE(panel->userField.hasKeyboardFocus(true));

  panel->userField.setText("a@b.cd");
  click(*panel);
  EXPECT_TRUE(highlighted(*panel, panel->passwordField));
  EXPECT_TRUE(panel->passwordField.hasKeyboardFocus(true));
  // All six characters of "secret" are selected, so that typing replaces the refused password.
  EXPECT_EQ(panel->passwordField.getHighlightedRegion(), juce::Range<int>(0, 6));

  click(*panel);
  EXPECT_EQ(boxes.shown, juce::StringArray("warning \"Sonavert Cloud Sign In\" \"Sign In failed with message: Network "
                                           "is down, check your connection. (error code 0).\""));
  // After three failures neither value has been stored.
  EXPECT_EQ(globals.settings->getValue("TavrikId"), "");
  EXPECT_EQ(globals.settings->getValue("Password"), "");
  EXPECT_FALSE(globals.network->isSignedIn());
}

TEST_F(SignInPanel, ReturnMovesOnOrSignsIn)
{
  auto panel = show();
  // On an empty name Return marks the field; with a name it moves on to the password.
  panel->textEditorReturnKeyPressed(panel->userField);
  EXPECT_TRUE(highlighted(*panel, panel->userField));
  panel->userField.setText("a@b.cd");
  panel->textEditorReturnKeyPressed(panel->userField);
  EXPECT_TRUE(panel->passwordField.hasKeyboardFocus(true));
  panel->passwordField.setText("secret");
  // Return comes from the name field again, but with both fields filled it signs in instead of
  // moving on.
  panel->textEditorReturnKeyPressed(panel->userField);
  // The button's click comes back through the message loop.
  for (int waited = 0; server.sent.isEmpty() && waited < 10000; waited += 20)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  EXPECT_EQ(server.sent, juce::StringArray("a@b.cd:secret"));
  EXPECT_TRUE(globals.network->isSignedIn());
}

TEST_F(SignInPanel, TheVisitorSwitchEmptiesTheFieldsAndStoresNothing)
{
  auto panel = show("a@b.cd", "stored");
  // Differs from the name given to show(), so that the last checks can tell a restored value from
  // a typed one.
  panel->userField.setText("typed@b.cd");
  // The synchronous notification runs the panel's handler before this returns, so the fields can
  // be checked at once.
  panel->visitorSwitch.setToggleState(true, juce::sendNotificationSync);
  EXPECT_TRUE(panel->userField.isEmpty());
  EXPECT_FALSE(panel->userField.isEnabled());
  EXPECT_TRUE(panel->passwordField.isEmpty());
  EXPECT_FALSE(panel->passwordField.isEnabled());

  click(*panel);
  // Empty fields are refused without a request when the switch is off; a visitor's are sent as
  // they are.
  EXPECT_EQ(server.sent, juce::StringArray(":"));
  EXPECT_TRUE(globals.network->includeDemo);
  EXPECT_EQ(globals.settings->getValue("TavrikId"), "");

  panel->visitorSwitch.setToggleState(false, juce::sendNotificationSync);
  EXPECT_EQ(panel->userField.getText(), "a@b.cd") << "the stored values come back, not the typed ones";
  EXPECT_EQ(panel->passwordField.getText(), "stored");
  EXPECT_TRUE(panel->passwordField.isEnabled());
}

TEST_F(SignInPanel, ASignInStoresTheNameAndTheEncipheredPassword)
{
  auto panel = show();
  panel->userField.setText("a@b.cd");
  panel->passwordField.setText("s3cret-Pw");
  click(*panel);
  EXPECT_EQ(globals.settings->getValue("TavrikId"), "a@b.cd");
  // (Its deciphering is checked where the key pair is at hand: the sign-in
  // check of snvtool.)
  const juce::String stored = globals.settings->getValue("Password");
  EXPECT_TRUE(globals.settings->containsKey("Password"));
  EXPECT_FALSE(stored.contains("s3cret-Pw"));

  // The file that holds it is for its owner alone, also when it was wider.
  const juce::File file = globals.getSettingsFile();
  // Replaced by an empty set and widened to 0644, so that the save has to write the values anew
  // and narrow the mode too.
  file.replaceWithText("<PROPERTIES/>");
  ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), 0644), 0);
  ASSERT_TRUE(globals.saveSettings());
  struct stat st;
  ASSERT_EQ(::stat(file.getFullPathName().toRawUTF8(), &st), 0);
  // The mask drops the file type bits; 0600 is read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(file.loadFileAsString().contains("s3cret-Pw"));
}

TEST_F(SignInPanel, TakesTheLongestForeignAddressAndBulletPasswordAsTyped)
{
  auto panel = show();
  // 42 + 1 + 5 = 48 characters but 98 bytes of UTF-8, so a limit counted in bytes would cut the
  // address short.
  const juce::String email = juce::String::repeatedString(juce::CharPointer_UTF8("\xc3\xbc"), 42) + "@" +
                             juce::String(juce::CharPointer_UTF8("\xe4\xbe\x8b\xe3\x81\x88.\xe6\x97\xa5\xe6\x9c\xac"));
  const juce::String bullets = juce::String::repeatedString(juce::String::charToString(0x2022), 32);
  ASSERT_EQ(email.length(), 48);
  // Typing on at the limit adds nothing.
  panel->userField.insertTextAtCaret(email + "x");
  // The 33rd bullet is the one too many.
  panel->passwordField.insertTextAtCaret(bullets + juce::String::charToString(0x2022));
  EXPECT_EQ(panel->userField.getText(), email);
  EXPECT_EQ(panel->passwordField.getText(), bullets);
  click(*panel);
  EXPECT_EQ(server.sent, juce::StringArray(email + ":" + bullets));
  EXPECT_TRUE(globals.network->isSignedIn());
  EXPECT_EQ(globals.settings->getValue("TavrikId"), email);
}
