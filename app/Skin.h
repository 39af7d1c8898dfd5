#pragma once
// The program's look and feel: for now the framework's own, keeping the
// interface language it was made for.
#include <juce_gui_basics/juce_gui_basics.h>

class Skin : public juce::LookAndFeel_V4
{
public:
  explicit Skin(int language) : language(language) {}
  int getLanguage() const { return language; }

private:
  int language;
};
