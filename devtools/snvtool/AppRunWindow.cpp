/*
 * Looks at and drives the current document's window frame by text commands, printing what it finds
 * as plain lines. While a driver lives, its one State object serves as the pop-up menu layer and
 * as the handler of shown message boxes, and opened links are printed through a launch recorder;
 * the destructor takes these hooks out again. Menus and boxes draw on one answer queue that
 * belongs to the caller, front first, so answers must be queued in the order the questions come
 * up. Clicks are only posted by JUCE, so the commands that click then deliver pending messages,
 * which puts the click's output before that of the next command.
 */
#include "devtools/snvtool/AppRunWindow.h"

#include "app/Framework.h"
#include "app/Menu.h"
#include "app/SonavertApplication.h"
#include "app/Window.h"
#include "services/Globals.h"
#include "services/InfoComponent.h"
#include "services/Links.h"
#include "services/TaskView.h"
#include "document/Document.h"
#include "primitives/String.h"
#include "tests/support/ComponentTesting.h"

#include <climits>

namespace
{
void say(const juce::String& line)
{
  // The newline is joined on before the write, so text and line end go out as one piece.
  prim::console << line + "\n";
}

juce::String quoted(const juce::String& text)
{
  // An empty text still prints as a pair of quotes, so the fields after it keep their place in the
  // line.
  return "\"" + text + "\"";
}

juce::String rect(const juce::Rectangle<int>& r)
{
  return juce::String(r.getX()) + " " + juce::String(r.getY()) + " " + juce::String(r.getWidth()) + " " +
         juce::String(r.getHeight());
}

juce::String rect(const juce::Rectangle<float>& r)
{
  // Position and size are each rounded to the nearest whole number: a width of 10.6 prints as 11.
  return rect(r.toNearestInt());
}

bool isNumber(const juce::String& word)
{
  // Takes a leading minus and sets no limit on length, so show-editor clamps the value and
  // frame-size tests the length before converting.
  return word.isNotEmpty() && word.trimCharactersAtStart("-").containsOnly("0123456789");
}

// Claims every command, performs none and prints each invocation.
class RecordingTarget : public juce::ApplicationCommandTarget
{
public:
  // Null ends the chain of targets: no other target is asked after this one.
  juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
  void getAllCommands(juce::Array<juce::CommandID>& commands) override
  {
    for (int kind = 0; kind < 256; ++kind)
      commands.add(Menu::makeCommandId(kind));
  }
  // Each command gets the same description. Flags of 0 mark it neither disabled nor ticked, so the
  // manager will invoke it.
  void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo& info) override { info.setInfo("recorded", {}, {}, 0); }
  bool perform(const InvocationInfo& info) override
  {
    // Prints the part of the command ID above its low 16 bits: 0x00050000 prints as 5. A command
    // with no originating component prints an empty name.
    say("invoked " + juce::String(info.commandID >> 16) + " from " +
        quoted(info.originatingComponent != nullptr ? info.originatingComponent->getName() : juce::String()));
    // True reports the command as handled, though nothing beyond the printed line has happened.
    return true;
  }
};
} // namespace

namespace snvtool
{
// Everything the hooks need while the driver lives. They hold its plain address, so it must stay
// where it is until the destructor has removed them.
struct WindowDriver::State : public PopupMenuLayer
{
  SonavertApplication& app;
  // The caller's own queue, not a copy: it must outlive the driver, and answers added later are
  // seen here.
  std::deque<int>& answers;
  RecordingTarget recorder;
  // Set by record-commands, so that the destructor resets the first command target only if this
  // driver replaced it.
  bool recording = false;
  PopupMenuLayer* previousMenus = nullptr;
  LaunchRecorder previousLauncher;

  State(SonavertApplication& app, std::deque<int>& answers) : app(app), answers(answers) {}

  int nextAnswer()
  {
    // With no answers left the result is 0, which for a pop-up menu means that nothing was chosen.
    if (answers.empty())
      return 0;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }

  int show(const juce::PopupMenu& menu, juce::Component*) override
  {
    // Lists the top level only, without the items of submenus. The number printed is the one to
    // queue as the answer.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
      say("menu-item " + juce::String(it.getItem().itemID) + " " + quoted(it.getItem().text));
    // The answer is returned as the chosen item ID without a check that the menu holds it.
    return nextAnswer();
  }

