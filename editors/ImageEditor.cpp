/*
 * Edits the justification and scale of the selected image. A timer copies the image's state into
 * the controls, and the control callbacks turn a new value into an undoable action through
 * continueOrPerformOn(). The actions apply their before and after values with setJustification()
 * and setScale(), which first check that the image is still in its document. Both directions run
 * under whatever image is selected at that moment, looked up while holding the global lock.
 */
#include "editors/ImageEditor.h"

#include "services/Globals.h"
#include "services/Icons.h"
#include "services/Translation.h"
#include "document/ContinuedAction.h"
#include "document/Document.h"
#include "document/Flow.h"
#include "document/ImageFlow.h"
#include "editors/SteppedRange.h"
#include "media/AttachmentsMenu.h"

namespace
{
constexpr int radioGroup = 100;

// The image is still one of its document's flow objects.
bool isThere(const ImageFlow* image)
{
  // Asks the image for its document, so the image object itself must still exist even if it has
  // left the flow.
  const Flow* flow = image->getDocument().getFlow();
  return flow != nullptr && flow->getObjectIndex(image) >= 0;
}

void setJustification(ImageFlow& image, prim::int64 value)
{
  if (!isThere(&image))
    return;
  image.setJustification(value);
  // The page paints the image at its new place only when it is marked for
  // a repaint: the justification lays nothing out.
  Document& document = image.getDocument();
  document.markDirty();
  document.refresh(false);
}

void setScale(ImageFlow& image, double value)
{
  if (!isThere(&image))
    return;
  image.setScale(value);
  Document& document = image.getDocument();
  // A new scale changes the space the image takes, so the flow is laid out again before the
  // refresh.
  if (Flow* flow = document.getFlow())
    flow->layout();
  // Selecting the image makes this editor show it, since getActiveImageFlow() goes by the
  // selection. This matters when an undo comes after something else was selected.
  document.selectFlowObject(&image);
  document.refresh(true);
}

// The first function takes over an existing action if it edits the same image, and moves only its
// after value. Going from 1.0 to 1.1 and on to 1.2 in one action keeps before at 1.0, so one undo
// returns there. For another image it refuses, and the second function makes a new action.
template <class Action, class Value>
void continueOrPerformOn(ImageFlow& image, const Value& after)
{
  continueOrPerform<Action>(
      image.getDocument(),
      [&](Action& action) {
        if (!action.edits(image))
          return false;
        action.after = after;
        return true;
      },
      [&] { return new Action(image, after); });
}
} // namespace

ImageFlow* getActiveImageFlow(const Document& document)
{
  // Null when nothing is selected or the selected object is not an image.
  return dynamic_cast<ImageFlow*>(document.getSelectedFlowObject());
}

// Reads the old justification here, so the action must be created before the image is changed.
UndoImageJustificationButton::UndoImageJustificationButton(ImageFlow& image, prim::int64 after)
    : image(&image), before(image.getJustification()), after(after)
{
}

bool UndoImageJustificationButton::perform()
{
  // Does nothing to an image that has left the flow, yet the action still reports success.
  setJustification(*image, after);
  return true;
}

bool UndoImageJustificationButton::undo()
{
  setJustification(*image, before);
  return true;
}

// The current scale is kept for undo, so this too must run before the change.
UndoImageScaleButton::UndoImageScaleButton(ImageFlow& image, double after)
    : image(&image), before(image.getScale()), after(after)
{
}

bool UndoImageScaleButton::perform()
{
  setScale(*image, after);
  return true;
}

bool UndoImageScaleButton::undo()
{
  setScale(*image, before);
  return true;
}

