/*
 * Turns the open editor's pixel position into a page number and a point on that page, then back
 * into pixels in restore(). The two steps run on either side of the zoom change. With no editor or
 * page found, restore() does nothing.
 */
#include "app/TokenEditorPlace.h"

#include "document/Content.h"
#include "document/Document.h"
#include "document/Page.h"

TokenEditorPlace::TokenEditorPlace(Document& document) : document(document)
{
  PageGroup* group = document.getPageGroup();
  Content* content = document.getContent();
  if (group == nullptr || content == nullptr)
    return;
  for (juce::Component* child : content->getChildren())
    if (child->getComponentID() == "AnalysisTokenEditor")
    {
      editor = child;
      // The flow put the box's top-left half its width left of the point
      // and half its height below it.
      const prim::planar::IntVector at(child->getX() + child->getWidth() / 2,
                                       child->getY() - child->getHeight() / 2);
      page = group->findPageAt(at);
      if (page >= 0 && group->getPage(page) != nullptr)
        onPage = group->toPagePosition(*group->getPage(page), at);
      else
        page = -1;
      return;
    }
}

void TokenEditorPlace::restore()
{
  PageGroup* group = document.getPageGroup();
  juce::Component* box = editor.getComponent();
  if (box == nullptr || group == nullptr || page < 0 || group->getPage(page) == nullptr)
    return;
  const prim::planar::IntVector at = group->toPixelPosition(*group->getPage(page), onPage);
  // The constructor's offsets in reverse: a 100 by 20 box at (200, 300) gives the point (250,
  // 290), and from that pixel returns to (200, 300).
  box->setTopLeftPosition(int(at.x) - box->getWidth() / 2, int(at.y) + box->getHeight() / 2);
}
