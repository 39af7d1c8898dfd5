/*
 * Keeps the page set-up controls and the page group in step, in both directions. refresh copies
 * the group's values and the frame's fit mode into the controls, and the two change callbacks
 * carry the user's choices to the group, the frame or the command manager. The drop-down boxes'
 * item ids carry the meaning: a page size code, a command id, a percentage or a fit mode. The
 * boxes with fixed items are set silently by refresh, but the margins and a zoom without an item
 * do notify, so the callbacks have to cope with values that no user changed.
 */
#include "editors/LayoutSettingsPage.h"

#include "app/Commands.h"
#include "app/Framework.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Page.h"
#include "services/Globals.h"
#include "services/Translation.h"

#include <cmath>

namespace
{
// The command kinds of the orientation and page flow items, as the menu
// has them.
constexpr int portraitKind = 35, landscapeKind = 36;
// These run in the same order as the page group's layout codes 1 to 3, so a layout of 2 goes with
// kind 33.
constexpr int horizontalKind = 32, twoPageKind = 33, verticalKind = 34;
// The zoom box's items besides the percentages.
constexpr int fitPageItem = 1, fitPageWidthItem = 2;

// The box runs from low to 2 inches in quarter-inch steps: 1.1 is held as 1.0, and with a low end
// of 0.5 a stored 0.3 is held as 0.5.
void setUpMargin(juce::Slider& slider, juce::Slider::Listener* listener, const juce::String& tipKey, double low)
{
  slider.setTooltip(translateKey(tipKey));
  slider.setSliderStyle(juce::Slider::IncDecButtons);
  slider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 36, 24);
  slider.setIncDecButtonsMode(juce::Slider::incDecButtonsDraggable_Vertical);
  slider.setRange(low, 2.0, 0.25);
  slider.addListener(listener);
}

void setUpLabel(juce::Label& label, const juce::String& key)
{
  label.setText(translateKey(key), juce::dontSendNotification);
  label.setFont(juce::Font(12.0f, juce::Font::plain));
}

// Sets a margin box from the page group with a change message, so that a
// value the box holds to its range and step is written back as a user's
// change would be. A value that is no number leaves the box as it is.
void showMargin(juce::Slider& slider, double inches)
{
  if (std::isfinite(inches))
    slider.setValue(inches, juce::sendNotificationAsync);
}
} // namespace

LayoutSettingsPage::LayoutSettingsPage(Document& document, EditPanel::TabbedEditor& owner)
    : TabbedEditorPage(document, owner)
{
  setName("Style");

  paperSize.setTooltip(translateKey("TipPaperSize"));
  // The ids 1 to 4 are the page size codes themselves, so a selected id goes to the page group
  // without a lookup.
  paperSize.addItem(translateKey("LabelLetter"), 1);
  paperSize.addItem(translateKey("LabelLegal"), 2);
  paperSize.addItem(translateKey("LabelTabloid"), 3);
  paperSize.addItem(translateKey("LabelA4"), 4);

  orientation.setTooltip(translateKey("TipPageOrientation"));
  // The ids here and in the page flow box are command ids, which lets invokeCommand run the
  // selected item without a table.
  orientation.addItem(translateKey("LabelPortrait"), makeCommandId(portraitKind));
  orientation.addItem(translateKey("LabelLandscape"), makeCommandId(landscapeKind));

  pageFlow.setTooltip(translateKey("TipPageFlow"));
  pageFlow.addItem(translateKey("LabelVertical"), makeCommandId(verticalKind));
  pageFlow.addItem(translateKey("LabelHorizontal"), makeCommandId(horizontalKind));
  pageFlow.addItem(translateKey("LabelVertical2"), makeCommandId(twoPageKind));

  zoom.setTooltip(translateKey("TipPageZoom"));
  zoom.setEditableText(false);
  // A percentage is its own item id, so 1.5 becomes item 150. The percentages must stay clear of
  // ids 1 and 2, which the two fit items use, and two factors must not come to the same
  // percentage.
  for (float factor : getGlobals().zoomFactors)
  {
    const int percent = zoomPercent(factor);
    zoom.addItem(juce::String(percent) + "%", percent);
  }
  zoom.addSeparator();
  zoom.addItem(translateKey("LabelFitPage"), fitPageItem);
  zoom.addItem(translateKey("LabelFitPageWidth"), fitPageWidthItem);

  setUpMargin(leftMargin, this, "TipSetLeftMargin", 0.5);
  setUpMargin(rightMargin, this, "TipSetRightMargin", 0.25);
  setUpMargin(topMargin, this, "TipSetTopMargin", 0.25);
  setUpMargin(bottomMargin, this, "TipSetBottomMargin", 0.25);
  setUpLabel(leftLabel, "LabelLeft");
  setUpLabel(rightLabel, "LabelRight");
  setUpLabel(topLabel, "LabelTop");
  setUpLabel(bottomLabel, "LabelBottom");
  paperGroup.setText(translateKey("LabelPaperSizeOrientaton"));
  flowGroup.setText(translateKey("LabelPageFlowZoom"));
  marginsGroup.setText(translateKey("LabelMargins"));

  for (juce::ComboBox* box : {&paperSize, &orientation, &pageFlow, &zoom})
    box->addListener(this);
  for (juce::Component* c : std::initializer_list<juce::Component*>{
           &paperSize, &orientation, &pageFlow, &zoom, &leftMargin, &rightMargin, &topMargin, &bottomMargin,
           &leftLabel, &rightLabel, &topLabel, &bottomLabel, &paperGroup, &flowGroup, &marginsGroup})
    addAndMakeVisible(c);
}

