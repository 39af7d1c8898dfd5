/*
 * Shows and edits the text box selected in the document from a side panel. Data runs two ways: a
 * timer copies the box's style, identifier and colours into the controls without notifying, and
 * the control handlers compare a control with the box and call performStyleStep only where they
 * differ. No pointer to the box is kept between calls, since the box may be deleted in the
 * meantime; showingBox and shownId remember what the controls last displayed. Symbol buttons do
 * not change the box themselves but send an input event.
 */
#include "editors/TextBoxEditor.h"

#include "services/Globals.h"
#include "services/Icons.h"
#include "services/Translation.h"
#include "document/Content.h"
#include "document/Document.h"
#include "document/Event.h"
#include "document/TextBox.h"
#include "document/TextStyleUndo.h"
#include "media/AttachmentsMenu.h"
#include "primitives/Typeface.h"

#include <cmath>

namespace
{
constexpr int radioGroup = 100;
constexpr int symbolSize = 24;
// The music text family of the typeface table.
constexpr int musicTextKey = 0x100;

// The glyph filled black and centred in a cleared square; an empty image
// when no loaded typeface has the code point.
std::unique_ptr<juce::Drawable> symbolImage(Globals& globals, int code)
{
  juce::Image image(juce::Image::ARGB, symbolSize, symbolSize, true);
  prim::int64 index = -1;
  if (const lumo::Typeface::Glyph* glyph = globals.typefaces.findGlyph(code, musicTextKey, index))
  {
    // The size is cut to a whole number: 24 times 0.85 is 20.4 and gives 20. The y scale is
    // negative because glyph outlines point up while the screen's y grows downward.
    const float s = float(std::trunc(symbolSize * TextBoxEditor::symbolScale(code)));
    juce::Path path = glyph->getJucePath();
    path.applyTransform(juce::AffineTransform::scale(s, -s));
    const juce::Rectangle<float> box = path.getBounds();
    // Centres by the outline's own box, not its origin: a glyph 10 wide starting at x = 2 moves by
    // (24 - 10) / 2 - 2 = 5 and has 7 pixels free on either side.
    path.applyTransform(juce::AffineTransform::translation((symbolSize - box.getWidth()) / 2 - box.getX(),
                                                           (symbolSize - box.getHeight()) / 2 - box.getY()));
    juce::Graphics g(image);
    g.setColour(juce::Colours::black);
    g.fillPath(path);
  }
  auto drawable = std::make_unique<juce::DrawableImage>();
  drawable->setImage(image);
  return drawable;
}

lumo::Color fromJuceColour(juce::Colour colour)
{
  // The result is opaque whatever the chosen alpha, so a box colour with alpha 0 and the same red,
  // green and blue still counts as different in sameColour.
  return lumo::Color(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), 1.0f);
}

bool sameColour(const lumo::Color& a, const lumo::Color& b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

void keepKeysOnClick(juce::Button& button)
{
  // Both settings are needed: a click on a button that merely does not want the keys would still
  // pass them to a parent that does.
  button.setWantsKeyboardFocus(false);
  button.setMouseClickGrabsKeyboardFocus(false);
}

void setUpStyleButton(juce::DrawableButton& button, const char* tooltip, IconOutline icon, int edges)
{
  button.setTooltip(translateKey(tooltip));
  // The button flips its state before it calls its listeners, so buttonClicked reads the new
  // state.
  button.setClickingTogglesState(true);
  button.setConnectedEdges(edges);
  setButtonIcon(button, icon);
}
} // namespace

const std::vector<int>& TextBoxEditor::symbolCodes()
{
  // The order here is the order on the panel, and the place of a code is also the index of its
  // button in symbols.
  static const std::vector<int> codes = {
      0xE1D2, 0xE1D3, 0xE1D5, 0xE1D7, 0xE1D9,                         // notes
      0xE4E4, 0xE4E5, 0xE4E6, 0xE4E7,                                 // rests
      0xE260, 0xE262, 0xE261, 0xE263, 0xE264,                         // accidentals
      0xE050, 0xE05C, 0xE062,                                         // clefs
      0xE52B, 0xE520, 0xE52C, 0xE52D, 0xE522, 0xE52F, 0xE53E, 0xE53F, // dynamics
      0xE4A0, 0xE4A2, 0xE4A4, 0xE4A6, 0xE4AC, 0xE4B0, 0xE4B2, 0xE4B4, // articulations
      0xE560, 0xE566, 0xE567, 0xE56C, 0xE56D,                         // grace notes and ornaments
      0xF801, 0xF802, 0xF803, 0xF804, 0xF805, 0xF806, 0xF807,         // scale degrees
  };
  return codes;
}

