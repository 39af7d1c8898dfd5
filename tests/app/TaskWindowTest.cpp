// The plain windows that settings and viewers open: closed from the keyboard.
#include "services/TaskWindow.h"
#include "tests/support/document/DesktopSession.h"

#include <gtest/gtest.h>

namespace
{
// What a window does with a key: the component with the keys has it first,
// then each of its parents in turn until one takes it.
bool deliver(juce::Component& focused, const juce::KeyPress& key)
{
  for (juce::Component* c = &focused; c != nullptr; c = c->getParentComponent())
    if (c->keyPressed(key))
      return true;
  return false;
}

// The audio settings' rows as a user meets them: a choice of device and a
// list of inputs.
struct Settings : juce::Component
{
  Settings()
  {
    device.addItem("Virtual", 1);
    device.addItem("None", 2);
    device.setSelectedId(1);
    addAndMakeVisible(device);
    addAndMakeVisible(inputs);
    setSize(300, 200);
    device.setBounds(10, 10, 200, 24);
    inputs.setBounds(10, 50, 200, 100);
  }
  juce::ComboBox device;
  juce::ListBox inputs;
};
} // namespace

class TaskWindowTest : public testing::Test
{
protected:
  void TearDown() override { TaskWindow::modalRunner() = nullptr; }
  // A window of the desktop's needs the framework set up as the program's.
  const bool standalone = (actAsStandaloneApplication(), true);
  juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F(TaskWindowTest, EscapeClosesAModalWindowWhereverTheKeysAre)
{
  const char* where[] = {"the device choice", "the input list", "the window itself"};
  for (int which = 0; which < 3; ++which)
  {
    SCOPED_TRACE(where[which]);
    Settings settings;
    TaskWindow window("Audio Settings", &settings, false, false);
    bool stillModal = true;
    TaskWindow::modalRunner() = [&](TaskWindow& w) {
      w.enterModalState(false);
      juce::Component& keys = which == 0 ? static_cast<juce::Component&>(settings.device)
                              : which == 1 ? static_cast<juce::Component&>(settings.inputs)
                                           : static_cast<juce::Component&>(w);
      EXPECT_TRUE(deliver(keys, juce::KeyPress(juce::KeyPress::escapeKey)));
      stillModal = w.isCurrentlyModal();
      if (stillModal)
        w.exitModalState(0);
      return 0;
    };
    window.runModal();
    EXPECT_FALSE(stillModal) << "the loop ends";
    EXPECT_FALSE(window.isVisible());
    // The caller owns what it showed: the content is handed back whole.
    EXPECT_EQ(window.getContentComponent(), nullptr);
    EXPECT_EQ(settings.device.getSelectedId(), 1);
  }
}

TEST_F(TaskWindowTest, OtherKeysLeaveTheWindowOpen)
{
  Settings settings;
  TaskWindow window("Audio Settings", &settings, false, false);
  for (const juce::KeyPress& key : {juce::KeyPress('a'), juce::KeyPress(juce::KeyPress::tabKey),
                                    juce::KeyPress(juce::KeyPress::returnKey)})
  {
    SCOPED_TRACE(key.getTextDescription());
    deliver(settings.inputs, key);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.getContentComponent(), &settings);
  }
}

TEST_F(TaskWindowTest, EscapeClosesAWindowThatOwnsItself)
{
  // A viewer made on the heap and left open deletes itself and its content
  // when closed: Escape does the same.
  auto* content = new Settings;
  juce::Component::SafePointer<juce::Component> contentLeft(content);
  juce::Component::SafePointer<TaskWindow> window(new TaskWindow("Image Viewer", content, true, false));
  ASSERT_TRUE(deliver(content->device, juce::KeyPress(juce::KeyPress::escapeKey)));
  EXPECT_EQ(window.getComponent(), nullptr);
  EXPECT_EQ(contentLeft.getComponent(), nullptr);
}
