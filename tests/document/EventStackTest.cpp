/*
 * Checks how an EventStack passes an event down its handlers and copes with handlers that spawn,
 * replace, pop or delete one another meanwhile. TestHandlers are pushed above the document's three
 * standard handlers and write each question, response and deletion into the fixture's log, whose
 * order the tests compare. For each handler the dispatch asks for a spawned handler first and for
 * a response second. Handlers belong to the stack once pushed, so a test must not use a pointer
 * after the log shows its deletion.
 */
#include "tests/document/DocumentFixture.h"

#include "document/Content.h"
#include "document/Event.h"
#include "document/Flow.h"
#include "document/Page.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
// A handler that logs what it is asked and answers as the test says.
class TestHandler : public Event
{
public:
  TestHandler(Document& document, std::string name, std::vector<std::string>& log)
      : Event(document), name(std::move(name)), log(log)
  {
  }
  ~TestHandler() override { log.push_back("delete " + name); }

  Event* spawnHandler(const InputEvent& event, bool& replace) override
  {
    log.push_back("spawn? " + name);
    // A spawner works once: the function is cleared after its call, so later dispatches get a null
    // answer and go on to respond.
    if (spawn)
    {
      Event* made = spawn();
      spawn = nullptr;
      replace = replaces;
      return made;
    }
    return nullptr;
  }
  bool respond(const InputEvent& event) override
  {
    log.push_back("respond " + name);
    // The reaction may delete this handler: nothing of it is read afterwards.
    const bool result = consumes;
    if (onRespond)
    {
      // Runs a copy, because the reaction may clear onRespond or delete this handler, and either
      // would destroy the function while it is still running.
      const std::function<void()> reaction = onRespond;
      reaction();
    }
    return result;
  }
  void paint(PageGraphics&) override {}
  bool popsWithHandlerAbove() override { return popsWithAbove; }

  std::string name;
  std::vector<std::string>& log;
  bool consumes = false, replaces = false, popsWithAbove = false;
  std::function<Event*()> spawn;
  std::function<void()> onRespond;
};

const InputEvent click({3, 4}, InputEvent::MouseDown, InputEvent::LeftButton);
} // namespace

class EventStackTest : public DocumentTest
{
protected:
  // Members are initialised in the order they are declared, so document has to stay above stack,
  // which is taken from it.
  EventStackTest() : document(makeDocument()), stack(*document.getEventStack()) {}
  // The handlers log into this fixture: close the documents while it lives.
  ~EventStackTest() override
  {
    while (Document* open = globals.getCurrentDocument())
      open->clear(true);
  }

  // Puts a handler on top of the stack. The standard three take indices 0 to 2, so the first one
  // pushed sits at index 3.
  TestHandler* push(const std::string& name)
  {
    auto* handler = new TestHandler(document, name, log);
    document.getFlow()->push(handler, false);
    return handler;
  }
  // Empties the log as it returns it, so each comparison sees just what happened since the last
  // one. The handlers keep their reference to the same vector.
  std::vector<std::string> takeLog() { return std::exchange(log, {}); }

  Document& document;
  EventStack& stack;
  std::vector<std::string> log;
};

TEST_F(EventStackTest, OffersTheEventFromTheTopUntilConsumed)
{
  push("a");
  push("b")->consumes = true;
  push("c");
  stack.dispatch(click);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"spawn? c", "respond c", "spawn? b", "respond b"}));

  // Each outermost dispatch offers spawning again.
  stack.dispatch(click);
  EXPECT_EQ(takeLog().size(), 4u);
  // Three standard handlers plus a, b and c; an ordinary dispatch removes nothing.
  EXPECT_EQ(stack.size(), 6);
}

TEST_F(EventStackTest, SpawnedHandlerGoesOnTopAndGetsTheEventAgain)
{
  TestHandler* lower = push("lower");
  TestHandler* spawner = push("spawner");
  push("top");
  spawner->spawn = [&] { return new TestHandler(document, "spawned", log); };
  // Ends the nested pass here, before it reaches the standard handlers.
  lower->consumes = true;
  stack.dispatch(click);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"spawn? top", "respond top", "spawn? spawner", "delete top",
                                                 // the nested pass: the spawned handler and the spawner
                                                 // are not offered spawning, the handler below is
                                                 "respond spawned", "respond spawner", "spawn? lower",
                                                 "respond lower"}));
  // The three standard handlers, lower, spawner and spawned; "top" was removed because it lay
  // above the spawner.
  ASSERT_EQ(stack.size(), 6);
  EXPECT_EQ(static_cast<TestHandler*>(stack.getHandler(5))->name, "spawned");
  EXPECT_EQ(stack.getHandler(4), spawner);
}

