#include "services/Links.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
class WarningBoxes : public MessageBoxLayer
{
public:
  WarningBoxes() : previous(installMessageBoxLayer(this)) {}
  ~WarningBoxes() override { installMessageBoxLayer(previous); }

  void information(const juce::String& title, const juce::String& text, MessageIcon, Document*) override
  {
    shown.add("information " + title + ": " + text);
  }
  void warning(const juce::String& title, const juce::String& text, Document*) override
  {
    shown.add(title + ": " + text);
  }
  int question(const juce::String&, const juce::String&, const juce::String&, const juce::String&,
               const juce::String&, Document*) override
  {
    return 0;
  }

  juce::StringArray shown;

private:
  MessageBoxLayer* previous;
};

// Delivers messages until the condition holds or the time is up.
template <typename Condition>
bool deliverUntil(Condition condition, int milliseconds)
{
  for (int waited = 0; waited < milliseconds && !condition(); waited += 20)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  return condition();
}

class OpenLinkTest : public ::testing::Test
{
protected:
  juce::TemporaryFile folderName;
  juce::File folder = folderName.getFile();
  juce::File received = folder.getChildFile("received");
  juce::String previousOpener;

  void SetUp() override
  {
    ASSERT_TRUE(folder.createDirectory().wasOk());
    // The opener's watch is a timer, whose thread starts only where a
    // message manager runs, as it does in the program.
    juce::MessageManager::getInstance();
    previousOpener = installLinkOpener(defaultLinkOpener);
  }
  void TearDown() override
  {
    installLinkOpener(previousOpener);
    folder.deleteRecursively();
  }

  // A stand-in opener that writes its arguments, one a line, and ends with
  // the exit code.
  juce::String standIn(const juce::String& name, int exitCode, bool executable = true)
  {
    const juce::File script = folder.getChildFile(name);
    script.replaceWithText("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                           received.getFullPathName() + "'\nexit " + juce::String(exitCode) + "\n",
                           false, false, "\n");
    chmod(script.getFullPathName().toRawUTF8(), executable ? 0755 : 0644);
    return script.getFullPathName();
  }
};

// Each way the opener can end, with the address it was given: a failure
// shows one box naming the file, folder or address and why; success shows
// none. The opener is given the address alone, untouched.
TEST_F(OpenLinkTest, AnOpenerThatCannotOpenTheAddressSaysSoNamingIt)
{
  const juce::String report = folder.getChildFile("report 1.html").getFullPathName();
  const juce::String mailto = mailtoLink("bugs@tavrik.example", "Bug; $(id)", "x");
  struct Case
  {
    juce::String opener;
    juce::String address;
    bool starts;
    juce::String box; // none: no box
  };
  // The title is the translation of "LabelError" ("Error").
  const juce::String error = translateKey("LabelError") + ": ";
  const juce::String failing = standIn("failing", 4), succeeding = standIn("succeeding", 0),
                     unstartable = standIn("unstartable", 0, false);
  const Case cases[] = {
      {"/nonexistent/xdg-open", links::makerForum, false,
       error + "The link could not be opened:\nhttps://www.tavrik.example/forum\n\n/nonexistent/xdg-open was not "
       "found."},
      {unstartable, "file://" + report, false,
       error + "The file could not be opened:\n" + report + "\n\n" + unstartable + " could not be started."},
      {failing, "file://" + report, true,
       error + "The file could not be opened:\n" + report + "\n\n" + failing + " ended with exit code 4."},
      {failing, folder.getFullPathName(), true,
       error + "The folder could not be opened:\n" + folder.getFullPathName() + "\n\n" + failing +
           " ended with exit code 4."},
      {failing, mailto, true,
       error + "The link could not be opened:\n" + mailto + "\n\n" + failing + " ended with exit code 4."},
      {succeeding, mailto, true, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.opener + " " + c.address);
    received.deleteFile();
    WarningBoxes boxes;
    installLinkOpener(c.opener);
    EXPECT_EQ(openLink(c.address), c.starts);
    if (c.starts)
    {
      ASSERT_TRUE(deliverUntil([this] { return received.getSize() > 0; }, 5000));
      EXPECT_EQ(received.loadFileAsString(), c.address + "\n");
    }
    if (c.box.isEmpty())
    {
      // The watch of a succeeding opener ends without a word.
      juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
      EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.joinIntoString("|");
    }
    else
    {
      deliverUntil([&boxes] { return !boxes.shown.isEmpty(); }, 5000);
      EXPECT_EQ(boxes.shown, juce::StringArray(c.box));
    }
  }
}

// Tests and snvtool record the launch instead: nothing starts and nothing is
// shown, whatever the opener.
TEST_F(OpenLinkTest, ARecordedLaunchStartsNothing)
{
  WarningBoxes boxes;
  juce::StringArray launched;
  LaunchRecorder previous =
      installLaunchRecorder([&launched](const juce::StringArray& arguments) { launched.add(arguments.joinIntoString(" ")); });
  installLinkOpener("/nonexistent/xdg-open");
  EXPECT_TRUE(openLink(links::productHome));
  installLaunchRecorder(std::move(previous));
  EXPECT_EQ(launched, juce::StringArray("xdg-open https://www.sonavert.example/"));
  EXPECT_TRUE(boxes.shown.isEmpty());
}
} // namespace
