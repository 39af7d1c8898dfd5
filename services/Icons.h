#pragma once
// Icon tables as paths and button images. Button icons are filled in opaque
// white; the button's background carries the colour. A table not made yet
// (none) gives an empty path, so its button or drawable shows nothing.
#include "icons/IconOutline.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumo
{
class Path;
}

// Appends the table to a framework path, points as they stand.
void iconToPath(IconOutline table, juce::Path& path);
// Appends the table to a drawing path as instructions, points as they stand.
void iconToLumoPath(IconOutline table, lumo::Path& path);

// The table, filled white, as the button's only image; the button colour is
// the default look and feel's, its on colour that made contrasting by 0.2.
void setButtonIcon(juce::DrawableButton& button, IconOutline table);
// The drawable's path from the table, filled with the colour.
void setDrawableIcon(juce::DrawablePath& drawable, IconOutline table, juce::Colour colour);