LayoutSettingsPage::~LayoutSettingsPage() = default;

// For 0.89999998 the product is 89.999998; the added 0.001 makes it 90.000998, which is cut to 90.
// A factor of 0.756 still gives 75, so this is no rounding to the nearest percent.
int LayoutSettingsPage::zoomPercent(double factor)
{
  // A factor stored as a float (0.9 is 0.89999998) must not lose a whole
  // percent to its last binary digit.
  return int(std::floor(factor * 100.0 + 1e-3));
}

Framework& LayoutSettingsPage::getFrame() const
{
  return owner.getPanel().getFrame();
}

// The paper size, orientation and page flow are set without notification: a notified change would
// come back through comboBoxChanged and run a command or fit the page again. Without a page group
// the controls stay as they are.
void LayoutSettingsPage::refresh()
{
  const PageGroup* group = getDocument().getPageGroup();
  if (group == nullptr)
    return;
  // A stored code outside the table lays pages out as Letter, and shows so.
  const prim::int32 code = group->getPageSize();
  paperSize.setSelectedId(code >= 1 && code <= 4 ? int(code) : 1, juce::dontSendNotification);
  orientation.setSelectedId(makeCommandId(group->isPortrait() ? portraitKind : landscapeKind),
                            juce::dontSendNotification);

  const prim::int64 flow = group->getLayout();
  // A layout outside 1 to 3 has no item: the box is greyed out and id 0 clears its selection.
  pageFlow.setEnabled(flow >= 1 && flow <= 3);
  pageFlow.setSelectedId(flow == 1   ? makeCommandId(horizontalKind)
                         : flow == 2 ? makeCommandId(twoPageKind)
                         : flow == 3 ? makeCommandId(verticalKind)
                                     : 0,
                         juce::dontSendNotification);

  // The fit modes are asked about first, so while one holds the box names the mode and not the
  // percentage it led to.
  const Framework& frame = getFrame();
  if (frame.isFitPage())
    zoom.setSelectedId(fitPageItem, juce::dontSendNotification);
  else if (frame.isFitPageWidth())
    zoom.setSelectedId(fitPageWidthItem, juce::dontSendNotification);
  else
  {
    const int percent = zoomPercent(group->getZoom());
    // A zoom of 0.02 comes to 2, which is also the id of the fit-width item. Small percentages
    // therefore skip the item lookup and are shown as text.
    if (percent > 10 && zoom.indexOfItemId(percent) >= 0)
      zoom.setSelectedId(percent, juce::dontSendNotification);
    else
      // No item: the box shows the percentage alone.
      zoom.setText(juce::String(percent) + "%", juce::sendNotificationAsync);
  }

  // The margins by edge: the first corner is the left and bottom margin,
  // the second the right and top.
  const prim::planar::Box& margins = group->getMargins();
  // The notifications are asynchronous, so all four boxes hold their new values before
  // sliderValueChanged reads them together. Sent at once, the first box's callback would write the
  // other three boxes' older values over the group's margins.
  showMargin(leftMargin, margins.a.x);
  showMargin(rightMargin, margins.b.x);
  showMargin(topMargin, margins.b.y);
  showMargin(bottomMargin, margins.a.y);
}

// A new paper size or orientation changes which zoom fits, so a fit mode has to be worked out
// again. A fixed percentage stays as it is.
void LayoutSettingsPage::refit()
{
  Framework& frame = getFrame();
  if (frame.isFitPage())
    frame.updatePageGroupSize();
  else if (frame.isFitPageWidth())
    frame.updatePageGroupWidth();
}

