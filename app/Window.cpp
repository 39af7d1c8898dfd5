/*
 * Puts a document on the desktop and carries calls between the two. The constructor builds a
 * native-framed window around a Framework, which is given the Content, and later calls reach both
 * through getFramework, which looks the component up afresh each time. When that lookup gives
 * null, the forwarding methods do nothing or answer with 0, false, null or an empty point. Closing
 * goes through closeDocumentWindow, which works on the document and the globals and never on the
 * window itself.
 */
#include "app/Window.h"

#include "app/SonavertApplication.h"
#include "services/Globals.h"
#include "document/Content.h"
#include "document/Document.h"
#include "primitives/String.h"

Window::Window(Document& document)
    : DocumentHandler(document, document.getGlobals()),
      juce::DocumentWindow({}, document.getGlobals().getColour("PageBackgroundColor"), juce::DocumentWindow::allButtons,
                           true)
{
  setResizable(true, false);
  setUsingNativeTitleBar(true);
  setDropShadowEnabled(isMacPlatform());
  SonavertApplication* application = SonavertApplication::getInstance();
  juce::DocumentWindow::setName(application != nullptr ? application->getApplicationName() : juce::String("Sonavert"));
  placeCascaded();
  // Linux has no desktop menu bar: each window shows the application's.
  if (juce::MenuBarModel* menu = getGlobals().menu.get())
    setMenuBar(menu);
  auto* content = new Content(document);
  // The window owns the Framework from here on. The false keeps the 1024 by 704 size set by
  // placeCascaded and fits the Framework to it, instead of sizing the window to the Framework.
  setContentOwned(new Framework(document, getGlobals(), content), false);
  setVisible(true);
}

Window::~Window()
{
  // The menu model belongs to the globals, so the window lets go of it first. Clearing the content
  // then deletes the Framework while this object is still a Window; left to the base class
  // destructor, virtual calls made during that deletion would no longer reach the overrides below.
  setMenuBar(nullptr);
  clearContentComponent();
}

void Window::placeCascaded()
{
  Globals& globals = getGlobals();
  const prim::int64 n = globals.windowCount;
  const prim::int64 step = isMacPlatform() ? 22 : 30;
  // The two remainders wrap separately: x stays within 20 to 299 and y within 50 to 149. With a
  // step of 30, window 4 has an offset of 120 and lands at x 140 and y 70, so a column that starts
  // again at the top is still shifted to the right.
  setBounds(int(20 + (n * step) % 280), int(50 + (n * step) % 100), 1024, 704);
  ++globals.windowCount;
}

void Window::closeButtonPressed()
{
  closeDocumentWindow(getDocument());
}

bool closeDocumentWindow(Document& document)
{
  Globals& globals = document.getGlobals();
  // Held until the function returns, so also during the question and a save. The lock is
  // re-entrant, so calls below may take it again on this thread.
  const juce::ScopedLock hold(globals.lock);
  if (globals.modalLoopRunning)
  {
    juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound();
    return false;
  }
  const int answer = document.confirmClose();
  // Answer 2 saves first and closes only if saveDocument returns true; any other answer except 0
  // goes on to close without saving.
  if (answer == 0 || (answer == 2 && !saveDocument(document, false, false)))
    return false;
  if (globals.documents.size() == 1)
    SonavertApplication::warnAboutUnsubmittedGradeReports();
  // The last-document test above has to come before this call, while the list still counts this
  // document, and the test for an empty list after it. From here on only the globals reference
  // taken at the top is used, not the document.
  document.clear(true);
  // The application ends with its last window.
  if (globals.documents.isEmpty())
    if (SonavertApplication* application = SonavertApplication::getInstance())
      application->systemRequestedQuit();
  return true;
}

void Window::activeWindowStatusChanged()
{
  // JUCE calls this on losing activation as well. Without the test, a window going to the back
  // would make its own document current.
  if (isActiveWindow())
    getGlobals().makeDocumentCurrent(&getDocument());
}

bool Window::isInterestedInFileDrag(const juce::StringArray& files)
{
  return areDocumentFiles(files);
}

void Window::filesDropped(const juce::StringArray& files, int, int)
{
  prim::console << "Files dropped:\n";
  for (const juce::String& path : files)
  {
    const juce::String full = juce::File(path).getFullPathName();
    // The document opens the file itself, or in a new window when it is in use.
    getDocument().load(full, false);
    prim::console << full << "\n";
  }
}

bool Window::keyPressed(const juce::KeyPress& key)
{
  // The component that held the keyboard can lose it to nobody: an edit
  // panel's button clicked last is disabled when an undo takes away the
  // object it edited. The keys then come here; the page takes them as it
  // would have, the shortcuts first, and keeps the keyboard from now on.
  Content* content = getContent();
  const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
  // A key that the focused component leaves unused rises through its parents to this window.
  // Without the focus test, such a key from the page would be handed to the page a second time.
  if (content == nullptr || (focused != nullptr && focused != this) || !content->isShowing())
    return juce::DocumentWindow::keyPressed(key);
  content->grabKeyboardFocus();
  // A key taken by a shortcut ends here, so that the page does not act on it too.
  if (juce::ApplicationCommandManager* commands = getGlobals().commandManager.get())
    if (commands->getKeyMappings()->keyPressed(key, content))
      return true;
  return content->keyPressed(key);
}

