// snvtool input-trace: a document in a real window whose top handler prints
// and consumes every input event, so real X key and pointer events can be
// checked against what the document's handlers receive.
#include "app/Window.h"
#include "services/ResourcesFolder.h"
#include "services/Globals.h"
#include "devtools/snvtool/Arguments.h"
#include "devtools/snvtool/Command.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "primitives/String.h"
#include "tests/support/document/DesktopSession.h"

namespace
{
class TraceHandler : public Event
{
public:
  using Event::Event;
  // When the last event came: the trace ends after a quiet spell rather than
  // at a fixed time, so a slow machine that delivers late loses no event.
  juce::uint32 lastEvent = juce::Time::getMillisecondCounter();
  bool respond(const InputEvent& e) override
  {
    lastEvent = juce::Time::getMillisecondCounter();
    juce::String line;
    line << "type " << e.type << " code " << e.code << " mods " << juce::String(e.modifiers) << " at "
         << juce::String(e.position.x) << " " << juce::String(e.position.y) << " clicks " << e.clickCount
         << " dragged " << (e.wasDragged ? 1 : 0);
    prim::console << line << "\n";
    return true;
  }
  void paint(PageGraphics&) override {}
};
} // namespace

static int inputTrace(const snvtool::Args& args)
{
  int seconds = 0;
  if (args.size() != 2 || args[0] != "--seconds" || !snvtool::numberArgument(args[1], seconds))
  {
    prim::console << "Error: usage: snvtool input-trace --seconds N\n";
    return 2;
  }
  actAsStandaloneApplication();
  const juce::ScopedJuceInitialiser_GUI gui;
  {
    Globals globals;
    WindowShell shell;
    globals.shell = &shell;
    bool loaded = globals.typefaces.loadTypefaces(findResourcesFolder(), [](const prim::String& title,
                                                                             const prim::String& text) {
      prim::console << "Error: " << title << ": " << text << "\n";
    });
    if (!loaded)
      return 1;
    globals.collectCodePoints();
    Document* document;
    TraceHandler* tracer;
    {
      const juce::ScopedLock hold(globals.lock);
      document = new Document(globals);
      tracer = new TraceHandler(*document);
      document->getFlow()->push(tracer, false);
    }
    document->refresh(true);
    Content* content = document->getContent();
    // Once the window is on screen, it comes to the front and the Content
    // takes the keyboard focus.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    document->getWindow()->toFront();
    document->getWindow()->focusContent();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    const juce::Point<int> origin = content->getScreenPosition();
    prim::console << "content at " << juce::String(origin.x) << " " << juce::String(origin.y) << " size "
                  << juce::String(content->getWidth()) << " " << juce::String(content->getHeight()) << "\n";
    tracer->lastEvent = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - tracer->lastEvent < juce::uint32(seconds) * 1000)
      juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    const juce::ScopedLock hold(globals.lock);
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
  }
  return 0;
}

SNVTOOL_COMMAND("input-trace", "--seconds N - a document in a real window that prints every input event until N seconds pass without one", inputTrace);
