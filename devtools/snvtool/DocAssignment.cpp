#include "devtools/snvtool/DocAssignment.h"

#include "app/Menu.h"
#include "app/Window.h"
#include "services/Globals.h"
#include "devtools/snvtool/Arguments.h"
#include "document/Document.h"
#include "document/TextBox.h"
#include "primitives/String.h"
#include "tests/support/document/HeadlessWindow.h"

namespace
{
void say(const juce::String& line)
{
  prim::console << line + "\n";
}

// A text in double quotes with its line ends written "\n".
juce::String quoted(const juce::String& text)
{
  // Keeps a text of several lines on one output line, so that a script can compare line by line.
  return "\"" + text.replace("\n", "\\n") + "\"";
}

// Red, green and blue from 0 to 255; alpha is left out.
juce::String colourText(juce::Colour colour)
{
  return juce::String(colour.getRed()) + " " + juce::String(colour.getGreen()) + " " + juce::String(colour.getBlue());
}

// Runs the messages until no refresh of the document is pending.
void completeRefreshes(Globals& globals, Document& document)
{
  // Message handlers may take the lock themselves, as StartTimerCommand::perform does, and could
  // not proceed if it were held during the loop.
  const juce::ScopedUnlock release(globals.lock);
  // Counts nominal steps of 5 ms, so it gives up after 2000 turns, about ten seconds, and carries
  // on without reporting it.
  for (int waited = 0; document.getPendingInfoRefreshCount() > 0 && waited < 10000; waited += 5)
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
  // One more turn, run even when nothing was pending, for messages that the last refresh posted.
  juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

void printAssignment(Document& document)
{
  say("counting state " + juce::String(document.getCountingState()));
  say("time left " + juce::String(document.getTimeCounter()));
  juce::String label, cover = "none", button;
  WindowHost* host = document.getWindow();
  // Both branches print the same format, so one script's expectations fit either window. With
  // neither host, or none, label and button stay empty and the cover "none".
  if (auto* headless = dynamic_cast<HeadlessWindow*>(host))
  {
    label << quoted(headless->countdownText) << " colour " << colourText(headless->countdownColour) << " visible "
          << (headless->countdownVisible ? 1 : 0);
    button << (headless->startTimerVisible ? 1 : 0);
    if (headless->hasCoverText())
      cover = quoted(headless->coverTexts[0]) + " " + quoted(headless->coverTexts[1]) + " " +
              quoted(headless->coverTexts[2]);
  }
  else if (auto* window = dynamic_cast<Window*>(host); window != nullptr && window->getFramework() != nullptr)
  {
    Framework& frame = *window->getFramework();
    const juce::Label& countdown = frame.getTopBar().countdownLabel;
    label << quoted(countdown.getText()) << " colour "
          << colourText(countdown.findColour(juce::Label::textColourId)) << " visible "
          << (countdown.isVisible() ? 1 : 0);
    const juce::Button& start = frame.getTopBar().startTimerButton;
    button << (start.isVisible() ? 1 : 0);
    // isShowing also asks that the parents be visible and on screen, so a button can print 1
    // without a position.
    if (start.isShowing())
    {
      const juce::Rectangle<int> area = start.getScreenBounds();
      button << " at " << area.getX() << " " << area.getY() << " " << area.getWidth() << " " << area.getHeight();
    }
    if (const CoverText* shown = frame.getCoverText())
      cover = quoted(shown->getTitle()) + " " + quoted(shown->getText()) + " " + quoted(shown->getNotes());
  }
  say("label " + label);
  say("start button visible " + button);
  say("cover " + cover);
  say(juce::String("showGrade ") + (document.isShowGrade() ? "1" : "0"));
  say(juce::String("pastDue ") + (document.isPastDue() ? "1" : "0"));
  say("show-grade timer " +
      (document.isShowGradeTimerRunning() ? juce::String(document.getShowGradeTimerInterval()) : juce::String("off")));
  say("past-due timer " +
      (document.isPastDueTimerRunning() ? juce::String(document.getPastDueTimerInterval()) : juce::String("off")));
  say("availability " + quoted(document.getGradeAvailabilityText()));
}

// The start-timer command for the current document.
class StartTimerCommand : public juce::ApplicationCommandTarget
{
public:
  explicit StartTimerCommand(Globals& globals) : globals(globals) {}
  // Null ends the chain of targets here.
  juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
  // The number has to match the one installStartTimerCommand looks up, or the command would not be
  // found.
  void getAllCommands(juce::Array<juce::CommandID>& commands) override { commands.add(Menu::makeCommandId(27)); }
  void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
  {
    info = juce::ApplicationCommandInfo(id);
    info.setInfo("Start Timer", "Starts the countdown", "Assignment", 0);
  }
  bool perform(const InvocationInfo&) override
  {
    // Commands arrive from the message loop, which the waits in this file run without the lock, so
    // it is taken before the document is touched.
    const juce::ScopedLock hold(globals.lock);
    if (Document* document = globals.getCurrentDocument())
      document->startCountdown();
    // Reported as handled even when there is no current document.
    return true;
  }

private:
  Globals& globals;
};
} // namespace

// Expects at least one word. A known command with the wrong number of words or a bad number gives
// false as well, just like an unknown one.
bool snvtool::runAssignmentCommand(Globals& globals, Document& document, const juce::StringArray& words)
{
  const juce::String& command = words[0];
  int n = 0;
  if (command == "start" && words.size() == 1)
    document.startCountdown();
  else if (command == "tick" && words.size() == 2 && numberArgument(words[1].toStdString(), n) && n >= 0)
  {
    // Hands the document its message directly, so "tick 3" makes three calls at once and no real
    // time passes.
    for (int i = 0; i < n; ++i)
      document.handleMessage(9, 0, nullptr);
  }
  else if (command == "wait-counting" && words.size() == 2 && numberArgument(words[1].toStdString(), n))
  {
    const juce::ScopedUnlock release(globals.lock);
    // Ends at once if the countdown is already running. "wait-counting 50" gives at most five
    // turns of 10 ms, and the line printed afterwards shows whether it started.
    for (int waited = 0; !document.isCountingDown() && waited < n; waited += 10)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    say(juce::String("counting ") + (document.isCountingDown() ? "1" : "0"));
  }
  else if (command == "wait-left" && words.size() == 3 && numberArgument(words[1].toStdString(), n))
  {
    // Until the real timer's ticks have counted down to that many seconds.
    int limit = 0;
    if (!numberArgument(words[2].toStdString(), limit))
      return false;
    const juce::ScopedUnlock release(globals.lock);
    // "wait-left 5 2000" runs until the counter is 5 or less, for 200 turns at most. Nothing is
    // printed, so reaching the limit shows only in a later "assignment".
    for (int waited = 0; document.getTimeCounter() > n && waited < limit; waited += 10)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
  }
  else if (command == "refresh" && words.size() == 1 && document.getSelectedTextBox() == nullptr)
  {
    // With a text box selected, "refresh" is its editor's.
    document.queueAssignmentInfoRefresh(true);
    completeRefreshes(globals, document);
  }
  else if (command == "finish" && words.size() == 1)
  {
    document.finishLoading();
    completeRefreshes(globals, document);
  }
  else if (command == "assignment" && words.size() == 1)
    printAssignment(document);
  else
    return false;
  return true;
}

void snvtool::installStartTimerCommand(Globals& globals)
{
  // Static because the command manager keeps a plain pointer to its first target and does not own
  // it; the target has to outlive this call.
  static std::unique_ptr<StartTimerCommand> target;
  juce::ApplicationCommandManager& commands = *globals.commandManager;
  juce::ApplicationCommandInfo info(0);
  // A target that already answers the command, such as the shell's, is left in charge. This also
  // makes a second call harmless while the first target is found.
  if (commands.getTargetForCommand(Menu::makeCommandId(27), info) != nullptr)
    return;
  target = std::make_unique<StartTimerCommand>(globals);
  commands.setFirstCommandTarget(target.get());
}
