/*
 * Drives the panels a document shows inside its window, the document's hand-over of attachments to
 * media services, and the resource manager's lookup, deletion order and address reading. Panel
 * tests open panels by number with openPanel, then read the frame component's children to learn
 * which views exist and how they are stacked. The two modal tests queue a callback first, because
 * showInTaskView returns only once its loop has ended. Document tests reach shared state through
 * globals, so whatever a test sets there has to be put back before its local objects die.
 */
#include "tests/document/DocumentFixture.h"

#include "services/TaskView.h"
#include "document/Content.h"
#include "document/MediaServices.h"
#include "assets/ImageResource.h"
#include "assets/Resource.h"

#include <vector>

namespace
{
// Records what the document hands to the media panels.
class RecordingMedia : public MediaServices
{
public:
  // Each call adds one entry in call order, so comparing the whole vector checks the kind, the id
  // and the sequence at once.
  void openAudio(Document&, AudioResource& resource) override { opened.push_back("audio " + resource.id.toString()); }
  void openVideo(Document&, VideoResource& resource) override { opened.push_back("video " + resource.id.toString()); }
  std::vector<juce::String> opened;
};

// Returns a bare new component that the tests pass straight to openPanel and do not delete
// themselves.
juce::Component* sized(int width, int height)
{
  auto* component = new juce::Component;
  component->setSize(width, height);
  return component;
}

std::vector<TaskView*> panelsOf(Document& document)
{
  std::vector<TaskView*> views;
  // JUCE lists children from back to front, so the last view returned is the topmost one. The cast
  // drops the frame's children that are not panels.
  for (juce::Component* child : document.getWindow()->getFrameComponent()->getChildren())
    if (auto* view = dynamic_cast<TaskView*>(child))
      views.push_back(view);
  return views;
}
} // namespace

TEST_F(DocumentTest, PanelsOpenUnderTheTopBarByTypeAndRole)
{
  Document& document = makeDocument();
  document.openPanel(1, sized(200, 100));
  document.openPanel(9, sized(100, 100));
  document.openPanel(99, sized(10, 10));
  // The video panel stays on top of panels opened after it.
  std::vector<TaskView*> views = panelsOf(document);
  // An ASSERT, since the lines below index the vector and must not run with fewer than three
  // views.
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0]->getComponentID(), "Text Controls");
  // The frame adds 46 to the content's width and 38 to its height: 200 x 100 becomes 246 x 138.
  // Centred in 1024 that puts the left edge at 389.
  EXPECT_EQ(views[0]->getBounds(), juce::Rectangle<int>((1024 - 246) / 2, 48, 246, 138));
  // Type 99 was opened last but is listed second, because the panel of type 9 keeps its place
  // above it. Its title is the fallback for a type without one.
  EXPECT_EQ(views[1]->getComponentID(), "Untitled");
  EXPECT_EQ(views[2]->getType(), 9);
  EXPECT_TRUE(views[2]->isAlwaysOnTop());
  EXPECT_FALSE(views[0]->isAlwaysOnTop());
  EXPECT_EQ(document.findPanel(9), views[2]);
  EXPECT_EQ(document.getPanelContent(1), views[0]->getContentComponent());
  EXPECT_FALSE(document.isPanelOpen(2));

  // Wider than the page area of a narrow window: the box starts at the left
  // edge, its title and the start of its text in view.
  document.openPanel(2, sized(1100, 50));
  // The frame is 1100 + 46 = 1146 wide. Centring alone would give (1024 - 1146) / 2 = -61, so the
  // position has to be held at 0.
  EXPECT_EQ(document.findPanel(2)->getPosition(), juce::Point<int>(0, 48));
  document.closePanel(2, true);

  document.closePanel(9, true);
  EXPECT_FALSE(document.isPanelOpen(9));
  document.closeAllPanels(true);
  EXPECT_TRUE(panelsOf(document).empty());

  // A student opens the playback, feedback, audio and video panels only.
  DocumentTestAccess::setStudentRole(document, true);
  // The role is set after every panel is closed, so what remains below shows what opening allows.
  // The expected list follows the opening order, except that 9 moves to the end because it stays
  // on top.
  for (prim::uint32 type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 22, 40})
    document.openPanel(type, sized(10, 10));
  std::vector<int> types;
  for (TaskView* view : panelsOf(document))
    types.push_back(view->getType());
  EXPECT_EQ(types, (std::vector<int>{5, 7, 8, 14, 40, 9}));
}