  // Prints the box and its buttons, then clicks the button of the next
  // answer (information and warnings: OK).
  void answerBox(InfoComponent& box)
  {
    // A box whose parent is no TaskView gives null here; its view size then prints as 0 0 and
    // answer 3 has no close button to go to.
    auto* view = dynamic_cast<TaskView*>(box.getParentComponent());
    say("box " + juce::String(box.getWidth()) + " " + juce::String(box.getHeight()) + " view " +
        juce::String(view != nullptr ? view->getWidth() : 0) + " " +
        juce::String(view != nullptr ? view->getHeight() : 0));
    // Printed in the order second, first, third, leaving out absent buttons. The body's x is added
    // to each button's x, while y is printed as the button has it.
    for (juce::TextButton* b : {box.getSecondButton(), box.getFirstButton(), box.getThirdButton()})
      if (b != nullptr)
        say("button " + quoted(b->getButtonText()) + " " + juce::String(b->getX() + box.getBody().getX()) + " " +
            juce::String(b->getY()));
    // A box with neither a second nor a third button uses up no answer, so the queue stays in step
    // with the real questions.
    const bool onlyOk = box.getSecondButton() == nullptr && box.getThirdButton() == nullptr;
    const int answer = onlyOk ? 1 : nextAnswer();
    // 1 picks the first button and 2 the second; any other number, including the 0 of an empty
    // queue, picks the third.
    juce::Button* target = answer == 1 ? box.getFirstButton() : answer == 2 ? box.getSecondButton()
                                                                            : box.getThirdButton();
    // Within a TaskView, answer 3 goes to the view's close button instead of the third button.
    if (answer == 3 && view != nullptr)
      target = &view->getCloseButton();
    // An answer that names an absent button falls back to the first, then the third. In a box with
    // two buttons, for example, 0 finds no third button and clicks the first.
    if (target == nullptr)
      target = box.getFirstButton() != nullptr ? box.getFirstButton() : box.getThirdButton();
    // triggerClick posts the click, so it arrives after this handler has returned.
    if (target != nullptr)
      target->triggerClick();
  }
};

WindowDriver::WindowDriver(SonavertApplication& app, std::deque<int>& answers)
    : state(std::make_unique<State>(app, answers))
{
  // The layer and recorder in force before are kept so that the destructor can put them back.
  state->previousMenus = installPopupMenuLayer(state.get());
  state->previousLauncher = installLaunchRecorder([](const juce::StringArray& arguments) {
    say("launched " + arguments.joinIntoString(" "));
  });
  app.installWindowMessageBoxes = true;
  // The handler captures the State pointer, which stays valid until the destructor clears onShown.
  State* s = state.get();
  app.windowMessageBoxes.onShown = [s](InfoComponent& box) { s->answerBox(box); };
}

WindowDriver::~WindowDriver()
{
  // The hooks go before the State does: members are destroyed after this body, so no box or menu
  // can reach a dead object.
  state->app.windowMessageBoxes.onShown = nullptr;
  // The application's globals or command manager may be null by now; then there is no target to
  // reset.
  if (state->recording && state->app.globals != nullptr && state->app.globals->commandManager != nullptr)
    state->app.globals->commandManager->setFirstCommandTarget(nullptr);
  installPopupMenuLayer(state->previousMenus);
  installLaunchRecorder(std::move(state->previousLauncher));
}

// The result tells whether the command belongs here, not whether it worked: failures print an
// error line and still return true. Missing words read as empty strings, since StringArray gives
// those for an index out of range.
bool WindowDriver::run(Globals& g, const juce::StringArray& words)
{
  static const juce::StringArray commands{"frame",        "topbar",    "refresh-sign-in",    "record-commands",
                                          "top-click",    "edit-panel", "show-editor",       "edit-panel-visible",
                                          "tip-show",     "tip",        "cover-show",        "cover",
                                          "cover-ok",     "box",        "snapshot",          "wait-animations",
                                          "frame-size"};
  const juce::String command = words[0];
  // Tested before the window is looked up, so a command of another group returns false instead of
  // printing a window error.
  if (!commands.contains(command))
    return false;
  Document* document = g.getCurrentDocument();
  // Each step passes null on, so no document, a window of another type and a window without a
  // frame all end in the one error below.
  auto* window = document != nullptr ? dynamic_cast<Window*>(document->getWindow()) : nullptr;
  Framework* frame = window != nullptr ? window->getFramework() : nullptr;
  if (frame == nullptr)
  {
    say("Error: no document window for " + command);
    return true;
  }
  TopBar& bar = frame->getTopBar();
  EditPanel& panel = frame->getEditPanel();

  if (command == "frame")
    say("frame " + juce::String(frame->getWidth()) + " " + juce::String(frame->getHeight()) + " zoom-mode " +
        juce::String(frame->getZoomMode()) + " topbar " + rect(bar.getBounds()) + " editpanel " +
        rect(panel.getBounds()) + " viewport " + rect(frame->getViewport().getBounds()));
  else if (command == "topbar")
  {
    for (juce::Component* child : bar.getTableOrder())
      say(child->getName() + " " + rect(child->getBounds()) + " visible " + (child->isVisible() ? "1" : "0") +
          (dynamic_cast<juce::Label*>(child) != nullptr
               ? " text " + quoted(dynamic_cast<juce::Label*>(child)->getText())
               : juce::String(" enabled ") + (child->isEnabled() ? "1" : "0")));
  }
  else if (command == "refresh-sign-in")
    frame->refreshSignIn();
  else if (command == "record-commands")
  {
    // Stays in force for the commands that follow, until the driver is destroyed.
    g.commandManager->setFirstCommandTarget(&state->recorder);
    state->recording = true;
  }
  else if (command == "top-click")
  {
    const juce::String name = words[1].unquoted();
    juce::Button* button = nullptr;
    // The search runs to the end, so the last child of that name counts; if that one is not a
    // button, the result is null and the error is printed.
    for (juce::Component* child : bar.getTableOrder())
      if (child->getName() == name)
        button = dynamic_cast<juce::Button*>(child);
    if (button == nullptr)
    {
      say("Error: no top-bar button " + quoted(name));
      return true;
    }
    button->triggerClick();
    componenttest::deliverPendingMessages();
  }
  else if (command == "edit-panel")
  {
    const EditPanel::Editor* current = panel.getCurrentEditor();
    juce::String line = "panel " + quoted(panel.getName()) + " current " +
                        (current != nullptr ? juce::String(current->getKind()) : juce::String("-")) + " visible " +
                        (panel.isVisible() ? "1" : "0") + " places";
    // Collected apart from the places because it is printed after them, as kind:interval. Three
    // places with only the second filled, by kind 5 refreshing every 40 ms, give "places - 5 -
    // running 5:40".
    juce::String running;
    for (int i = 0; i < panel.getNumPlaces(); ++i)
    {
      const EditPanel::Editor* editor = panel.getEditorAt(i);
      line << " " << (editor != nullptr ? juce::String(editor->getKind()) : juce::String("-"));
      if (editor != nullptr && editor->isTimerRunning())
        running << " " << editor->getKind() << ":" << editor->getTimerInterval();
    }
    say(line + " running" + running);
  }
  else if (command == "show-editor" && isNumber(words[1]))
    frame->showEditor(int(juce::jlimit<juce::int64>(INT_MIN, INT_MAX, words[1].getLargeIntValue())));
  else if (command == "edit-panel-visible" && (words[1] == "on" || words[1] == "off"))
    frame->setEditPanelVisible(words[1] == "on");
  else if (command == "tip-show" && words.size() >= 6 && isNumber(words[1]))
  {
    // Clamps each colour part to 0 to 255, so 300 becomes 255 instead of wrapping round to 44.
    const auto channel = [&words](int i) { return juce::uint8(juce::jlimit(0, 255, words[i].getIntValue())); };
    frame->showTip(words[1].getIntValue(), words[5].unquoted(), juce::Colour(channel(2), channel(3), channel(4)));
  }
  else if (command == "tip")
  {
    const Tip* tip = frame->getTip();
    if (tip == nullptr)
      say("tip none");
    else
      say("tip " + juce::String(tip->getKind()) + " " + quoted(tip->getText()) + " at " +
          juce::String(tip->getX()) + " " + juce::String(tip->getY()) + " size " + juce::String(tip->getWidth()) +
          " " + juce::String(tip->getHeight()));
  }
  else if (command == "cover-show" && words.size() >= 4)
    frame->showCoverText(words[1].unquoted(), words[2].unquoted(), words[3].unquoted());
  else if (command == "cover")
  {
    const CoverText* cover = frame->getCoverText();
    if (cover == nullptr)
    {
      say("cover none");
      return true;
    }
    juce::String line = "cover " + quoted(cover->getTitle()) + " " + quoted(cover->getText()) + " " +
                        quoted(cover->getNotes()) + " title " + rect(cover->getTitleArea());
    // The areas of text and notes are printed only when the cover has them, so a reader must go by
    // the words "icon", "text", "notes" and "ok", not by position.
    if (cover->hasText())
      line << " icon " << rect(cover->getIconArea()) << " text " << rect(cover->getTextArea());
    if (cover->hasNotes())
      line << " notes " << rect(cover->getNotesArea());
    if (cover->getOkButton() != nullptr)
      line << " ok " << rect(cover->getOkButton()->getBounds());
    say(line);
  }
  else if (command == "cover-ok")
  {
    if (CoverText* cover = frame->getCoverText(); cover != nullptr && cover->getOkButton() != nullptr)
    {
      cover->getOkButton()->triggerClick();
      componenttest::deliverPendingMessages();
    }
    else
      say("Error: no cover with an OK button");
  }
  else if (command == "box" && words.size() >= 4)
  {
    const juce::String kind = words[1];
    const juce::String title = words[2].unquoted(), text = words[3].unquoted();
    if ((kind == "info" || kind == "warning") && words.size() == 4)
    {
      if (kind == "info")
        showInformationMessage(title, text, document);
      else
        showWarningMessage(title, text, document);
      // A fixed result, as these two boxes offer no choice; question and choice print what their
      // call returns.
      say("result 1");
    }
    else if (kind == "question" && words.size() == 7)
      say("result " + juce::String(showQuestion(title, text, words[4].unquoted(), words[5].unquoted(),
                                                words[6].unquoted(), document)));
    else if (kind == "choice" && words.size() == 6)
      say("result " + juce::String(showChoice(title, text, words[4].unquoted(), words[5].unquoted(), document)));
    else
      say("Error: usage: box info|warning TITLE TEXT, box question TITLE TEXT YES NO THIRD, box choice TITLE TEXT "
          "FIRST SECOND");
  }
  else if (command == "snapshot" && words.size() >= 2)
  {
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(words[1].unquoted());
    // A document named by its place in the list is taken as it stands,
    // without making it current.
    Framework* shown = frame;
    if (words.size() == 3)
    {
      // The place counts from 0. Fewer than six characters keeps the conversion within range, and
      // a word that is no number becomes -1, which fails the range test below.
      const int i = isNumber(words[2]) && words[2].length() < 6 ? words[2].getIntValue() : -1;
      auto* other = i >= 0 && i < g.documents.size() ? dynamic_cast<Window*>(g.documents[i]->getWindow()) : nullptr;
      shown = other != nullptr ? other->getFramework() : nullptr;
      if (shown == nullptr)
      {
        say("Error: no document window " + words[2]);
        return true;
      }
    }
    const juce::Image image = shown->createComponentSnapshot(shown->getLocalBounds());
    juce::MemoryOutputStream bytes;
    // Encoded in memory first; replaceWithData then writes a temporary file and swaps it in, so a
    // failed write leaves an earlier snapshot as it was.
    juce::PNGImageFormat().writeImageToStream(image, bytes);
    if (!file.replaceWithData(bytes.getData(), bytes.getDataSize()))
      say("Error: cannot write " + file.getFullPathName());
  }
  else if (command == "frame-size" && words.size() == 3 && isNumber(words[1]) && isNumber(words[2]) &&
           words[1].length() < 6 && words[2].length() < 6)
    // The frame resized as the window's resize does: in the fitting zoom
    // modes the pages are zoomed anew.
    frame->setSize(juce::jmax(1, words[1].getIntValue()), juce::jmax(1, words[2].getIntValue()));
  else if (command == "wait-animations" && words.size() == 2 && words[1].isNotEmpty() &&
           words[1].containsOnly("0123456789") && words[1].length() < 7)
  {
    // Delivers messages until no component is animated (the start-up
    // splash fades over the page for its first seconds), for at most the
    // milliseconds given, so that a snapshot shows the page itself.
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + juce::uint32(words[1].getIntValue());
    // The desktop's animator is shared, so an animation of a component outside this frame is
    // waited for too.
    juce::ComponentAnimator& animator = juce::Desktop::getInstance().getAnimator();
    // Messages run in slices of 20 ms, because the animator's timer needs the message loop to move
    // on; the deadline is looked at between slices.
    while (animator.isAnimating() && juce::Time::getMillisecondCounter() < deadline)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    if (animator.isAnimating())
      say("Error: still animating after " + words[1] + " ms");
  }
  else
    say("Error: bad arguments: " + words.joinIntoString(" "));
  return true;
}
} // namespace snvtool
