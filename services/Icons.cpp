/*
 * Turns icon tables into outlines and dresses drawable buttons with them, and also paints a level
 * meter directly. The two readers walk a table record by record and differ in the path type they
 * fill; both hand subpath state to the same small helper, which supplies a missing last edge.
 * Button setters build a drawable from such a path, give it to the button and then write the
 * colours. Several setters call a more general one first and overwrite its default colours
 * afterwards, so that order matters.
 */
#include "services/Icons.h"

#include "primitives/Path.h"

#include <cmath>

namespace
{
juce::Point<float> point(const prim::Complex<double>& p)
{
  return {float(p.x), float(p.y)};
}

// A subpath left open fills as if a straight edge closed it; the framework
// does not add that edge itself, so the readers draw it (as a line, the
// subpath staying open) when the subpath ends away from its first point.
struct OpenEnd
{
  // The first point of the current subpath, and the point the last record reached.
  prim::Complex<double> start, at;
  // False before the first move and after a close record, so finish then adds nothing.
  bool open = false;

  template <typename Line>
  void finish(Line line)
  {
    // Exact comparison is enough, since both points are copied unchanged from the table: a subpath
    // from (0, 0) through (10, 0) to (10, 10) gets a line to (0, 0), while one that already
    // returns to (0, 0) gets none.
    if (open && (at.x != start.x || at.y != start.y))
      line(start);
    open = false;
  }
};
} // namespace

void iconToPath(IconOutline table, juce::Path& path)
{
  if (table == nullptr)
    return;
  OpenEnd end;
  const auto line = [&path](const prim::Complex<double>& p) { path.lineTo(point(p)); };
  // The record with op '0' is the only end mark; a table lacking it would be read past its end.
  for (const IconPathRecord* r = table; r->op != '0'; ++r)
    switch (r->op)
    {
    case 'm':
      // The old subpath must be finished before the new one starts, or its closing line would be
      // drawn from the new subpath's first point.
      end.finish(line);
      path.startNewSubPath(point(r->p1));
      end.start = end.at = r->p1;
      end.open = true;
      break;
    case 'l':
      path.lineTo(point(r->p1));
      end.at = r->p1;
      break;
    case 'c':
      // Two control points, then the end point, which is where the subpath now stands.
      path.cubicTo(point(r->p1), point(r->p2), point(r->p3));
      end.at = r->p3;
      break;
    case 'z':
      path.closeSubPath();
      end.open = false;
      break;
    default:
      break;
    }
  // No move record follows the last subpath, so its missing edge is added here.
  end.finish(line);
}

void iconToLumoPath(IconOutline table, lumo::Path& path)
{
  if (table == nullptr)
    return;
  OpenEnd end;
  // The flag tells a move (true) from a line (false).
  const auto line = [&path](const prim::Complex<double>& p) { path.Add(lumo::Instruction(p, false)); };
  for (const IconPathRecord* r = table; r->op != '0'; ++r)
    switch (r->op)
    {
    case 'm':
      end.finish(line);
      path.Add(lumo::Instruction(r->p1, true));
      end.start = end.at = r->p1;
      end.open = true;
      break;
    case 'l':
      path.Add(lumo::Instruction(r->p1, false));
      end.at = r->p1;
      break;
    case 'c':
      path.Add(lumo::Instruction(r->p1, r->p2, r->p3));
      end.at = r->p3;
      break;
    case 'z':
      // An instruction without points stands for the close.
      path.Add(lumo::Instruction());
      end.open = false;
      break;
    default:
      break;
    }
  end.finish(line);
}

void setButtonIcon(juce::DrawableButton& button, IconOutline table)
{
  const juce::Colour buttonColour =
      juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::TextButton::buttonColourId);
  juce::DrawablePath image;
  setDrawableIcon(image, table, juce::Colours::white);
  // The button keeps its own copy of the drawable, so the local one may go out of scope.
  button.setImages(&image);
  button.setColour(juce::TextButton::buttonColourId, buttonColour);
  button.setColour(juce::TextButton::buttonOnColourId, buttonColour.contrasting(0.2f));
}

void setDrawableIcon(juce::DrawablePath& drawable, IconOutline table, juce::Colour colour)
{
  juce::Path path;
  iconToPath(table, path);
  drawable.setPath(path);
  drawable.setFill(colour);
}

namespace
{
juce::Colour defaultButtonColour()
{
  return juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::TextButton::buttonColourId);
}

void setButtonColours(juce::DrawableButton& button, juce::Colour colour, juce::Colour onColour)
{
  button.setColour(juce::TextButton::buttonColourId, colour);
  button.setColour(juce::TextButton::buttonOnColourId, onColour);
}
} // namespace

void setTwoStateButtonIcon(juce::DrawableButton& button, IconOutline off, IconOutline on)
{
  const juce::Colour buttonColour = defaultButtonColour();
  juce::DrawablePath offImage, onImage;
  setDrawableIcon(offImage, off, juce::Colours::white);
  setDrawableIcon(onImage, on, juce::Colours::white);
  // The null arguments are the over, down and disabled images; the fifth is the normal-on image.
  button.setImages(&offImage, nullptr, nullptr, nullptr, &onImage);
  setButtonColours(button, buttonColour, buttonColour.contrasting(0.2f));
}