// Scales by code range, both ends included. Codes outside the ranges get 1.0: 0xE050 is drawn at
// 0.7, but 0xE05C and 0xE062 lie past 0xE05B and keep the full size.
double TextBoxEditor::symbolScale(int code)
{
  if (code >= 0xE1D0 && code <= 0xE1EF)
    return 0.85;
  if (code >= 0xE260 && code <= 0xE26F)
    return 1.2;
  if (code >= 0xE050 && code <= 0xE05B)
    return 0.7;
  if (code >= 0xE4E0 && code <= 0xE4FF)
    return 1.15;
  if (code >= 0xE4A0 && code <= 0xE4BF)
    return 1.2;
  if (code >= 0xE520 && code <= 0xE54F)
    return 0.8;
  return 1.0;
}

TextBoxEditor::TextBoxEditor(Document& document, EditPanel& panel)
    : Editor(document, panel, kind, refreshInterval), attachments(std::make_unique<AttachmentsMenu>(document))
{
  setName("Text Box");
  using Edge = juce::Button::ConnectedEdgeFlags;
  setUpStyleButton(bold, "InfoTextBold", IconBold, Edge::ConnectedOnRight);
  setUpStyleButton(italic, "InfoTextItalic", IconItalic, Edge::ConnectedOnLeft);
  setUpStyleButton(left, "InfoTextLeftJustify", IconAlignLeft, Edge::ConnectedOnRight);
  setUpStyleButton(center, "InfoTextCenterJustify", IconAlignCenter, Edge::ConnectedOnLeft | Edge::ConnectedOnRight);
  setUpStyleButton(right, "InfoTextRightJustify", IconAlignRight, Edge::ConnectedOnLeft);
  // One radio group: switching one of the three on switches the other two off, so the refresh need
  // only set the current one.
  for (juce::DrawableButton* button : {&left, &center, &right})
    button->setRadioGroupId(radioGroup);

  textColour.setTooltip(translateKey("InfoTextColor"));
  textColour.setComponentID("Text");
  background.setTooltip(translateKey("InfoTextBackgroundColor"));
  background.setComponentID("Background");

  size.setTooltip(translateKey("InfoTextSize"));
  size.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 36, 24);
  size.setIncDecButtonsMode(juce::Slider::incDecButtonsDraggable_Vertical);
  size.setRange(8, 48, 1);
  // The text depends on showingBox as well as on the value, and the slider does not rewrite its
  // text when the value stays the same; whoever changes the flag must call updateText.
  size.textFromValueFunction = [this](double value) {
    return showingBox ? juce::String(juce::roundToInt(value)) : juce::String();
  };
  size.updateText();

  student.setTooltip(translateKey("TipTextStudentCanEdit"));
  student.setButtonText(translateKey("LabelTextStudentCanEdit"));
  student.setComponentID("StudentCanEdit");

  id.setTooltip(translateKey("TipStudentEditID"));
  id.setTextToShowWhenEmpty(translateKey("LabelStudentEditID"), juce::Colour(191, 191, 191));
  id.setComponentID("StudentEditID");
  id.setInputRestrictions(maximumIdLength);

  for (juce::Button* button : {static_cast<juce::Button*>(&bold), static_cast<juce::Button*>(&italic),
                               static_cast<juce::Button*>(&left), static_cast<juce::Button*>(&center),
                               static_cast<juce::Button*>(&right), static_cast<juce::Button*>(&textColour),
                               static_cast<juce::Button*>(&background), static_cast<juce::Button*>(&student)})
    button->addListener(this);
  size.addListener(this);
  id.addListener(this);
  // The buttons act on the box being typed in: a click leaves the keys with
  // the page, so the text typed next follows a click on Bold, a
  // justification or a symbol instead of going to the button.
  for (juce::Button* button : {static_cast<juce::Button*>(&bold), static_cast<juce::Button*>(&italic),
                               static_cast<juce::Button*>(&left), static_cast<juce::Button*>(&center),
                               static_cast<juce::Button*>(&right), static_cast<juce::Button*>(&textColour),
                               static_cast<juce::Button*>(&background), static_cast<juce::Button*>(&student)})
    keepKeysOnClick(*button);

  // The two arrays are matched by index, and the loop's 7 is the length of both.
  const char* titles[] = {"Text Style", "Text Justification", "Font Size", "Coloring",
                          "Media Attachments", "Other Attributes", "Notation Symbols"};
  juce::GroupComponent* groups[] = {&styleGroup,       &justificationGroup, &sizeGroup,   &colourGroup,
                                    &attachmentsGroup, &otherGroup,         &symbolsGroup};
  for (int i = 0; i < 7; ++i)
    groups[i]->setText(titles[i]);

  for (int code : symbolCodes())
  {
    auto button = std::make_unique<juce::DrawableButton>("", juce::DrawableButton::ImageOnButtonBackground);
    const std::unique_ptr<juce::Drawable> image = symbolImage(getGlobals(), code);
    // setImages makes its own copies, so the drawable may go at the end of this pass.
    button->setImages(image.get());
    button->setSize(symbolSize, symbolSize);
    button->setTooltip(translateKey("TipInsertNotation"));
    button->addListener(this);
    keepKeysOnClick(*button);
    // A code without a glyph gets a button too, which keeps symbols[i] in step with
    // symbolCodes()[i]; buttonClicked relies on that.
    symbols.push_back(std::move(button));
  }

  for (juce::Component* control :
       {static_cast<juce::Component*>(&bold), static_cast<juce::Component*>(&italic),
        static_cast<juce::Component*>(&left), static_cast<juce::Component*>(&center),
        static_cast<juce::Component*>(&right), static_cast<juce::Component*>(&textColour),
        static_cast<juce::Component*>(&background), static_cast<juce::Component*>(&size),
        static_cast<juce::Component*>(attachments.get()), static_cast<juce::Component*>(&student),
        static_cast<juce::Component*>(&id)})
    addAndMakeVisible(control);
  for (juce::GroupComponent* group : groups)
    addAndMakeVisible(group);
  for (const auto& button : symbols)
    addAndMakeVisible(*button);

  // Comes last because it triggers resized, which lays out the controls, the attachments menu and
  // the symbols.
  setSize(panel.getWidth(), panel.getHeight());
}