TEST_F(DocumentTest, EscapeDismissesTheTopmostPanelOnly)
{
  Document& document = makeDocument();
  document.openPanel(1, sized(10, 10));
  document.openPanel(2, sized(10, 10));
  Content& content = *document.getContent();
  // Panel 2 was opened last and lies on top, so the first press must remove it and leave panel 1.
  // The return value says that the key was used.
  EXPECT_TRUE(content.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys(), 27)));
  std::vector<TaskView*> views = panelsOf(document);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0]->getType(), 1);
  content.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys(), 27));
  // The press before this one closes panel 1. This one finds no panel open and must do no harm.
  content.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys(), 27));
  EXPECT_TRUE(panelsOf(document).empty());
}

TEST_F(DocumentTest, TaskViewFrameAndCloseButton)
{
  Document& document = makeDocument();
  document.openPanel(1, sized(200, 100));
  TaskView& view = *document.findPanel(1);
  EXPECT_EQ(view.getWidth(), 246);
  EXPECT_EQ(view.getHeight(), 138);
  // The button ends at 4 + 15 = 19 both across and down, while the content starts at (23, 19), so
  // the two do not overlap.
  EXPECT_EQ(view.getCloseButton().getBounds(), juce::Rectangle<int>(4, 4, 15, 15));
  EXPECT_EQ(view.getContentComponent()->getPosition(), juce::Point<int>(23, 19));
  EXPECT_FALSE(view.getCloseButton().isVisible());
  juce::MouseInputSource mouse = juce::Desktop::getInstance().getMainMouseSource();
  // The same event serves for entering and leaving, so the change in the button's visibility comes
  // from which handler is called.
  const juce::MouseEvent over(mouse, {5, 5}, {}, 0, 0, 0, 0, 0, &view, &view, juce::Time::getCurrentTime(), {5, 5},
                              juce::Time::getCurrentTime(), 1, false);
  view.mouseEnter(over);
  EXPECT_TRUE(view.getCloseButton().isVisible());
  view.mouseExit(over);
  EXPECT_FALSE(view.getCloseButton().isVisible());

  // Dragged beyond the frame, the view stays inside; a view larger than its
  // parent keeps its far edge inside.
  const auto drag = [&](TaskView& v, juce::Point<float> to) {
    // A press at the origin comes before the move, as in a real drag, so the target point is also
    // the distance dragged.
    const juce::MouseEvent down(mouse, {0, 0}, {}, 0, 0, 0, 0, 0, &v, &v, juce::Time::getCurrentTime(), {0, 0},
                                juce::Time::getCurrentTime(), 1, false);
    v.mouseDown(down);
    const juce::MouseEvent moved(mouse, to, {}, 0, 0, 0, 0, 0, &v, &v, juce::Time::getCurrentTime(), {0, 0},
                                 juce::Time::getCurrentTime(), 1, true);
    v.mouseDrag(moved);
  };
  drag(view, {5000, 5000});
  // The furthest place that keeps the whole view inside: 1024 - 246 = 778 across and 704 - 138 =
  // 566 down.
  EXPECT_EQ(view.getPosition(), juce::Point<int>(1024 - 246, 704 - 138));
  drag(view, {-5000, -5000});
  EXPECT_EQ(view.getPosition(), juce::Point<int>(0, 0));
  document.openPanel(2, sized(2000, 50));
  TaskView& wide = *document.findPanel(2);
  drag(wide, {-100, 0});
  // The view is 2000 + 46 = 2046 wide. Although dragged by only 100, it lands at -1022, where its
  // right edge meets the frame's at 1024.
  EXPECT_EQ(wide.getX(), 1024 - 2046);
}

TEST_F(DocumentTest, ModalTaskViewEndsWithItsLoop)
{
  Document& document = makeDocument();
  juce::Component box;
  box.setSize(100, 50);
  // Starts true, so the check for false below also proves that the callback ran.
  bool closable = true;
  // Queued before the loop exists and run by it. Capturing locals by reference works because
  // showInTaskView returns after the callback is done.
  juce::MessageManager::callAsync([&] {
    TaskView* view = document.findPanel(14);
    closable = view->getCloseButton().isEnabled();
    EXPECT_TRUE(globals.modalLoopRunning);
    TaskView::dismiss(view);
  });
  // The last argument, false, disables the close button, so the callback's dismiss is what ends
  // the loop. A dismissed view yields 0.
  EXPECT_EQ(document.showInTaskView(14, &box, false), 0);
  EXPECT_FALSE(closable);
  EXPECT_FALSE(globals.modalLoopRunning);
  EXPECT_FALSE(document.isPanelOpen(14));
  // The box lives on the stack, so the view must release it and not delete it.
  EXPECT_EQ(box.getParentComponent(), nullptr);
}

