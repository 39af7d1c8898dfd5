/*
 * Supplies the colours, fonts and drawing code with which the framework paints the program's
 * widgets. The constructor fills the colour table that components fall back on when they have no
 * colour of their own. Several drawing methods use the constants below directly, so a change to
 * the table does not reach them. The menu bar and popup menus share one font object, handed out as
 * copies. Platform differences hang on onMac, except in rewriteShortcutText(), which takes the
 * platform as an argument.
 */
#include "app/Skin.h"

namespace
{
const juce::Colour white = juce::Colours::white;
const juce::Colour grey = juce::Colours::grey;
const juce::Colour darkGrey = juce::Colours::darkgrey;
const juce::Colour lightGrey = juce::Colours::lightgrey;
const juce::Colour lightBlue = juce::Colours::lightblue;

#if JUCE_MAC
// A constant rather than conditional code at each use, so both variants are compiled on every
// platform.
constexpr bool onMac = true;
#else
constexpr bool onMac = false;
#endif
} // namespace

const char* Skin::defaultSansSerifName()
{
  // The face named for the desktop platforms does not exist here; DejaVu
  // Sans covers the scripts the interface shows.
  return "DejaVu Sans";
}

Skin::Skin(int language) : font(std::make_unique<juce::Font>(16.0f, juce::Font::plain)), language(language)
{
  setDefaultSansSerifTypefaceName(defaultSansSerifName());

  // On and off share one fill, and below one text colour, so a toggled text button looks like an
  // untoggled one.
  setColour(juce::TextButton::buttonColourId, grey);
  setColour(juce::TextButton::buttonOnColourId, grey);
  setColour(juce::Slider::thumbColourId, white);
  setColour(juce::Label::textColourId, white);
  setColour(juce::TextButton::textColourOffId, white);
  setColour(juce::TextButton::textColourOnId, white);
  setColour(juce::ToggleButton::textColourId, white);
  setColour(juce::GroupComponent::outlineColourId, white);
  setColour(juce::GroupComponent::textColourId, white);
  // Combo boxes and list boxes have white backgrounds, hence their black text where the other text
  // colours are white.
  setColour(juce::ComboBox::backgroundColourId, white);
  setColour(juce::ComboBox::textColourId, juce::Colours::black);
  setColour(juce::ComboBox::outlineColourId, darkGrey);
  setColour(juce::ComboBox::buttonColourId, darkGrey);
  setColour(juce::ComboBox::arrowColourId, white);
  setColour(juce::ListBox::backgroundColourId, white);
  setColour(juce::ListBox::textColourId, juce::Colours::black);
  setColour(juce::ListBox::outlineColourId, darkGrey);
  setColour(juce::TabbedComponent::outlineColourId, white.withAlpha(0.5f));
  setColour(juce::TabbedButtonBar::tabOutlineColourId, white);
  setColour(juce::TabbedButtonBar::tabTextColourId, white);
  setColour(juce::TabbedButtonBar::frontOutlineColourId, white);
  setColour(juce::TabbedButtonBar::frontTextColourId, white);
  setColour(juce::Slider::thumbColourId, white);
  setColour(juce::Slider::trackColourId, grey);
  setColour(juce::Slider::rotarySliderFillColourId, white);
  setColour(juce::Slider::rotarySliderOutlineColourId, white);
  setColour(juce::TextEditor::outlineColourId, lightGrey);
  setColour(juce::TextEditor::highlightColourId, lightBlue.withAlpha(0.3f));
  setColour(juce::TextEditor::focusedOutlineColourId, lightBlue.withAlpha(0.3f));
  setColour(juce::PopupMenu::headerTextColourId, white);
  setColour(juce::PopupMenu::textColourId, white);
}

Skin::~Skin() = default;

