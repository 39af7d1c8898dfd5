// The image viewer over a picture and over a picture whose stored bytes did
// not decode (a document keeps such bytes unchanged).
#include "media/ResourceInspector.h"

#include <gtest/gtest.h>

namespace
{
// Pixels of the viewer's own drawing that are lit: the picture, or the
// text it writes instead.
int litPixels(ImageViewer& viewer)
{
  const juce::Image shot = viewer.createComponentSnapshot(viewer.getLocalBounds());
  int lit = 0;
  for (int y = 0; y < shot.getHeight(); ++y)
    for (int x = 0; x < shot.getWidth(); ++x)
      lit += shot.getPixelAt(x, y).getAlpha() > 128 && shot.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
  return lit;
}

TEST(ImageViewer, ShowsThePictureOrSaysItCannotBeDecoded)
{
  juce::ScopedJuceInitialiser_GUI gui;
  juce::Image picture(juce::Image::RGB, 200, 100, true);
  picture.clear(picture.getBounds(), juce::Colours::yellow);
  struct Case
  {
    const char* what;
    juce::Image image;
    bool decoded;
  };
  const Case cases[] = {{"a picture", picture, true}, {"bytes that did not decode", juce::Image(), false}};
  for (const Case& c : cases)
  {
    ImageViewer viewer(c.image);
    if (c.decoded)
    {
      EXPECT_EQ(viewer.getBounds(), juce::Rectangle<int>(0, 0, 200, 100)) << c.what;
      EXPECT_EQ(litPixels(viewer), 200 * 100) << c.what;
    }
    else
    {
      // Room for the line, not a speck of a window.
      EXPECT_GE(viewer.getWidth(), 200) << c.what;
      EXPECT_GE(viewer.getHeight(), 60) << c.what;
      EXPECT_GT(litPixels(viewer), 100) << c.what;
    }
  }
}
} // namespace
