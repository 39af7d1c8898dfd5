/*
 * Exercises how packets posted to a document reach it through the message queue. Posting a packet
 * or reporting an elapsed interval queues work, and its effect is read after runMessages has
 * delivered it, through the window host's counters or a step count. Other cases clear, reset or
 * destroy a document while packets are still queued, post from several threads, and check timer
 * intervals and the global document list.
 */
#include "tests/document/DocumentFixture.h"

#include "document/Animation.h"
#include "document/Content.h"
#include "document/Messenger.h"

#include <thread>
#include <vector>

namespace
{
// An animation that counts its steps and asks for no refresh.
class CountingAnimation : public Animation
{
public:
  CountingAnimation(Document& document, bool start, double fps, int& steps)
      : Animation(document, start, fps), steps(steps)
  {
  }
  bool step() override
  {
    ++steps;
    return false;
  }

private:
  // Refers to the test's own total, so several animations can share it and it stays readable after
  // one is deleted.
  int& steps;
};
} // namespace

TEST_F(DocumentTest, MessagesReachTheWindowHost)
{
  Document& document = makeDocument();
  HeadlessWindow& window = host(document);
  for (prim::uint64 code : std::initializer_list<prim::uint64>{0, 6, 13, prim::uint64(1) << 40})
    Messenger::postPacket(document, code, 0, nullptr);
  runMessages();
  EXPECT_EQ(window.refreshControlsCalls, 0);
  EXPECT_EQ(window.refreshSignInCalls, 0);
  EXPECT_FALSE(document.hasUnsavedChanges());

  Messenger::postPacket(document, 8, 0, nullptr);
  // Equal packets are not merged: two posts of code 10 give two sign-in refreshes.
  Messenger::postPacket(document, 10, 0, nullptr);
  Messenger::postPacket(document, 10, 0, nullptr);
  runMessages();
  EXPECT_EQ(window.refreshControlsCalls, 1);
  EXPECT_EQ(window.refreshSignInCalls, 2);
}

TEST_F(DocumentTest, AnimationStepsOnlyWhileRegisteredAndReady)
{
  Document& document = makeDocument();
  int steps = 0;
  auto* kept = new CountingAnimation(document, false, 2, steps);
  auto* deleted = new CountingAnimation(document, false, 2, steps);
  EXPECT_EQ(globals.findAnimation(kept), kept);
  kept->intervalElapsed();
  deleted->intervalElapsed();
  // Its step is still queued here. Delivery drops it because the animation is no longer
  // registered, so the total is 1, not 2.
  delete deleted;
  runMessages();
  EXPECT_EQ(steps, 1);

  // Between a clear and the next reset the document is not ready.
  kept->intervalElapsed();
  document.clear(false);
  runMessages();
  document.reset();
  EXPECT_EQ(steps, 1);
  delete kept;
}

TEST_F(DocumentTest, AnimationIntervals)
{
  Document& document = makeDocument();
  int steps = 0;
  CountingAnimation blink(document, true, 2, steps), faster(document, true, 3, steps), idle(document, false, 2, steps);
  EXPECT_EQ(blink.getTimerInterval(), 500);
  // The interval is 1000 / fps in whole milliseconds: 1000 / 3 gives 333.
  EXPECT_EQ(faster.getTimerInterval(), 333);
  EXPECT_FALSE(idle.isTimerRunning());
  EXPECT_EQ(globals.findAnimation(&idle), &idle);
  idle.restart();
  EXPECT_EQ(idle.getTimerInterval(), 500);
  EXPECT_EQ(DocumentTestAccess::getCursorBlink(document)->getTimerInterval(), 500);
}

TEST_F(DocumentTest, QueuedPacketsOutliveTheirTarget)
{
  // A document destroyed or cleared with packets queued: a repaint without
  // a Content and a step of the deleted cursor blink are dropped.
  Document& destroyed = makeDocument();
  for (prim::uint64 code = 1; code <= 12; ++code)
    Messenger::postPacket(destroyed, code, 0, DocumentTestAccess::getCursorBlink(destroyed));
  // The queue has not run yet, so all twelve packets are delivered after their document and cursor
  // blink are gone.
  destroyed.clear(true);

  Document& cleared = makeDocument();
  DocumentTestAccess::getCursorBlink(cleared)->intervalElapsed();
  Messenger::postPacket(cleared, 3, 0, nullptr);
  cleared.clear(false);
  runMessages();
  EXPECT_EQ(cleared.getContent(), nullptr);
  cleared.reset();
  EXPECT_NE(cleared.getContent(), nullptr);
}

TEST_F(DocumentTest, PacketsPostedFromManyThreads)
{
  Document& document = makeDocument();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&document] {
      // Even values of i post code 8, so each thread asks for 250 control refreshes and eight
      // threads for 2000. A lost packet would lower the count.
      for (int i = 0; i < 500; ++i)
        Messenger::postPacket(document, prim::uint64(i % 2 == 0 ? 8 : 0), 0, nullptr);
    });
  for (std::thread& thread : threads)
    thread.join();
  runMessages(200);
  EXPECT_EQ(host(document).refreshControlsCalls, 8 * 250);
}

TEST_F(DocumentTest, ClearAndResetManyTimes)
{
  Document& document = makeDocument();
  for (int i = 0; i < 1000; ++i)
  {
    // Each round leaves a change pending before the clear, so the final check shows that it does
    // not survive.
    document.beginNewTransaction();
    document.setChanged();
    document.clear(false);
    document.reset();
  }
  EXPECT_EQ(globals.documents.size(), 1);
  EXPECT_FALSE(document.hasUnsavedChanges());
  for (int i = 0; i < 200; ++i)
    makeDocument().clear(true);
  EXPECT_EQ(globals.documents.size(), 1);
}
