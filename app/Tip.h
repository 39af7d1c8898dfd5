#pragma once
// The tip bar: a rounded coloured banner under the top bar with a short
// wrapped text. Its kind lets the owner of a tip remove only its own.
#include <juce_gui_basics/juce_gui_basics.h>

class Tip : public juce::Component
{
public:
  Tip(int kind, const juce::String& text, juce::Colour fill);

  void setContent(int kind, const juce::String& text, juce::Colour fill);
  // Lays the text out in the font for the bar's width w and returns the
  // bar's height: the font height times (lines + 1.25), truncated.
  int layoutText(const juce::Font& font, int w);

  int getKind() const { return kind; }
  juce::String getText() const { return text.getText(); }
  juce::Colour getFill() const { return fill; }
  int getNumLines() const { return layout.getNumLines(); }

  void paint(juce::Graphics& g) override;

private:
  int kind;
  juce::AttributedString text;
  juce::TextLayout layout;
  juce::Colour fill;
  juce::Colour outline = juce::Colours::black;
};

// A panel over the whole page view, in the workspace colour, hiding the pages
// behind a bold title, optionally a clock beside an instruction and further
// notes, and an OK button when there is no instruction.
class CoverText : public juce::Component
{
public:
  CoverText(const juce::String& title, const juce::String& text, const juce::String& notes, juce::Colour background,
            juce::Button::Listener* listener);
  ~CoverText() override;

  void paint(juce::Graphics& g) override;
  void resized() override;

  juce::TextButton* getOkButton() const { return okButton.get(); }
  juce::Rectangle<float> getTitleArea() const { return titleArea; }
  juce::Rectangle<float> getIconArea() const { return iconArea; }
  const juce::DrawablePath& getIcon() const { return icon; }
  juce::Rectangle<float> getTextArea() const { return textArea; }
  juce::Rectangle<float> getNotesArea() const { return notesArea; }
  bool hasText() const { return withText; }
  bool hasNotes() const { return withNotes; }
  juce::String getTitle() const { return titleText; }
  juce::String getText() const { return bodyText; }
  juce::String getNotes() const { return notesText; }

private:
  bool withText;
  bool withNotes;
  juce::TextLayout titleLayout, textLayout, notesLayout;
  juce::DrawablePath icon;
  juce::Rectangle<float> titleArea, iconArea, textArea, notesArea;
  std::unique_ptr<juce::TextButton> okButton;
  juce::Colour background;
  juce::String titleText, bodyText, notesText;
};