TextBoxEditor::~TextBoxEditor()
{
  // Stopped first, so that no refresh reaches controls that are being destroyed.
  stopTimer();
  symbols.clear();
}

juce::Array<juce::ColourSelector*> TextBoxEditor::getOpenColourSelectors() const
{
  return colourCallOuts.getOpen();
}

juce::DrawableButton& TextBoxEditor::getJustifyButton(int justification)
{
  return justification == 1 ? center : justification == 2 ? right : left;
}

TextBox* TextBoxEditor::selectedBox() const
{
  return getDocument().getSelectedTextBox();
}

void TextBoxEditor::resized()
{
  const juce::ScopedLock hold(getGlobals().lock);
  // The panel's width counts, not the editor's, unless the panel has none yet. At 300 the group
  // frames are 240 wide and start at x = 30.
  const int w = getPanel().getWidth() > 0 ? getPanel().getWidth() : getWidth();
  const int g = w * 4 / 5;
  constexpr int row = 24, gap = 36;
  for (juce::Component* button : {static_cast<juce::Component*>(&bold), static_cast<juce::Component*>(&italic),
                                  static_cast<juce::Component*>(&left), static_cast<juce::Component*>(&center),
                                  static_cast<juce::Component*>(&right)})
    button->setSize(32, row);
  textColour.setSize(88, row);
  background.setSize(88, row);
  student.setSize(32, row);
  student.changeWidthToFitText();
  id.setSize(int(g * 3.5 / 5), row);

  // A row moves y by 24 + 36 = 60, so the first five rows start at 48, 108, 168, 228 and 288;
  // below them the height of the attachments menu decides.
  int y = 48;
  bold.setTopLeftPosition((w - 64) / 2, y);
  italic.setTopLeftPosition(bold.getRight(), y);
  y += row + gap;
  left.setTopLeftPosition((w - 96) / 2, y);
  center.setTopLeftPosition(left.getRight(), y);
  right.setTopLeftPosition(center.getRight(), y);
  y += row + gap;
  size.setBounds((w - 88) / 2, y, 88, row);
  y += row + gap;
  textColour.setTopLeftPosition((w - 184) / 2, y);
  background.setTopLeftPosition(textColour.getRight() + 8, y);
  y += row + gap;
  attachments->setTopLeftPosition((w - attachments->getWidth()) / 2, y);
  y += attachments->getHeight() + gap;
  student.setTopLeftPosition((w - student.getWidth()) / 2, y);
  id.setTopLeftPosition((w - id.getWidth()) / 2, student.getBottom());
  y = id.getBottom() + gap;
  int x = 32;
  for (const auto& button : symbols)
  {
    button->setTopLeftPosition(x, y);
    // Wraps when one more button would pass the right margin; 48 is two buttons of 24. At a width
    // of 300 the limit is 268: after the ninth button, at 224, the next would run from 248 to 272,
    // so the row ends there.
    if (x + 48 > w - 32)
    {
      x = 32;
      y += symbolSize;
    }
    else
      x += symbolSize;
  }

  const int groupX = (w - g) / 2;
  // The frames come last because they are laid around controls whose positions must already be
  // set.
  EditPanel::layoutGroupAround(styleGroup, bold, italic, groupX, g, 8);
  EditPanel::layoutGroupAround(justificationGroup, left, right, groupX, g, 8);
  EditPanel::layoutGroupAround(sizeGroup, size, size, groupX, g, 8);
  EditPanel::layoutGroupAround(colourGroup, textColour, background, groupX, g, 8);
  EditPanel::layoutGroupAround(attachmentsGroup, *attachments, *attachments, groupX, g, 8);
  EditPanel::layoutGroupAround(otherGroup, student, id, groupX, g, 8);
  if (!symbols.empty())
    EditPanel::layoutGroupAround(symbolsGroup, *symbols.front(), *symbols.back(), groupX, g, 8);
}

