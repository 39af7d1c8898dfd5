#pragma once
// Encoded pictures for the tests of image resources and of what uses them.
#include <juce_graphics/juce_graphics.h>

// A PNG file of one colour and the given size.
inline juce::MemoryBlock pngBytes(int width, int height, juce::Colour colour = juce::Colours::orange)
{
  juce::Image picture(juce::Image::RGB, width, height, true);
  picture.clear(picture.getBounds(), colour);
  juce::MemoryBlock bytes;
  juce::MemoryOutputStream out(bytes, false);
  juce::PNGImageFormat().writeImageToStream(picture, out);
  out.flush();
  return bytes;
}
