// The panels a document floats over its pages, as task views of its window's
// frame: opening, finding, running modally and closing them by panel type,
// and opening an attached audio or video resource in its panel.
#include "services/Globals.h"
#include "services/TaskView.h"
#include "document/Document.h"
#include "document/MediaServices.h"
#include "document/ShellServices.h"
#include "assets/Resource.h"
#include "primitives/String.h"

namespace
{
struct PanelType
{
  prim::uint32 type;
  const char* title;
  bool studentMayOpen;
};

const PanelType panelTypes[] = {
    {1, "Text Controls", false},      {2, "Image Controls", false},      {3, "Score Controls", false},
    {4, "Assignment Controls", false}, {5, "Playback Controls", true},   {6, "Search Controls", false},
    {7, "Feedback Controls", true},   {8, "Audio Controls", true},       {9, "Video Controls", true},
    {10, "Record Audio", false},      {11, "Record Video", false},       {12, "Open Score", false},
    {13, "Select Color", false},      {15, "Import Video", false},       {16, "Import Audio", false},
    {17, "MusicXML", false},          {22, "Multiple Choice Controls", false}};

const PanelType* findType(prim::uint32 type)
{
  for (const PanelType& p : panelTypes)
    if (p.type == type)
      return &p;
  return nullptr;
}
} // namespace

prim::String Document::panelTitle(prim::uint32 type)
{
  const PanelType* p = findType(type);
  return p != nullptr ? p->title : "Untitled";
}

bool Document::isPanelAllowed(prim::uint32 type) const
{
  const PanelType* p = findType(type);
  return !studentRole || p == nullptr || p->studentMayOpen;
}

void Document::placeTaskView(TaskView& view)
{
  juce::Component* frame = window != nullptr ? window->getFrameComponent() : nullptr;
  if (frame == nullptr)
    return;
  // A box wider than the page area of a narrow window starts at its left
  // edge: centred, its title and the start of every line were cut off.
  view.setTopLeftPosition(juce::jmax(0, (window->getContentWidth() - view.getWidth()) / 2),
                          window->getTopBarBottom());
  frame->addAndMakeVisible(view);
  view.toFront(false);
}

void Document::openPanel(prim::uint32 type, juce::Component* contentComponent)
{
  // The panel owns its content: a refused panel disposes of it, as a view
  // that found no place does.
  if (!isPanelAllowed(type))
  {
    delete contentComponent;
    return;
  }
  auto* view = new TaskView(int(type), panelTitle(type), contentComponent);
  placeTaskView(*view);
  if (type == 9)
    view->setAlwaysOnTop(true);
  if (view->getParentComponent() == nullptr)
    delete view;
}

int Document::showInTaskView(prim::uint32 type, juce::Component* contentComponent, bool closable)
{
  // The document may be closed, and deleted, while the loop runs: keep what
  // is needed afterwards in locals and touch nothing of it when it is gone.
  Globals& g = *globals;
  const juce::WeakReference<juce::MessageListener> self(this);
  auto* view = new TaskView(int(type), panelTitle(type), contentComponent);
  if (!closable)
  {
    view->getCloseButton().setEnabled(false);
    view->getCloseButton().setVisible(false);
  }
  placeTaskView(*view);
  const juce::Component::SafePointer<TaskView> shown(view);
  view->runModal();
  if (self.get() == nullptr || !g.documents.contains(this))
  {
    if (TaskView* left = shown.getComponent())
    {
      left->removeChildComponent(contentComponent);
      delete left;
    }
    return -1;
  }
  if (TaskView* left = shown.getComponent())
  {
    left->removeChildComponent(contentComponent);
    if (juce::Component* parent = left->getParentComponent())
      parent->removeChildComponent(left);
    delete left;
  }
  // The box had the keyboard; typing goes on in the page, not in whatever
  // control of the window the framework would hand it to.
  if (window != nullptr && window->isActiveWindow() && juce::Component::getNumCurrentlyModalComponents() == 0)
    window->focusContent();
  g.commandManager->commandStatusChanged();
  return 0;
}

TaskView* Document::findPanel(prim::uint32 type) const
{
  juce::Component* frame = window != nullptr ? window->getFrameComponent() : nullptr;
  if (frame != nullptr)
    for (juce::Component* child : frame->getChildren())
      if (auto* view = dynamic_cast<TaskView*>(child); view != nullptr && view->getType() == int(type))
        return view;
  return nullptr;
}

juce::Component* Document::getPanelContent(prim::uint32 type) const
{
  TaskView* view = findPanel(type);
  return view != nullptr ? view->getContentComponent() : nullptr;
}

void Document::closePanel(prim::uint32 type, bool deleteIt)
{
  if (TaskView* view = findPanel(type))
  {
    if (juce::Component* parent = view->getParentComponent())
      parent->removeChildComponent(view);
    if (deleteIt)
      delete view;
  }
}

void Document::closeAllPanels(bool deleteThem)
{
  juce::Component* frame = window != nullptr ? window->getFrameComponent() : nullptr;
  if (frame == nullptr)
    return;
  for (int i = frame->getNumChildComponents(); --i >= 0;)
    if (auto* view = dynamic_cast<TaskView*>(frame->getChildComponent(i)))
    {
      frame->removeChildComponent(view);
      if (deleteThem)
        delete view;
    }
}

void Document::deleteTransientTaskViews()
{
  juce::Component* frame = window != nullptr ? window->getFrameComponent() : nullptr;
  if (frame == nullptr)
    return;
  for (int i = frame->getNumChildComponents(); --i >= 0;)
    if (auto* view = dynamic_cast<TaskView*>(frame->getChildComponent(i)); view != nullptr && view->isTransient())
      delete view;
}

void Document::OpenAttachment(const ResourceId& id)
{
  ResourceManager::Resource* resource = resourceManager != nullptr ? resourceManager->findResource(id) : nullptr;
  MediaServices* media = globals->media;
  if (auto* audio = dynamic_cast<AudioResource*>(resource); audio != nullptr && media != nullptr)
    media->openAudio(*this, *audio);
  else if (auto* video = dynamic_cast<VideoResource*>(resource); video != nullptr && media != nullptr)
    media->openVideo(*this, *video);
  else
    prim::console << "OpenAttachment: unhandled Resource: UUID=" << id.toString() << "\n";
}