ImageEditor::ImageEditor(Document& document, EditPanel& panel)
    : Editor(document, panel, kind, refreshInterval), attachments(std::make_unique<AttachmentsMenu>(document))
{
  setName("Image");
  using Edge = juce::Button::ConnectedEdgeFlags;
  const char* tips[] = {"InfoImageLeftJustify", "InfoImageCenterJustify", "InfoImageRightJustify"};
  const IconOutline icons[] = {IconAlignLeft, IconAlignCenter, IconAlignRight};
  const int edges[] = {Edge::ConnectedOnRight, Edge::ConnectedOnLeft | Edge::ConnectedOnRight, Edge::ConnectedOnLeft};
  for (int i = 0; i < 3; ++i)
  {
    juce::DrawableButton& button = getJustifyButton(i);
    button.setTooltip(translateKey(tips[i]));
    button.setClickingTogglesState(true);
    // One radio group for the three buttons, so pressing one releases the others.
    button.setRadioGroupId(radioGroup);
    button.setConnectedEdges(edges[i]);
    setButtonIcon(button, icons[i]);
    button.addListener(this);
  }

  size.setTooltip(translateKey("InfoImageSize"));
  size.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 48, 24);
  size.setIncDecButtonsMode(juce::Slider::incDecButtonsDraggable_Vertical);
  // Scales run from a fifth of the size to five times it, in steps of 0.1.
  size.setNormalisableRange(makeSteppedRange(0.2, 5, 0.1));
  size.addListener(this);

  justificationGroup.setText("Image Justification");
  sizeGroup.setText("Image Size");
  attachmentsGroup.setText("Media Attachments");

  for (juce::Component* control : {static_cast<juce::Component*>(&left), static_cast<juce::Component*>(&center),
                                   static_cast<juce::Component*>(&right), static_cast<juce::Component*>(&size),
                                   static_cast<juce::Component*>(attachments.get()),
                                   static_cast<juce::Component*>(&justificationGroup),
                                   static_cast<juce::Component*>(&sizeGroup),
                                   static_cast<juce::Component*>(&attachmentsGroup)})
    addAndMakeVisible(control);

  // Comes last because sizing calls resized(), which places the controls and the attachments menu.
  setSize(panel.getWidth(), panel.getHeight());
}

ImageEditor::~ImageEditor()
{
  stopTimer();
}

juce::DrawableButton& ImageEditor::getJustifyButton(int justification)
{
  // 1 is centre and 2 is right; any other number gives the left button.
  return justification == 1 ? center : justification == 2 ? right : left;
}

void ImageEditor::resized()
{
  // Goes by the panel's width once it has one. At 240 the group boxes are 200 wide from x = 20,
  // and the three 32-pixel buttons start at 72, 104 and 136.
  const int w = getPanel().getWidth() > 0 ? getPanel().getWidth() : getWidth();
  const int c = 5 * w / 6;
  const int x = (w - c) / 2;
  left.setBounds((w - 96) / 2, 48, 32, 24);
  center.setBounds(left.getRight(), 48, 32, 24);
  right.setBounds(center.getRight(), 48, 32, 24);
  // Each group is laid out around controls that already have their bounds, and the next control
  // hangs below the last, so the order from top to bottom matters.
  EditPanel::layoutGroupAround(justificationGroup, left, right, x, c, 8);
  size.setBounds((w - 88) / 2, right.getBottom() + 36, 88, 24);
  EditPanel::layoutGroupAround(sizeGroup, size, size, x, c, 8);
  attachments->setTopLeftPosition((w - attachments->getWidth()) / 2, size.getBottom() + 36);
  EditPanel::layoutGroupAround(attachmentsGroup, *attachments, *attachments, x, c, 8);
}

void ImageEditor::timerCallback()
{
  updateControls();
}

void ImageEditor::updateControls()
{
  const juce::ScopedLock hold(getGlobals().lock);
  ImageFlow* image = getActiveImageFlow(getDocument());
  // Students, and selections that are not images, find the controls disabled.
  if (image == nullptr || getDocument().isStudentRole())
  {
    setEnabled(false);
    return;
  }
  setEnabled(true);
  const prim::int64 justification = image->getJustification();
  // A stored number outside 0 to 2 leaves the buttons as they were; without this test it would
  // light the left one.
  if (justification >= 0 && justification <= 2)
    getJustifyButton(int(justification)).setToggleState(true, juce::dontSendNotification);
  // This notifies the listener later. sliderValueChanged() then compares with the stored scale and
  // makes no action when they are equal.
  size.setValue(image->getScale(), juce::sendNotificationAsync);
}

void ImageEditor::buttonClicked(juce::Button* button)
{
  const juce::ScopedLock hold(getGlobals().lock);
  ImageFlow* image = getActiveImageFlow(getDocument());
  if (image == nullptr || (button != &left && button != &center && button != &right))
    return;
  // Must match getJustifyButton(): 0 left, 1 centre, 2 right.
  const prim::int64 justification = button == &left ? 0 : button == &center ? 1 : 2;
  continueOrPerformOn<UndoImageJustificationButton>(*image, justification);
}

void ImageEditor::sliderValueChanged(juce::Slider* slider)
{
  const juce::ScopedLock hold(getGlobals().lock);
  ImageFlow* image = getActiveImageFlow(getDocument());
  if (image == nullptr || slider != &size)
    return;
  const double v = size.getValue();
  // Tells a user's change from the timer's own update, which would otherwise add undo steps.
  if (v != image->getScale())
    continueOrPerformOn<UndoImageScaleButton>(*image, v);
}