void TextBoxEditor::timerCallback()
{
  const juce::ScopedLock hold(getGlobals().lock);
  TextBox* box = selectedBox();
  if (box == nullptr || !box->isEditable())
  {
    setEnabled(false);
    // The box shown may be gone (deleted, its insertion undone): the
    // disabled editor shows none of its values.
    if (box == nullptr)
      showNoBox();
    return;
  }
  setEnabled(true);
  if (!showingBox)
  {
    showingBox = true;
    size.updateText();
  }
  const prim::int64 justification = box->getJustification();
  if (justification >= 0 && justification <= 2)
    getJustifyButton(int(justification)).setToggleState(true, juce::dontSendNotification);
  box->adoptStyleSource();
  // Bit value 2 is bold and 1 is italic, so 3 lights both; buttonClicked builds the key the same
  // way. The states are set without notification, or the refresh would come back as a click.
  const prim::int32 key = box->getStyleKey();
  bold.setToggleState((key & 2) != 0, juce::dontSendNotification);
  italic.setToggleState((key & 1) != 0, juce::dontSendNotification);
  size.setValue(box->getPointSize(), juce::dontSendNotification);
  student.setToggleState(box->isStudentEditable(), juce::dontSendNotification);
  // Typing reaches the box through a posted change message; a refresh that
  // comes first takes the typed text into the box instead of writing the
  // box's older identifier over it, which lost the keys typed last.
  if (id.getText() != shownId)
    textEditorTextChanged(id);
  // With "ab" in shownId and in the box and "abc" in the field, the call above brings "abc" to the
  // box and nothing is left to write here. Text over the limit still differs, and the field then
  // takes the box's shortened version.
  if (id.getText() != box->getStudentEditId())
    id.setText(box->getStudentEditId(), juce::dontSendNotification);
  shownId = id.getText();
  textColour.setColour(juce::TextButton::textColourOffId, toJuceColour(box->getTextColour()));
  // Forced opaque, as a transparent background colour would make the button's text invisible.
  background.setColour(juce::TextButton::textColourOffId, toJuceColour(box->getBackgroundColour()).withAlpha(1.0f));
  // A student sees the permission and the identifier but cannot change either.
  const bool author = !getDocument().isStudentRole();
  student.setEnabled(author);
  id.setEnabled(author);
}

void TextBoxEditor::showNoBox()
{
  if (!showingBox)
    return;
  // Cleared before updateText, whose text function reads it.
  showingBox = false;
  for (juce::Button* button : {static_cast<juce::Button*>(&bold), static_cast<juce::Button*>(&italic),
                               static_cast<juce::Button*>(&left), static_cast<juce::Button*>(&center),
                               static_cast<juce::Button*>(&right), static_cast<juce::Button*>(&student)})
    button->setToggleState(false, juce::dontSendNotification);
  size.updateText();
  id.setText({}, juce::dontSendNotification);
  // Emptied together with the field: a leftover value would look like typing at the next refresh,
  // and the empty text would be written to the box selected then.
  shownId.clear();
  textColour.removeColour(juce::TextButton::textColourOffId);
  background.removeColour(juce::TextButton::textColourOffId);
}