Framework* Window::getFramework() const
{
  // Also null while the constructor is still building the Framework, before setContentOwned, and
  // after the destructor has cleared it, so callers have to test the result.
  return dynamic_cast<Framework*>(getContentComponent());
}

Content* Window::getContent()
{
  Framework* framework = getFramework();
  return framework != nullptr ? framework->getContent() : nullptr;
}

void Window::setName(const juce::String& title)
{
  // Qualified, since the plain name would call this method again without end; the same holds for
  // getName and isActiveWindow.
  juce::DocumentWindow::setName(title);
}

juce::String Window::getName() const
{
  return juce::DocumentWindow::getName();
}

void Window::toFront()
{
  juce::DocumentWindow::toFront(true);
}

bool Window::isActiveWindow() const
{
  return juce::DocumentWindow::isActiveWindow();
}

void Window::focusContent()
{
  // The window takes the keyboard first, so that it still has it when there is no page to pass it
  // on to.
  grabKeyboardFocus();
  if (Content* content = getContent())
    content->grabKeyboardFocus();
}

juce::Component* Window::getFrameComponent()
{
  return getFramework();
}

int Window::getContentWidth() const
{
  const Framework* framework = getFramework();
  return framework != nullptr ? framework->getContentWidth() : 0;
}

int Window::getTopBarBottom() const
{
  Framework* framework = getFramework();
  return framework != nullptr ? framework->getTopBar().getBottom() : 0;
}

juce::Point<int> Window::getViewPosition() const
{
  Framework* framework = getFramework();
  return framework != nullptr ? framework->getViewport().getViewPosition() : juce::Point<int>();
}

void Window::updatePageGroupWidth()
{
  if (Framework* framework = getFramework())
    framework->updatePageGroupWidth();
}

void Window::showEditor(int kind)
{
  if (Framework* framework = getFramework())
    framework->showEditor(kind);
}

void Window::refreshControls()
{
  if (Framework* framework = getFramework())
    framework->refreshControls();
}

void Window::refreshSignIn()
{
  if (Framework* framework = getFramework())
    framework->refreshSignIn();
}

void Window::showSignInState(bool signedIn)
{
  if (Framework* framework = getFramework())
    framework->getTopBar().setSignedIn(signedIn);
}

void Window::updateGradeControls()
{
  if (Framework* framework = getFramework())
    framework->updateGradeControls();
}

void Window::showAssignmentSettings()
{
  if (Framework* framework = getFramework())
    framework->showAssignmentSettings();
}

void Window::hideTip()
{
  if (Framework* framework = getFramework())
    framework->hideTip();
}

void Window::showTip(int kind, const juce::String& text, juce::Colour colour)
{
  if (Framework* framework = getFramework())
    framework->showTip(kind, text, colour);
}

int Window::getTipKind() const
{
  const Framework* framework = getFramework();
  return framework != nullptr && framework->getTip() != nullptr ? framework->getTip()->getKind() : 0;
}

juce::Viewport* Window::getViewport()
{
  Framework* framework = getFramework();
  return framework != nullptr ? &framework->getViewport() : nullptr;
}

void Window::setStartTimerVisible(bool visible)
{
  if (Framework* framework = getFramework())
    framework->getTopBar().startTimerButton.setVisible(visible);
}

void Window::setCountdownVisible(bool visible)
{
  if (Framework* framework = getFramework())
    framework->getTopBar().countdownLabel.setVisible(visible);
}

void Window::setCountdownText(const juce::String& text, juce::Colour colour)
{
  if (Framework* framework = getFramework())
  {
    juce::Label& label = framework->getTopBar().countdownLabel;
    // The countdown only displays a value, so the label's listeners are not told of the change.
    label.setText(text, juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, colour);
  }
}

void Window::layoutTopBar()
{
  // Showing, hiding or relabelling a control leaves the bar's own size unchanged, so JUCE would
  // not call resized for it; calling it directly lays the bar out again.
  if (Framework* framework = getFramework())
    framework->getTopBar().resized();
}

void Window::showCoverText(const juce::String& title, const juce::String& text, const juce::String& notes)
{
  if (Framework* framework = getFramework())
    framework->showCoverText(title, text, notes);
}

void Window::hideCoverText()
{
  if (Framework* framework = getFramework())
    framework->hideCoverText();
}

bool Window::hasCoverText() const
{
  const Framework* framework = getFramework();
  return framework != nullptr && framework->hasCoverText();
}

WindowHost* WindowShell::makeWindow(Document& document)
{
  // The caller receives the raw pointer and nothing is kept here. The constructor has already made
  // the window visible by then.
  return new Window(document);
}
