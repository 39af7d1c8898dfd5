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

// Appends the table to a framework path, points as they stand. A subpath
// without a close record that ends away from its first point gets a line
// back to it, so that it fills as if closed.
void iconToPath(IconOutline table, juce::Path& path);
// Appends the table to a drawing path as instructions, points as they
// stand, open subpaths as iconToPath does.
void iconToLumoPath(IconOutline table, lumo::Path& path);

// The table, filled white, as the button's only image; the button colour is
// the default look and feel's, its on colour that made contrasting by 0.2.
void setButtonIcon(juce::DrawableButton& button, IconOutline table);
// The drawable's path from the table, filled with the colour.
void setDrawableIcon(juce::DrawablePath& drawable, IconOutline table, juce::Colour colour);

// The toggle icon: the off table as the normal image, the on table as the
// normal-on image, both white; colours as setButtonIcon writes them.
void setTwoStateButtonIcon(juce::DrawableButton& button, IconOutline off, IconOutline on);
// Play, and pause while on. The play and pause colours are not applied: the
// icons stay white on the button's colours.
void setPlayPauseButtonIcons(juce::DrawableButton& button, juce::Colour playColour, juce::Colour pauseColour,
                             juce::Colour buttonColour, juce::Colour buttonOnColour);
// A filled circle, and the pause bars while on, each in its own colour, in a
// 100 by 100 box.
void setRecordButtonIcons(juce::DrawableButton& button, juce::Colour circleColour, juce::Colour barsColour,
                          juce::Colour buttonColour, juce::Colour buttonOnColour);
// To start and to end, on the button colour; the icon colour is not applied.
void setTransportButtonIcon(juce::DrawableButton& button, juce::Colour iconColour, juce::Colour buttonColour);
void setToEndButtonIcon(juce::DrawableButton& button, juce::Colour iconColour, juce::Colour buttonColour);
// The speaker of the level (compared as a double: below 0.1, 0.4 and 0.7),
// fitted into the top-left 16 by 16 pixels on a clear background. Only the
// level is used.
void setVolumeButtonIcon(juce::DrawableButton& button, int size, juce::Colour iconColour, juce::Colour buttonColour,
                         float level);
// The speaker's step for a level: 0 no waves to 3 three waves.
int volumeStepFor(float level);
// Open padlock, closed while on, with an orange on colour.
void setLockButtonIcons(juce::DrawableButton& button);
void setPlusMinusButtonIcon(juce::DrawableButton& button, bool plus);

// Seven level blocks in a rounded frame at (x, y): 7 * level of them lit
// (an exact half to the even neighbour), the seventh red.
void drawLevelMeter(juce::Graphics& g, int x, int y, int width, int height, float level);
