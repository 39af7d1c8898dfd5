#pragma once
// The style record of a block of text: what a text box and a multiple-choice
// question hold. It gives new text its typeface style key, point size and
// colour, the lines their justification, the box its width, frame, margin
// and background, and numbered items their label style.
//
// The typeface style key: bit 0 italic, bit 1 bold, bits 8 to 10 the family
// (0x000 text, 0x100 music text, 0x200 music); two keys match when equal
// under lumo::Font::styleBits.
#include "primitives/Color.h"
#include "primitives/Types.h"

class Archive;

struct TextStyle
{
  prim::int32 fontStyle = 0;
  // Point size (1/72 inch).
  double size = 12.0;
  // 0 left, 1 centred, 2 right, 3 justified.
  prim::int64 justification = 0;
  // Box width in inches; 0 takes the width left on the line.
  double width = 0.0;
  // Frame line width and the space between frame and text, in inches.
  double border = 0.02;
  double margin = 0.04;
  lumo::Color textColor{0.0f, 0.0f, 0.0f, 1.0f};
  lumo::Color borderColor{0.0f, 0.0f, 0.0f, 0.0f};
  lumo::Color backgroundColor{1.0f, 1.0f, 1.0f, 0.0f};
  // How numbered items are labelled (see makeChoiceLabel).
  prim::int32 bulletStyle = 0;

  // The distance of the text from the box's outer edge on every side.
  double getInset() const { return border + margin; }

  // Both directions: "TextStyle", "TextSize", "TextJustification",
  // "TextBoxWidth", "TextBoxBorder", "TextBoxMargin", "TextColor",
  // "BorderColor", "BackgroundColor", "BulletStyle". A missing key leaves its
  // field as it was; so does a size, width, border or margin that is not a
  // finite number (it would spread through every layout).
  void serialize(Archive& archive);
};

// The style of a new text box and of the boxes of built-in documents:
// regular, 12 points, the defaults otherwise.
TextStyle makeDefaultTextStyle();