TEST_F(DocumentTest, DocumentClosedWhileItsModalViewRuns)
{
  Document& document = makeDocument();
  juce::Component box;
  box.setSize(100, 50);
  // Clearing destroys the document inside its own loop. The reference is dead afterwards, so the
  // checks below look at globals and the box.
  juce::MessageManager::callAsync([&] { document.clear(true); });
  // The view and the document are gone; the box is the caller's still.
  EXPECT_EQ(document.showInTaskView(14, &box), -1);
  EXPECT_TRUE(globals.documents.isEmpty());
  EXPECT_EQ(box.getParentComponent(), nullptr);
}

TEST_F(DocumentTest, TransientTaskViewsGo)
{
  Document& document = makeDocument();
  for (prim::uint32 type : {1, 2, 3})
    document.openPanel(type, sized(10, 10));
  // Marks the middle panel, so the result shows that its neighbours on both sides survive.
  document.findPanel(2)->setTransient(true);
  document.deleteTransientTaskViews();
  std::vector<int> types;
  for (TaskView* view : panelsOf(document))
    types.push_back(view->getType());
  EXPECT_EQ(types, (std::vector<int>{1, 3}));
}

TEST_F(DocumentTest, AttachmentsOpenAudioAndVideoOnly)
{
  RecordingMedia media;
  globals.media = &media;
  Document& document = makeDocument();
  ResourceManager& manager = *document.getResourceManager();
  // The resources are handed over as bare pointers, and the manager deletes what was added to it.
  auto* audio = new AudioResource(&document);
  auto* video = new VideoResource(&document);
  auto* image = new ImageResource(&document);
  manager.addResource(audio);
  manager.addResource(video);
  manager.addResource(image);
  document.OpenAttachment(audio->id);
  document.OpenAttachment(video->id);
  EXPECT_EQ(media.opened, (std::vector<juce::String>{"audio " + audio->id.toString(), "video " + video->id.toString()}));
  // Neither the image nor the empty id has a handler. The output is searched and not compared
  // whole, so other lines printed meanwhile do not matter.
  testing::internal::CaptureStdout();
  document.OpenAttachment(image->id);
  document.OpenAttachment(ResourceId());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("OpenAttachment: unhandled Resource: UUID=" + image->id.toString().toStdString() + "\n"),
            std::string::npos);
  EXPECT_EQ(media.opened.size(), 2u);
  // The recorder is a local object, so the global pointer must be dropped before the test returns.
  globals.media = nullptr;
}

namespace
{
// Writes its number to the log when destroyed, which makes the manager's order of deletion
// visible. The log is held by reference and must outlive the resource.
class LoggedResource : public ResourceManager::Resource
{
public:
  LoggedResource(int n, std::vector<int>& log) : Resource(nullptr), n(n), log(log) {}
  ~LoggedResource() override { log.push_back(n); }
  int n;
  std::vector<int>& log;
};

// Stores exactly the given count of bytes, without a closing zero, so the address must be read by
// size. The true keeps the query part in the returned text.
juce::String addressOf(const char* text, size_t bytes)
{
  ResourceManager::Resource resource(nullptr);
  resource.data = std::make_unique<juce::MemoryBlock>(text, bytes);
  return resource.getAddress().toString(true);
}
} // namespace

TEST(ResourceManager, FindsAndDeletesInOrder)
{
  // Declared outside the block, since the destructors write to it while the manager goes out of
  // scope.
  std::vector<int> deleted;
  {
    ResourceManager manager(nullptr);
    auto* first = new LoggedResource(1, deleted);
    manager.addResource(first);
    manager.addResource(new LoggedResource(2, deleted));
    manager.addResource(new LoggedResource(3, deleted));
    EXPECT_EQ(manager.getNumResources(), 3);
    EXPECT_EQ(manager.findResource(first->id), first);
    EXPECT_EQ(manager.findResource(ResourceId()), nullptr);
    EXPECT_EQ(manager.getResource(0), first);
    EXPECT_EQ(manager.getResource(-1), nullptr);
    EXPECT_EQ(manager.getResource(3), nullptr);
  }
  // The manager deletes from the last resource added to the first.
  EXPECT_EQ(deleted, (std::vector<int>{3, 2, 1}));

  EXPECT_EQ(addressOf("https://x", 9), "https://x");
  EXPECT_EQ(addressOf("http://example.org/v.mp4?t=5", 28), "http://example.org/v.mp4?t=5");
  // The scheme is matched by exact case, so capitals give an empty address.
  EXPECT_EQ(addressOf("HTTP://x", 8), "");
  EXPECT_EQ(addressOf("", 0), "");
  // 8 characters of scheme and 248 letters make 256 bytes, which is refused. One letter fewer
  // makes 255, the longest length accepted.
  const std::string long256 = "https://" + std::string(248, 'a');
  EXPECT_EQ(addressOf(long256.c_str(), 256), "");
  const std::string long255 = "https://" + std::string(247, 'a');
  EXPECT_EQ(addressOf(long255.c_str(), 255), juce::String(long255));
}