void Skin::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                bool mouseOver, bool buttonDown)
{
  juce::Path outline;
  outline.addRoundedRectangle(button.getLocalBounds().toFloat(), 3.0f);
  juce::Colour c = backgroundColour;
  // A button held down without the mouse over it, as when the pointer is dragged off, keeps its
  // plain colour. The border is derived from the adjusted colour and so follows the state.
  if (mouseOver && !buttonDown)
    c = c.brighter(0.4f);
  else if (mouseOver && buttonDown)
    c = c.darker(0.4f);
  g.setColour(c);
  g.fillPath(outline);
  g.setColour(c.brighter(0.4f));
  g.strokePath(outline, juce::PathStrokeType(1.0f));
}

void Skin::drawTickBox(juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                       bool enabled, bool mouseOver, bool buttonDown)
{
  // The sphere takes 70% of the width, at the left edge and centred vertically: in a box of 20 by
  // 20 it is 14 across and starts 3 down.
  const float size = w * 0.7f;
  const float outline = !enabled ? 0.3f : (buttonDown || mouseOver) ? 1.1f : 0.5f;
  drawGlassSphere(g, x, y + (h - size) * 0.5f, size,
                  juce::Colours::black.withMultipliedAlpha(enabled ? 1.0f : 0.5f), outline);
  if (ticked)
  {
    juce::Path tick;
    // The tick is laid out on a grid of 9 by 9 and scaled to the box: at 18 by 18 its points fall
    // on (3, 6), (6, 12) and (12, 0), so it rises above the sphere. The transform moves the points
    // before stroking, so the line stays 2.5 thick at any size.
    tick.startNewSubPath(1.5f, 3.0f);
    tick.lineTo(3.0f, 6.0f);
    tick.lineTo(6.0f, 0.0f);
    g.setColour(enabled ? white : lightGrey);
    const juce::AffineTransform placed = juce::AffineTransform::scale(w / 9.0f, h / 9.0f).translated(x, y);
    g.strokePath(tick, juce::PathStrokeType(2.5f), placed);
  }
}

void Skin::fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
  // Not opaque, so that the rounded corners show what lies behind.
  if (editor.isOpaque())
    editor.setOpaque(false);
  const juce::Rectangle<float> area(0.0f, 0.0f, float(width), float(height));
  // Looked up through the editor, so a colour set on a single field, such as the sign-in panel's
  // highlight, wins over the skin's.
  g.setColour(editor.findColour(juce::TextEditor::backgroundColourId));
  g.fillRoundedRectangle(area, 5.0f);
  // The plain border is drawn here because drawTextEditorOutline() draws nothing for a field
  // without the focus.
  g.setColour(editor.findColour(juce::TextEditor::outlineColourId));
  g.drawRoundedRectangle(area, 5.0f, 1.0f);
}

void Skin::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
  if (!editor.hasKeyboardFocus(true))
    return;
  drawFocusOutline(g, width, height);
}

void Skin::drawFocusOutline(juce::Graphics& g, int width, int height)
{
  // Inset by half a pixel so that the thin stroke fills the outermost pixel row exactly: at width
  // 100 its centre runs from 0.5 to 99.5. The wider dark stroke has to come first, since the light
  // one covers its middle and leaves a darker rim inside.
  const juce::Rectangle<float> area(0.5f, 0.5f, float(width) - 1.0f, float(height) - 1.0f);
  g.setColour(lightBlue.darker(0.4f));
  g.drawRoundedRectangle(area, 5.0f, 2.0f);
  g.setColour(lightBlue);
  g.drawRoundedRectangle(area, 5.0f, 1.0f);
}

void Skin::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
  const juce::Rectangle<float> area(0.0f, 0.0f, float(width), float(height));
  g.setColour(juce::Colour(118, 118, 118));
  g.fillRoundedRectangle(area, 1.0f);
  g.setColour(white);
  g.drawRoundedRectangle(area, 1.0f, 1.0f);
}

juce::Font Skin::getPopupMenuFont()
{
  return *font;
}

void Skin::drawMenuBarBackground(juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
  g.fillAll(darkGrey);
  // These two lines stay visible under a marked item because drawMenuBarItem() stops its fill at
  // height - 2.
  g.setColour(darkGrey.brighter(0.2f));
  g.drawHorizontalLine(height - 2, 0.0f, float(width));
  g.setColour(darkGrey.brighter(0.4f));
  g.drawHorizontalLine(height - 1, 0.0f, float(width));
}

