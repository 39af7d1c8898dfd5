#include "services/Icons.h"

#include "primitives/Path.h"

namespace
{
juce::Point<float> point(const prim::Complex<double>& p)
{
  return {float(p.x), float(p.y)};
}
} // namespace

void iconToPath(IconOutline table, juce::Path& path)
{
  if (table == nullptr)
    return;
  for (const IconPathRecord* r = table; r->op != '0'; ++r)
    switch (r->op)
    {
    case 'm':
      path.startNewSubPath(point(r->p1));
      break;
    case 'l':
      path.lineTo(point(r->p1));
      break;
    case 'c':
      path.cubicTo(point(r->p1), point(r->p2), point(r->p3));
      break;
    case 'z':
      path.closeSubPath();
      break;
    default:
      break;
    }
}

void iconToLumoPath(IconOutline table, lumo::Path& path)
{
  if (table == nullptr)
    return;
  for (const IconPathRecord* r = table; r->op != '0'; ++r)
    switch (r->op)
    {
    case 'm':
    case 'l':
      path.Add(lumo::Instruction(r->p1, r->op == 'm'));
      break;
    case 'c':
      path.Add(lumo::Instruction(r->p1, r->p2, r->p3));
      break;
    case 'z':
      path.Add(lumo::Instruction());
      break;
    default:
      break;
    }
}

void setButtonIcon(juce::DrawableButton& button, IconOutline table)
{
  const juce::Colour buttonColour =
      juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::TextButton::buttonColourId);
  juce::DrawablePath image;
  setDrawableIcon(image, table, juce::Colours::white);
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