void setPlayPauseButtonIcons(juce::DrawableButton& button, juce::Colour, juce::Colour, juce::Colour buttonColour,
                             juce::Colour buttonOnColour)
{
  setTwoStateButtonIcon(button, IconPlay, IconPause);
  // Must follow the call above, which writes the default colours.
  setButtonColours(button, buttonColour, buttonOnColour);
}

void setRecordButtonIcons(juce::DrawableButton& button, juce::Colour circleColour, juce::Colour barsColour,
                          juce::Colour buttonColour, juce::Colour buttonOnColour)
{
  juce::Path circle;
  circle.addEllipse(10.0f, 10.0f, 80.0f, 80.0f);
  juce::DrawablePath offImage;
  offImage.setPath(circle);
  offImage.setFill(circleColour);

  juce::Path bars;
  bars.addRectangle(0.0f, 0.0f, 38.0f, 100.0f);
  bars.addRectangle(62.0f, 0.0f, 38.0f, 100.0f);
  juce::DrawablePath onImage;
  onImage.setPath(bars);
  onImage.setFill(barsColour);

  button.setImages(&offImage, nullptr, nullptr, nullptr, &onImage);
  setButtonColours(button, buttonColour, buttonOnColour);
}

void setTransportButtonIcon(juce::DrawableButton& button, juce::Colour, juce::Colour buttonColour)
{
  setButtonIcon(button, IconSkipToStart);
  // Replaces just the off colour: the on colour stays the one derived from the look and feel's
  // default, not from buttonColour.
  button.setColour(juce::TextButton::buttonColourId, buttonColour);
}

void setToEndButtonIcon(juce::DrawableButton& button, juce::Colour, juce::Colour buttonColour)
{
  setButtonIcon(button, IconSkipToEnd);
  button.setColour(juce::TextButton::buttonColourId, buttonColour);
}

int volumeStepFor(float level)
{
  // Compared as a double: 0.7f lies just below 0.7, 0.1f and 0.4f just
  // above their thresholds.
  const double value = level;
  // Any level gives a valid step: negative ones give 0, those above 1 give 3, and so does NaN,
  // because each comparison with it fails.
  return value < 0.1 ? 0 : value < 0.4 ? 1 : value < 0.7 ? 2 : 3;
}

void setVolumeButtonIcon(juce::DrawableButton& button, int, juce::Colour, juce::Colour, float level)
{
  // Ordered by step, as volumeStepFor's result is the index.
  const IconOutline speakers[] = {IconVolumeOff, IconVolumeLow, IconVolumeMedium, IconVolumeHigh};
  // Comes before the fitting below, since it replaces the button's images and a transform set on
  // an old image would be lost.
  setButtonIcon(button, speakers[volumeStepFor(level)]);
  // The normal image, or the normal-on one of a toggled button that has it.
  if (juce::Drawable* image = button.getNormalImage())
    image->setTransformToFit({0.0f, 0.0f, 16.0f, 16.0f},
                             juce::RectanglePlacement(juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop));
  button.setColour(juce::DrawableButton::backgroundColourId, juce::Colour(0x00FFFFFFu));
  button.setColour(juce::DrawableButton::backgroundOnColourId, juce::Colour(0x00FFFFFFu));
}

void setLockButtonIcons(juce::DrawableButton& button)
{
  setTwoStateButtonIcon(button, IconUnlock, IconLock);
  setButtonColours(button, defaultButtonColour(), juce::Colour(0xFFFFA500u).withAlpha(0.6f));
}

void setPlusMinusButtonIcon(juce::DrawableButton& button, bool plus)
{
  setButtonIcon(button, plus ? IconPlus : IconMinus);
}

void drawLevelMeter(juce::Graphics& g, int x, int y, int width, int height, float level)
{
  const float fx = float(x), fy = float(y), w = float(width), h = float(height);
  g.setColour(juce::Colours::white.withAlpha(0.7f));
  g.fillRoundedRectangle(fx, fy, w, h, 3.0f);
  g.setColour(juce::Colours::black.withAlpha(0.2f));
  g.drawRoundedRectangle(fx + 1.0f, fy + 1.0f, w - 2.0f, h - 2.0f, 3.0f, 1.0f);

  // Round to nearest, an exact half to the even neighbour.
  const long lit = std::lrint(7.0 * double(level));
  // The frame keeps 3 pixels free on each side and the rest is split in seven: a width of 76 gives
  // blocks of 10, each filled 8 wide with a gap of 1 on either side.
  const float block = (w - 6.0f) / 7.0f;
  for (int i = 0; i < 7; ++i)
  {
    juce::Colour colour;
    // At level 0.5, 3.5 rounds to 4, so blocks 0 to 3 are lit. A level above 1 lights all seven
    // and a negative one none, so the level needs no clamping here.
    if (i < lit)
      colour = i > 5 ? juce::Colour(0xFFFF0000u) : juce::Colour(0xFF0000FFu).withAlpha(0.5f);
    else
      colour = juce::Colours::lightblue.withAlpha(0.6f);
    g.setColour(colour);
    g.fillRoundedRectangle(fx + 3.0f + float(i) * block + 0.1f * block, fy + 3.0f, 0.8f * block, h - 6.0f,
                           0.4f * block);
  }
}
