// The document's desktop window, under the test run's X server.
#include "app/Window.h"
#include "app/core/Globals.h"
#include "document/Content.h"
#include "document/Document.h"
#include "tests/support/document/DesktopSession.h"
#include "tests/support/document/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

class WindowTest : public testing::Test
{
protected:
  WindowTest() { globals.shell = &shell; }
  ~WindowTest() override
  {
    while (Document* document = globals.getCurrentDocument())
      document->clear(true);
  }

  static Window& windowOf(Document& document) { return *dynamic_cast<Window*>(document.getWindow()); }

  const bool standalone = (actAsStandaloneApplication(), true);
  juce::ScopedJuceInitialiser_GUI gui;
  Globals globals;
  WindowShell shell;
  ScriptedMessageBoxes boxes;
};

TEST_F(WindowTest, WindowsCascadeAndCarryTheDocumentTitle)
{
  const juce::Rectangle<int> expected[] = {{20, 50, 1024, 704}, {50, 80, 1024, 704}, {80, 110, 1024, 704}};
  for (const auto& bounds : expected)
  {
    Document& document = *new Document(globals);
    Window& window = windowOf(document);
    EXPECT_EQ(window.getBounds(), bounds);
    EXPECT_EQ(window.getName(), document.getDisplayName());
    EXPECT_TRUE(window.isOnDesktop());
    ASSERT_NE(window.getFramework(), nullptr);
    EXPECT_EQ(window.getContent(), document.getContent());
    // The top bar's timer controls start hidden.
    EXPECT_FALSE(window.getFramework()->getTopBar().startTimerButton.isVisible());
    EXPECT_FALSE(window.getFramework()->getTopBar().countdownLabel.isVisible());
  }
  EXPECT_EQ(globals.windowCount, 3);

  Document& document = *globals.getCurrentDocument();
  document.setChanged();
  EXPECT_EQ(windowOf(document).getName(), document.getDisplayName() + " *");
}

TEST_F(WindowTest, CloseButtonAsksAndClosesOnlyWhenToldTo)
{
  Document& document = *new Document(globals);
  document.setChanged();
  // Cancel, then save first: the window stays.
  boxes.answers = {0, 1};
  windowOf(document).closeButtonPressed();
  windowOf(document).closeButtonPressed();
  EXPECT_EQ(globals.documents.size(), 1);
  // While a modal box runs nothing closes.
  globals.modalLoopRunning = true;
  windowOf(document).closeButtonPressed();
  EXPECT_EQ(boxes.shown.size(), 2);
  globals.modalLoopRunning = false;
  boxes.answers = {2};
  windowOf(document).closeButtonPressed();
  EXPECT_TRUE(globals.documents.isEmpty());
}

TEST_F(WindowTest, PageViewCentresASmallContent)
{
  Document& document = *new Document(globals);
  Framework& framework = *windowOf(document).getFramework();
  framework.setSize(1000, 800);
  document.getContent()->setSize(600, 500);
  const int s = framework.getViewport().getScrollBarThickness();
  // cw = 620: left = (1000 - 620) / 2 + half the scroll bar's thickness.
  EXPECT_EQ(framework.getViewport().getX(), 190 + s / 2);
  EXPECT_EQ(framework.getViewport().getY(), 48 + (752 - 520) / 2 + s / 2);
}
