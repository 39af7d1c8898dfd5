// snvtool doc run's commands of the page workspace and the flow: line
// breaks, spacers and page breaks appended to the flow; the paper, the
// orientation, margins, page layout, zoom and focus of the page group; the
// Content's size; presses and releases at workspace pixels (y up) through
// the event stack; drop, which deletes an object; wait-release, which follows
// a drag made on the screen; and print, which shows the pages and every
// placed region.
#include "devtools/snvtool/DocPages.h"

#include "services/Globals.h"
#include "document/Annotation.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/FlowBreaks.h"
#include "document/FlowObject.h"
#include "document/Page.h"
#include "assets/ImageResource.h"
#include "assets/Resource.h"
#include "primitives/String.h"
#include "tests/support/document/BoxFlowObject.h"
#include "tests/support/document/FlowTestAccess.h"
#include "tests/support/document/PictureFlowObject.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace
{
// A whole word as a double ("nan", "inf" and exponents included).
bool real(const juce::String& word, double& value)
{
  const std::string text = word.toStdString();
  if (text.empty())
    return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// A whole word as a 64-bit integer, held at the ends of the range.
bool integer(const juce::String& word, prim::int64& value)
{
  const std::string text = word.toStdString();
  if (text.empty())
    return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return end == text.c_str() + text.size();
}

bool reals(const juce::StringArray& words, int count, double* values)
{
  if (words.size() != count + 1)
    return false;
  for (int i = 0; i < count; ++i)
    if (!real(words[i + 1], values[i]))
      return false;
  return true;
}

bool integers(const juce::StringArray& words, int count, prim::int64* values)
{
  if (words.size() != count + 1)
    return false;
  for (int i = 0; i < count; ++i)
    if (!integer(words[i + 1], values[i]))
      return false;
  return true;
}

prim::int32 clampToInt(prim::int64 v)
{
  return prim::int32(v < -0x7fffffffLL ? -0x7fffffffLL : v > 0x7fffffffLL ? 0x7fffffffLL : v);
}

void print(Document& document)
{
  PageGroup* group = document.getPageGroup();
  Flow* flow = document.getFlow();
  if (group == nullptr || flow == nullptr)
    return;
  prim::String line;
  line << "pages " << prim::int64(group->getPageCount()) << " zoom " << group->getZoom() << " layout "
       << group->getLayout();
  prim::console << line << "\n";
  for (prim::count k = 0; k < group->getPageCount(); ++k)
    if (const Page* page = group->getPage(k))
    {
      const prim::planar::IntVector pixels = page->getPixelSize();
      prim::String text;
      text << "page " << prim::int64(k) << " size " << page->dimensions.x << " " << page->dimensions.y << " content "
           << page->contentArea.a.x << " " << page->contentArea.a.y << " " << page->contentArea.b.x << " "
           << page->contentArea.b.y << " at " << page->positionInWorkspace.x << " " << page->positionInWorkspace.y
           << " pixels " << pixels.x << " " << pixels.y;
      prim::console << text << "\n";
    }
  prim::int64 index = 0;
  for (prim::count k = 0; k < flow->getPageTableCount(); ++k)
    for (prim::count l = 0; l < flow->getLineCount(k); ++l)
    {
      const Flow::Line& regions = *flow->getLine(k, l);
      for (prim::count r = 0; r < regions.n(); ++r, ++index)
      {
        const FlowRegion* region = regions[r];
        prim::String text;
        text << "page " << prim::int64(k) << " line " << prim::int64(l) << " region " << index << ": "
             << region->getPosition().x << " " << region->getPosition().y << " " << region->getSize().x << " "
             << region->getSize().y;
        prim::console << text << "\n";
      }
    }
  const auto gap = [](const FlowGap& g) {
    prim::String text;
    text << g.region << (g.after ? " after" : " before");
    return text;
  };
  const prim::planar::IntVector range = document.getSelectionRange(), objects = document.getSelectedObjectRange();
  prim::String state;
  state << "cursor " << gap(group->cursor) << " anchor " << gap(group->anchor) << " range " << range.x << " "
        << range.y << " objects " << objects.x << " " << objects.y;
  prim::console << state << "\n";
  const auto box = [](const prim::planar::Box& b) {
    prim::String text;
    text << b.a.x << " " << b.a.y << " " << b.b.x << " " << b.b.y;
    return text;
  };
  for (prim::count i = 0; i < flow->getAnnotationCount(); ++i)
  {
    const Annotation* overlay = flow->getAnnotation(i);
    prim::String text;
    if (const auto* cursor = dynamic_cast<const BlinkingCursor*>(overlay))
      text << "overlay cursor page " << cursor->page << " bottom " << cursor->bottom.x << " " << cursor->bottom.y
           << " top " << cursor->top.x << " " << cursor->top.y;
    else if (const auto* lasso = dynamic_cast<const SelectionLasso*>(overlay))
      text << "overlay lasso kind " << prim::int64(lasso->kind) << " page " << lasso->page << " outer "
           << box(lasso->outer) << " inner " << box(lasso->inner);
    prim::console << text << "\n";
  }
  // In a window, where the Content stands on the screen.
  if (Content* content = document.getContent(); content != nullptr && content->isShowing())
  {
    const juce::Point<int> origin = content->getScreenPosition();
    prim::console << "content at " << juce::String(origin.x) << " " << juce::String(origin.y) << " size "
                  << juce::String(content->getWidth()) << " " << juce::String(content->getHeight()) << "\n";
  }
}
// The Content painted through its own paint into an ARGB image of its size
// (in a window, the framework's snapshot of the component as it would draw
// it there), written as a PNG through a temporary file beside the target.
// Without overlays the flow's cursor and lassos are taken aside for the
// paint.
void paintTo(Document& document, const juce::String& path, bool overlays)
{
  Content* content = document.getContent();
  if (content == nullptr || content->getWidth() <= 0 || content->getHeight() <= 0)
  {
    prim::console << "Error: nothing to paint\n";
    return;
  }
  juce::Image image;
  {
    prim::List<Annotation*> aside;
    Flow* flow = document.getFlow();
    if (!overlays && flow != nullptr)
      FlowTestAccess::swapAnnotations(*flow, aside);
    if (content->isShowing())
      image = content->createComponentSnapshot(content->getLocalBounds(), true, 1.0f)
                  .convertedToFormat(juce::Image::ARGB);
    else
    {
      image = juce::Image(juce::Image::ARGB, content->getWidth(), content->getHeight(), true);
      juce::Graphics g(image);
      content->paint(g);
    }
    if (!overlays && flow != nullptr)
      FlowTestAccess::swapAnnotations(*flow, aside);
  }
  const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile(path);
  juce::TemporaryFile temporary(target);
  {
    juce::FileOutputStream out(temporary.getFile());
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream(image, out))
    {
      prim::console << "Error: cannot write " << path << "\n";
      return;
    }
  }
  if (!temporary.overwriteTargetFileWithTemporary())
    prim::console << "Error: cannot write " << path << "\n";
}

// Imports the picture file as an image resource of the document and appends
// a flow object showing it at the size (inches).
void addPicture(Document& document, Flow& flow, const juce::String& path, prim::planar::Vector size)
{
  // Larger files are no picture anyone drops into an assignment.
  constexpr juce::int64 largestFile = 64 * 1024 * 1024;
  const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
  ResourceManager* manager = document.getResourceManager();
  juce::MemoryBlock bytes;
  if (manager == nullptr || !file.existsAsFile() || file.getSize() > largestFile || !file.loadFileAsData(bytes))
  {
    prim::console << "Error: cannot read " << path << "\n";
    return;
  }
  auto picture = std::make_unique<ImageResource>(&document);
  if (!picture->importData(bytes.getData(), int(bytes.getSize())))
  {
    prim::console << "Error: no picture in " << path << "\n";
    return;
  }
  const ResourceId id = picture->painterId;
  manager->addResource(picture.release());
  flow.addObject(new PictureFlowObject(document, id, size));
}
} // namespace