void TextBoxEditor::buttonClicked(juce::Button* button)
{
  const juce::ScopedLock hold(getGlobals().lock);
  TextBox* box = selectedBox();
  if (box == nullptr)
    return;
  if (button == &left || button == &center || button == &right)
  {
    const prim::int64 value = button == &left ? 0 : button == &center ? 1 : 2;
    // Clicking the justification already in force leaves the button on and performs no step.
    if (value != box->getJustification())
      performStyleStep<UndoTextBoxJustifyButton>(*box, value);
  }
  else if (button == &bold || button == &italic)
  {
    // Built from both buttons, since the key holds both styles: with bold on, a click that turns
    // italic on gives 1 + 2 = 3.
    const prim::int32 key = (italic.getToggleState() ? 1 : 0) + (bold.getToggleState() ? 2 : 0);
    if (key != box->getStyleKeyAtStyleSource())
      performStyleStep<UndoTextBoxStyleButton>(*box, key);
  }
  else if (button == &textColour || button == &background)
  {
    // Only opens the selector; the colour arrives later through changeListenerCallback.
    colourCallOuts.open(*static_cast<juce::TextButton*>(button));
  }
  else if (button == &student)
  {
    if (student.getToggleState() != box->isStudentEditable())
      performStyleStep<UndoTextBoxStudentCanEditButton>(*box, student.getToggleState());
  }
  else
  {
    for (size_t i = 0; i < symbols.size(); ++i)
      if (button == symbols[i].get())
      {
        // The symbol goes in as an input event carrying its code, by way of the document's event
        // stack, which may be absent, as may the content.
        if (EventStack* events = getDocument().getEventStack())
          events->dispatch(InputEvent(prim::int32(symbolCodes()[i]), false, 0));
        if (Content* content = getDocument().getContent())
          content->repaint();
        break;
      }
  }
}

void TextBoxEditor::sliderValueChanged(juce::Slider* slider)
{
  const juce::ScopedLock hold(getGlobals().lock);
  TextBox* box = selectedBox();
  if (box == nullptr || slider != &size)
    return;
  const double value = size.getValue();
  if (value != box->getPointSize())
    performStyleStep<UndoTextBoxFontSlider>(*box, value);
}

void TextBoxEditor::textEditorTextChanged(juce::TextEditor& editor)
{
  TextBox* box = selectedBox();
  if (box == nullptr || &editor != &id)
    return;
  // A paste is not held to the field's limit by every path: the box keeps
  // no more than the field may show.
  const juce::String text = id.getText().substring(0, maximumIdLength);
  if (text != box->getStudentEditId())
    performStyleStep<UndoTextBoxStudentEditID>(*box, text);
  // Takes the field's full text, not the shortened one, so the refresh does not mistake an
  // over-long paste for new typing.
  shownId = id.getText();
}

void TextBoxEditor::changeListenerCallback(juce::ChangeBroadcaster* source)
{
  const juce::ScopedLock hold(getGlobals().lock);
  if (auto* selector = dynamic_cast<juce::ColourSelector*>(source))
    colourChosen(*selector);
}

void TextBoxEditor::colourChosen(juce::ColourSelector& selector)
{
  TextBox* box = selectedBox();
  if (box == nullptr)
    return;
  // The selector alone does not tell which colour it edits; the button found for it does, and
  // without one the choice is dropped.
  juce::TextButton* button = ColourCallOuts::findButton(*this, selector);
  if (button == nullptr)
    return;
  const juce::Colour chosen = selector.getCurrentColour();
  button->setColour(juce::TextButton::textColourOffId, chosen);
  const lumo::Color colour = fromJuceColour(chosen);
  if (button == &textColour)
  {
    if (!sameColour(colour, box->getTextColour()))
      performStyleStep<UndoTextBoxColorButton>(*box, colour);
  }
  else if (!sameColour(colour, box->getBackgroundColour()))
    performStyleStep<UndoTextBoxBackgroundColorButton>(*box, colour);
}