void LayoutSettingsPage::invokeCommand(juce::ComboBox& box)
{
  juce::ApplicationCommandManager* commands = getGlobals().commandManager.get();
  // Id 0 means that nothing is selected and is no command.
  if (commands == nullptr || box.getSelectedId() == 0)
    return;
  juce::ApplicationCommandTarget::InvocationInfo info(box.getSelectedId());
  info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromButton;
  info.originatingComponent = &box;
  // The false asks for a synchronous call: the command has run by the time this returns, so the
  // refit after an orientation change works with the new orientation.
  commands->invoke(info, false);
}

void LayoutSettingsPage::comboBoxChanged(juce::ComboBox* box)
{
  const juce::ScopedLock hold(getGlobals().lock);
  Document& document = getDocument();
  PageGroup* group = document.getPageGroup();
  if (group == nullptr)
    return;
  const int id = box->getSelectedId();
  if (box == &paperSize)
  {
    // Choosing the size already in use changes nothing and must not mark the document as changed.
    if (id >= 1 && id <= 4 && id != group->getPageSize())
    {
      group->setPageSize(id);
      // The paper size is saved with the document.
      document.setChanged();
      refit();
    }
  }
  else if (box == &orientation)
  {
    invokeCommand(orientation);
    refit();
  }
  else if (box == &pageFlow)
    invokeCommand(pageFlow);
  else if (box == &zoom)
  {
    Framework& frame = getFrame();
    // An id of 10 or more is a percentage, so 150 sets a zoom of 1.5. When refresh shows a
    // percentage that has no item, the id is 0: no branch matches and the zoom is left alone.
    if (id >= 10)
      frame.setZoom(id / 100.0);
    else if (id == fitPageItem)
      frame.updatePageGroupSize();
    else if (id == fitPageWidthItem)
      frame.updatePageGroupWidth();
  }
  if (Content* content = document.getContent())
    content->repaint();
}

void LayoutSettingsPage::sliderValueChanged(juce::Slider* slider)
{
  if (slider != &leftMargin && slider != &rightMargin && slider != &topMargin && slider != &bottomMargin)
    return;
  const juce::ScopedLock hold(getGlobals().lock);
  Document& document = getDocument();
  PageGroup* group = document.getPageGroup();
  if (group == nullptr)
    return;
  // The setter takes all four edges, so every box is read, whichever one moved.
  const double left = leftMargin.getValue(), right = rightMargin.getValue();
  const double top = topMargin.getValue(), bottom = bottomMargin.getValue();
  // Exact comparison works here because quarter steps have exact binary values: a margin once
  // written compares equal at the next refresh.
  const prim::planar::Box& margins = group->getMargins();
  // A refresh reports every box it sets; only a real change is written and
  // asks for the document to be saved.
  if (margins.a.x == left && margins.b.x == right && margins.b.y == top && margins.a.y == bottom)
    return;
  // The bottom margin goes before the top one here, unlike in the comparison above.
  group->setMargins(left, right, bottom, top);
  document.setChanged();
}

// Two 80-wide margin boxes and the 16 between them make up the 176 that is centred: at a width of
// 200 they start at 12 and 108, inside groups that are 160 wide and start at 20.
void LayoutSettingsPage::resized()
{
  const int w = getWidth();
  const int g = w * 4 / 5;
  const int x = (w - g) / 2;
  paperSize.setBounds((w - 96) / 2, 48, 96, 24);
  orientation.setBounds((w - 96) / 2, 84, 96, 24);
  EditPanel::layoutGroupAround(paperGroup, paperSize, orientation, x, g, 8);

  pageFlow.setBounds((w - 124) / 2, 156, 124, 24);
  zoom.setBounds((w - 124) / 2, 192, 124, 24);
  EditPanel::layoutGroupAround(flowGroup, pageFlow, zoom, x, g, 8);

  leftMargin.setBounds((w - 176) / 2, 276, 80, 24);
  rightMargin.setBounds(leftMargin.getRight() + 16, 276, 80, 24);
  topMargin.setBounds((w - 176) / 2, 324, 80, 24);
  bottomMargin.setBounds(topMargin.getRight() + 16, 324, 80, 24);
  EditPanel::layoutLabelAbove(leftMargin, leftLabel, 0, 0);
  EditPanel::layoutLabelAbove(rightMargin, rightLabel, 0, 0);
  EditPanel::layoutLabelAbove(topMargin, topLabel, 0, 0);
  EditPanel::layoutLabelAbove(bottomMargin, bottomLabel, 0, 0);
  // The margins group spans from the left label to the bottom margin box, so it has to come after
  // the labels and boxes are placed.
  EditPanel::layoutGroupAround(marginsGroup, leftLabel, bottomMargin, x, g, 8);
}
