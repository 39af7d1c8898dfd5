#include "editors/NotationPage.h"

#include "app/EditPanel.h"
#include "services/Translation.h"

NotationPage::NotationPage(Document& document, EditPanel::TabbedEditor& owner)
    : TabbedEditorPage(document, owner), transport(document, owner.getGlobals()),
      playbackGroup({}, translateKey("LabelPlayback"))
{
  addAndMakeVisible(transport);
  addAndMakeVisible(playbackGroup);
}

NotationPage::~NotationPage() = default;

void NotationPage::resized()
{
  const int w = getWidth();
  transport.setTopLeftPosition((w - transport.getWidth()) / 2, 48);
  const int column = w * 5 / 6;
  EditPanel::layoutGroupAround(playbackGroup, transport, transport, (w - column) / 2, column, 8);
}

void NotationPage::refresh(NotationFlow* flow)
{
  if (flow == nullptr)
  {
    setEnabled(false);
    return;
  }
  transport.refresh(flow);
  setEnabled(true);
}
