/*
 * Paints two message panels, a rounded bar and a full cover, from text layouts measured before
 * painting. The bar takes its content first and is then laid out for a font and width, which also
 * tells the caller how high to make it. The cover measures its texts once at construction, at
 * fixed widths; resizing only moves the measured areas, and painting draws into them.
 */
#include "app/Tip.h"

#include "services/Icons.h"
#include "services/Translation.h"

namespace
{
void layOut(juce::TextLayout& layout, const juce::String& text, const juce::Font& font, float width)
{
  juce::AttributedString attributed;
  attributed.setWordWrap(juce::AttributedString::byWord);
  attributed.setJustification(juce::Justification::left);
  attributed.append(text, font, juce::Colours::black);
  layout.createLayout(attributed, width);
}

juce::Rectangle<float> areaOf(const juce::TextLayout& layout)
{
  return {0.0f, 0.0f, layout.getWidth(), layout.getHeight()};
}
} // namespace

Tip::Tip(int kind, const juce::String& text, juce::Colour fill)
{
  setContent(kind, text, fill);
}

// Leaves the old line layout in place: layoutText must follow, or paint goes on drawing the
// previous text.
void Tip::setContent(int newKind, const juce::String& newText, juce::Colour newFill)
{
  kind = newKind;
  text = juce::AttributedString(newText);
  text.setWordWrap(juce::AttributedString::byWord);
  text.setColour(juce::Colours::black);
  fill = newFill;
}

int Tip::layoutText(const juce::Font& font, int w)
{
  text.setFont(font);
  // The 20 pixels are the 10 pixel margins paint leaves on either side; the minimum of 1 keeps the
  // width positive for very narrow bars. Two lines in a font 16 high give 16 * 3.25 = 52.
  layout.createLayout(text, float(juce::jmax(1, w - 20)));
  return int(font.getHeight() * (float(layout.getNumLines()) + 1.25f));
}

void Tip::paint(juce::Graphics& g)
{
  const float w = float(getWidth());
  const float h = float(getHeight());
  // The inset of 1 keeps the outline, which reaches 0.75 beyond this edge, inside the component.
  const juce::Rectangle<float> bar(1.0f, 1.0f, w - 2.0f, h - 2.0f);
  g.setColour(fill);
  g.fillRoundedRectangle(bar, 10.0f);
  g.setColour(outline);
  g.drawRoundedRectangle(bar, 10.0f, 1.5f);
  layout.draw(g, {10.0f, 5.0f, w - 20.0f, h - 5.0f});
}

CoverText::CoverText(const juce::String& title, const juce::String& text, const juce::String& notes,
                     juce::Colour background, juce::Button::Listener* listener)
    : withText(text.isNotEmpty()), withNotes(notes.isNotEmpty()), background(background), titleText(title),
      bodyText(text), notesText(notes)
{
  layOut(titleLayout, title, juce::Font(25.0f, juce::Font::bold), 300.0f);
  titleArea = areaOf(titleLayout);
  if (withText)
  {
    setDrawableIcon(icon, IconClock, juce::Colours::black);
    iconArea = {0.0f, 0.0f, 32.0f, 32.0f};
    // Icon 32, gap 8 and text 260 add up to the 300 allowed for title and notes.
    layOut(textLayout, text, juce::Font(), 260.0f);
    textArea = areaOf(textLayout);
  }
  if (withNotes)
  {
    layOut(notesLayout, notes, juce::Font(), 300.0f);
    notesArea = areaOf(notesLayout);
  }
  // The button exists exactly when there is no instruction text; resized relies on this when it
  // uses okButton unchecked.
  if (!withText)
  {
    okButton = std::make_unique<juce::TextButton>(translateKey("LabelOK"));
    okButton->setSize(50, 25);
    if (listener != nullptr)
      okButton->addListener(listener);
    addAndMakeVisible(*okButton);
  }
}

CoverText::~CoverText() = default;

void CoverText::resized()
{
  const float w = float(getWidth());
  const float h = float(getHeight());
  float total = titleArea.getHeight();
  float widest = titleArea.getWidth();
  if (withText)
  {
    total += 8.0f + juce::jmax(iconArea.getHeight(), textArea.getHeight());
    widest = juce::jmax(widest, 32.0f + 8.0f + textArea.getWidth());
  }
  if (withNotes)
  {
    total += 8.0f + notesArea.getHeight();
    widest = juce::jmax(widest, notesArea.getWidth());
  }
  if (!withText)
  {
    total += float(okButton->getHeight()) + 16.0f;
    widest = juce::jmax(widest, float(okButton->getWidth()));
  }
  // Two fifths of the spare height go above the block: 500 high with 100 of content puts the top
  // at 160.
  const float top = (h - total) * 0.4f;
  const float left = (w - widest) * 0.5f;
  titleArea.setPosition(left, top);
  float y = top + titleArea.getHeight() + 8.0f;
  if (withText)
  {
    iconArea.setPosition(left, y);
    textArea.setPosition(left + iconArea.getWidth() + 8.0f, y);
    y += juce::jmax(iconArea.getHeight(), textArea.getHeight()) + 8.0f;
  }
  if (withNotes)
  {
    notesArea.setPosition(left, y);
    y += notesArea.getHeight() + 8.0f;
  }
  if (!withText)
  {
    // With the gap already added, this makes the 16 counted in the total.
    y += 8.0f;
    okButton->setTopLeftPosition((getWidth() - okButton->getWidth()) / 2, int(y));
  }
  repaint();
}

void CoverText::paint(juce::Graphics& g)
{
  g.fillAll(background);
  titleLayout.draw(g, titleArea);
  if (withText)
  {
    if (!icon.getPath().isEmpty())
      icon.drawWithin(g, iconArea, juce::RectanglePlacement::stretchToFit, 1.0f);
    textLayout.draw(g, textArea);
  }
  if (withNotes)
    notesLayout.draw(g, notesArea);
}