juce::Font Skin::getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&)
{
  return *font;
}

void Skin::drawMenuBarItem(juce::Graphics& g, int width, int height, int, const juce::String& itemText,
                           bool mouseOverItem, bool menuOpen, bool, juce::MenuBarComponent&)
{
  g.setFont(*font);
  // On macOS the open menu is marked, elsewhere the item under the mouse; an open menu alone gets
  // no mark there.
  if (!onMac && mouseOverItem)
  {
    g.setColour(juce::Colour(187, 183, 199));
    g.fillRect(0, 0, width, height - 2);
    g.setColour(juce::Colour(178, 180, 191));
    g.drawRect(0, 0, width, height - 2, 1);
  }
  else if (onMac && menuOpen)
  {
    g.setGradientFill(juce::ColourGradient(juce::Colour(83, 112, 248), 0.0f, 0.0f, juce::Colour(30, 67, 246), 0.0f,
                                           float(height), false));
    g.fillRect(0, 0, width, height - 2);
  }
  g.setColour(white);
  g.drawText(itemText, 0, 0, width, height, juce::Justification::centred, false);
}

void Skin::drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header)
{
  const int width = header.getWidth(), height = header.getHeight();
  g.fillAll(darkGrey);
  // The upper half stays flat and the blend starts at the middle: at height 24 it runs from 12 to
  // 23, where the bottom line is drawn.
  g.setGradientFill(juce::ColourGradient(darkGrey, 0.0f, float(height) * 0.5f, grey, 0.0f, float(height - 1), false));
  g.fillRect(0, height / 2, width, height);
  g.setColour(grey);
  g.fillRect(0, height - 1, width, 1);
  // Counts visible columns only, matching the index getColumnPosition() takes. Each divider is the
  // last pixel of its column and ends above the bottom line.
  for (int i = header.getNumColumns(true); --i >= 0;)
    g.fillRect(header.getColumnPosition(i).getRight() - 1, 0, 1, height - 1);
}

void Skin::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName, int,
                                 int width, int height, bool mouseOver, bool mouseDown, int columnFlags)
{
  if (mouseDown)
    g.fillAll(darkGrey);
  else if (mouseOver)
    g.fillAll(lightGrey);

  int right = width - 4;
  const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
  const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
  if (forwards || backwards)
  {
    // Swapping top and bottom flips the arrow. At height 24, forwards gives top 8.4 and bottom
    // 15.6, so the tip points up; backwards gives the reverse.
    const float top = float(height) * (forwards ? 0.35f : 0.65f);
    const float bottom = float(height) - top;
    const float w = float(height) * 0.5f;
    const float x = float(right) - w * 1.25f;
    // The title gives way to the arrow: at width 100 and height 24, right drops from 96 to 81, and
    // the text drawn from 4 ends there.
    right = int(x);
    juce::Path arrow;
    arrow.addTriangle(x, bottom, x + w * 0.5f, top, x + w, bottom);
    g.setColour(white);
    g.fillPath(arrow);
  }
  g.setColour(white);
  g.setFont(juce::Font(float(height) * 0.5f, juce::Font::bold));
  g.drawFittedText(columnName, 4, 0, right - 4, height, juce::Justification::centredLeft, 1);
}

juce::String Skin::rewriteShortcutText(const juce::String& text, bool macOS)
{
  // Strips the wrapping of a description such as "shortcut: 'x'" down to the key, and the spaces
  // around each plus sign.
  juce::String s = text.replace(" ", "").replace("shortcut", "").replace("'", "").replace(":", "");
  if (!macOS)
    return s.replace("delete", "Backspace", true)
        .replace("return", "Enter", true)
        .replace("ctrl", "Ctrl", true)
        .replace("shift", "Shift", true)
        .replace("alt", "Alt", true);
  // Single-character placeholders let the modifiers be reordered so that command comes last. The
  // plus signs must go before the swaps, which look for adjacent placeholders.
  // "command+shift+alt+S" becomes "$^`S", then "^$`S", then "^`$S", and only then are the symbols
  // put in.
  s = s.replace("return", "_", true)
          .replace("ctrl", juce::String::charToString(0x2303), true)
          .replace("command", "$", true)
          .replace("shift", "^", true)
          .replace("alt", "`", true)
          .replace("+", "")
          .replace("$^", "^$", true)
          .replace("$`", "`$", true);
  return s.replace("$", juce::String::charToString(0x2318), true)
      .replace("`", juce::String::charToString(0x2325), true)
      .replace("^", juce::String::charToString(0x21E7), true)
      .replace("_", juce::String::charToString(0x21B5), true)
      .replace("tab", juce::String::charToString(0x21E5), true);
}