TEST_F(EventStackTest, ReplacingHandlerTakesTheSpawnersPlaceAndNobodyResponds)
{
  TestHandler* spawner = push("spawner");
  push("top");
  spawner->replaces = true;
  spawner->spawn = [&] { return new TestHandler(document, "replacement", log); };
  stack.dispatch(click);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"spawn? top", "respond top", "spawn? spawner", "delete top",
                                                 "delete spawner"}));
  // The three standard handlers and the replacement, which took index 3 from the spawner.
  ASSERT_EQ(stack.size(), 4);
  EXPECT_EQ(static_cast<TestHandler*>(stack.getHandler(3))->name, "replacement");
}

TEST_F(EventStackTest, OnlyTheOutermostDispatchRefreshes)
{
  Content& content = *document.getContent();
  // Brings the document up to date first, so the width of 1 set next can be undone by a later
  // refresh alone.
  document.refresh(true);
  content.setSize(1, 1);
  TestHandler* outer = push("outer");
  outer->consumes = true;
  int widthAfterNested = 0;
  outer->onRespond = [&] {
    // The nested dispatch reaches this handler again; without clearing the reaction it would
    // dispatch once more without end.
    outer->onRespond = nullptr;
    document.markDirty();
    stack.dispatch(click);
    widthAfterNested = content.getWidth();
  };
  stack.dispatch(click);
  EXPECT_EQ(widthAfterNested, 1);
  EXPECT_EQ(content.getWidth(), 955);
}

TEST_F(EventStackTest, PoppingTakesAlongTheHandlersThatPopWithTheOneAbove)
{
  TestHandler* keeper = push("keeper");
  push("follower 1")->popsWithAbove = true;
  push("follower 2")->popsWithAbove = true;
  TestHandler* top = push("top");
  // Takes nothing along, since "top" just below does not pop with the handler above it.
  push("alone")->pop(false, true);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"delete alone"}));
  // The removal runs downwards while the next handler agrees to go: both followers do, keeper does
  // not and ends it.
  top->pop(false, false);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"delete top", "delete follower 2", "delete follower 1"}));
  EXPECT_TRUE(keeper->isOnTop());

  // A handler not on the stack is left alone.
  TestHandler stray(document, "stray", log);
  stray.pop(true, false);
  EXPECT_TRUE(keeper->isOnTop());
  EXPECT_EQ(stack.size(), 4);
}

TEST_F(EventStackTest, HandlersThatLeaveWhileResponding)
{
  // Pops itself, replaces itself, pops the handlers below it: the dispatch
  // goes on with what is left and never calls a handler that left.
  TestHandler* bottom = push("bottom");
  bottom->consumes = true;
  TestHandler* middle = push("middle");
  TestHandler* top = push("top");
  top->onRespond = [&] { top->pop(false, true); };
  stack.dispatch(click);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"spawn? top", "respond top", "delete top", "spawn? middle",
                                                 "respond middle", "spawn? bottom", "respond bottom"}));

  // The replacement is not offered the click that brought it in: the dispatch goes straight on to
  // "bottom". From here on middle points to a deleted handler.
  middle->onRespond = [&] { middle->replaceWith(new TestHandler(document, "new", log), true); };
  stack.dispatch(click);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"spawn? middle", "respond middle", "delete middle",
                                                 "spawn? bottom", "respond bottom"}));

  TestHandler* popper = push("popper");
  // Good for one click, as bottom is deleted by it. Just that handler leaves; "new" and the popper
  // above it stay, which makes five with the standard three.
  popper->onRespond = [&] { bottom->pop(false, true); };
  stack.dispatch(click);
  // The dispatch goes on below the popper, down to the Content.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"spawn? popper", "respond popper", "delete bottom",
                                                 "spawn? new", "respond new"}));
  EXPECT_EQ(stack.size(), 5);
  EXPECT_TRUE(popper->isOnTop());
}

TEST_F(EventStackTest, ClearDeletesAllButTheContent)
{
  push("extra");
  Content* content = document.getContent();
  stack.clear();
  EXPECT_EQ(stack.size(), 0);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"delete extra"}));
  // The Content belongs to the window and stays usable.
  EXPECT_EQ(host(document).getContent(), content);
  EXPECT_TRUE(content->respond(click));
  // Put the standard stack back for the document's own teardown.
  document.clear(false);
  // The clear takes the document out of the Globals, and the reset puts it back in, so the
  // fixture's closing loop finds it and can close it for good.
  document.reset();
}