bool runPageCommand(Document& document, const juce::StringArray& words)
{
  const juce::String command = words[0];
  PageGroup* group = document.getPageGroup();
  Flow* flow = document.getFlow();
  if (group == nullptr || flow == nullptr)
    return false;
  // The Content takes the workspace's size as a repaint would, so that the
  // pages stand where the window would show them before the command.
  document.refresh(false);
  double v[4] = {};
  prim::int64 n[2] = {};
  if (command == "break" && reals(words, 2, v))
    flow->addObject(new FlowLineBreak(document, v[0], v[1]));
  else if (command == "spacer" && reals(words, 1, v))
    flow->addObject(new FlowLineSpacer(document, v[0]));
  else if (command == "pagebreak" && words.size() == 1)
    flow->addObject(new FlowPageBreak(document));
  else if (command == "paper" && integers(words, 1, n))
    group->setPageSize(clampToInt(n[0]));
  else if (command == "portrait" && words.size() == 1)
    group->setPortrait(true);
  else if (command == "landscape" && words.size() == 1)
    group->setPortrait(false);
  else if (command == "margins" && reals(words, 4, v))
    group->setMargins(v[0], v[1], v[2], v[3]);
  else if (command == "pagelayout" && integers(words, 1, n))
    group->setLayout(n[0]);
  else if (command == "zoom" && reals(words, 1, v))
    group->setZoomFactor(float(v[0]));
  else if (command == "fit" && integers(words, 2, n))
    group->zoomToFit(clampToInt(n[0]), clampToInt(n[1]));
  else if (command == "focus" && integers(words, 2, n))
    group->focusAt({n[0], n[1]});
  else if (command == "resize" && integers(words, 2, n))
  {
    if (Content* content = document.getContent())
      content->setSize(int(std::max<prim::int64>(0, clampToInt(n[0]))), int(std::max<prim::int64>(0, clampToInt(n[1]))));
  }
  else if ((command == "press" || command == "release") && integers(words, 2, n))
  {
    if (EventStack* stack = document.getEventStack())
      stack->dispatch(InputEvent({n[0], n[1]}, command == "press" ? InputEvent::MouseDown : InputEvent::MouseUp,
                                 command == "press" ? prim::int64(InputEvent::LeftButton) : prim::int64(0)));
  }
  else if (command == "cursor" && words.size() == 3 && integer(words[1], n[0]) &&
           (words[2] == "before" || words[2] == "after"))
  {
    group->cursor = group->anchor = FlowGap(n[0], words[2] == "after");
    flow->placeCursor(group->cursor, false);
  }
  else if (command == "select" && integers(words, 2, n))
  {
    flow->showSelection(n[0], n[1], 0);
    document.setSelectionRange(n[0], n[1]);
  }
  else if (command == "select-object" && integers(words, 1, n))
  {
    FlowObject* object = flow->getObject(n[0]);
    if (object == nullptr)
      prim::console << "Error: no object " << n[0] << "\n";
    else
      document.selectFlowObject(object);
  }
  else if (command == "drag" && words.size() == 5 && integer(words[1], n[0]) && integer(words[2], n[1]))
  {
    prim::int64 to[2] = {};
    if (!integer(words[3], to[0]) || !integer(words[4], to[1]))
      return false;
    EventStack* stack = document.getEventStack();
    if (stack == nullptr)
      return true;
    const prim::planar::IntVector from(n[0], n[1]), at(to[0], to[1]);
    stack->dispatch(InputEvent(from, InputEvent::MouseDown, InputEvent::LeftButton));
    InputEvent drag(at, InputEvent::MouseDrag, InputEvent::LeftButton);
    drag.mouseDownPosition = from;
    stack->dispatch(drag);
    InputEvent release(at, InputEvent::MouseUp, 0);
    release.mouseDownPosition = from;
    release.wasDragged = true;
    stack->dispatch(release);
  }
  else if (command == "box" && words.size() == 6 && real(words[1], v[0]) && real(words[2], v[1]) &&
           integer(words[3], n[0]) && integer(words[4], n[1]))
  {
    prim::int64 blue = 0;
    if (!integer(words[5], blue))
      return false;
    const auto byte = [](prim::int64 c) { return int(c < 0 ? 0 : c > 255 ? 255 : c); };
    flow->addObject(new BoxFlowObject(document, {v[0], v[1]}, lumo::Color(byte(n[0]), byte(n[1]), byte(blue))));
  }
  else if (command == "paint" && (words.size() == 2 || (words.size() == 3 && words[2] == "--no-overlays")))
    paintTo(document, words[1], words.size() == 2);
  else if (command == "picture" && words.size() == 4 && real(words[2], v[0]) && real(words[3], v[1]))
    addPicture(document, *flow, words[1], {v[0], v[1]});
  else if (command == "drop" && integers(words, 1, n))
  {
    // Deletes the object behind the flow's back, then lays out as a
    // deletion would.
    FlowTestAccess::deleteObject(*flow, n[0]);
    flow->layout();
  }
  else if (command == "wait-release" && integers(words, 1, n))
  {
    // Runs the window's events until the page group has been pressed and
    // released, or at most the milliseconds given, so that a script can
    // follow a drag made on the real screen as soon as it ends.
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    const prim::int64 most = std::max<prim::int64>(0, std::min<prim::int64>(n[0], 600000));
    //
    // On a loaded machine a whole drag can arrive between two looks at the
    // button state, so releases are also counted as they are dispatched.
    struct ReleaseCounter : juce::MouseListener
    {
      int releases = 0;
      void mouseUp(const juce::MouseEvent&) override { ++releases; }
    } counter;
    juce::Desktop::getInstance().addGlobalMouseListener(&counter);
    bool pressed = false;
    Globals& globals = document.getGlobals();
    const juce::ScopedUnlock release(globals.lock);
    while (prim::int64(juce::Time::getMillisecondCounter() - start) < most)
    {
      juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
      // Closing the window ends the document.
      if (!globals.documents.contains(&document))
        break;
      const bool down = group->dragging || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
      pressed = pressed || down;
      if ((pressed && !down) || (counter.releases > 0 && !down))
        break;
    }
    juce::Desktop::getInstance().removeGlobalMouseListener(&counter);
  }
  else if (command == "print" && words.size() == 1)
    print(document);
  else
    return false;
  return true;
}