void Skin::drawPopupMenuItem(juce::Graphics& g, int width, int height, bool isSeparator, bool isActive,
                             bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                             const juce::String& shortcutKeyText, const juce::Image* image,
                             const juce::Colour* textColour)
{
  const float w = float(width), h = float(height);
  if (isSeparator)
  {
    g.setColour(juce::Colour(157, 157, 161));
    g.drawLine(5.5f, h / 2.0f + 0.5f, w - 5.5f, h / 2.0f + 0.5f);
    return;
  }
  juce::Colour colour = textColour != nullptr ? *textColour : white;
  if (isHighlighted)
  {
    g.setColour(lightGrey);
    g.fillRect(1, 1, width - 2, height - 2);
    // The highlight overrides a caller's textColour too.
    colour = onMac ? white : juce::Colours::black;
  }
  g.setColour(colour);
  // Has to follow setColour(), which would reset the opacity. No colour is set after this, so the
  // fade holds for the rest of the item.
  if (!isActive)
    g.setOpacity(0.3f);

  juce::Font itemFont = getPopupMenuFont();
  // Shrinks a copy, not the shared font. A row 20 high allows about 15.4, so the 16 is reduced; a
  // row 21 high allows about 16.2 and keeps it.
  if (itemFont.getHeight() > h / 1.3f)
    itemFont.setHeight(h / 1.3f);
  g.setFont(itemFont);

  // The left border is the column for the image or tick, and an image takes precedence. At height
  // 20 it is 25 wide: an image gets 2 to 23 and the text starts at 25.
  const int leftBorder = (height * 5) / 4, rightBorder = 4;
  if (image != nullptr && image->isValid())
    g.drawImageWithin(*image, 2, 1, leftBorder - 4, height - 2,
                      juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, false);
  else if (isTicked)
  {
    const float ascent = itemFont.getAscent();
    const juce::Path tick = getTickShape(1.0f);
    g.fillPath(tick, tick.getTransformToScaleToFit(2.0f, h / 2.0f + 0.5f - ascent / 2.0f, float(leftBorder - 4),
                                                   ascent, true));
  }
  g.drawFittedText(text, leftBorder, 0, width - (leftBorder + rightBorder), height,
                   juce::Justification::centredLeft, 1);

  if (shortcutKeyText.isNotEmpty())
  {
    const juce::String shortcut = rewriteShortcutText(shortcutKeyText, onMac);
    // Measured to place the text's slot so that it ends 8 short of the right edge: 40 wide in an
    // item of 200, it starts at 152.
    const int shortcutWidth = int(font->getStringWidthFloat(shortcut));
    g.drawText(shortcut, width - 8 - shortcutWidth, 0, shortcutWidth, height, juce::Justification::centredLeft,
               false);
  }
  if (hasSubMenu)
  {
    const float ascent = getPopupMenuFont().getAscent();
    // The arrow's base stands 0.6 of the row height from the right edge, at 188 for an item of 200
    // by 20. Its size follows the ascent of the unreduced menu font, not that of itemFont.
    const float x = w - h * 0.6f;
    juce::Path arrow;
    arrow.addTriangle(x, h / 2.0f + 0.5f - ascent * 0.3f, x, h / 2.0f + 0.5f + ascent * 0.3f, x + ascent * 0.36f,
                      h / 2.0f + 0.5f);
    g.fillPath(arrow);
  }
}
