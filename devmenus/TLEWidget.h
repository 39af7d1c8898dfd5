#pragma once
// A developer window for trying the theory-symbol parsers by hand: pick an
// answer type, type one answer and see the entry the parser filled, or its
// error on a reddish label.
#include "services/DocumentHandler.h"
#include "tonal/Interval.h"
#include "tonal/TheoryLineEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Document;

namespace devmenus
{
// One line: quality, distance, semitones, extra octaves, direction, valid.
juce::String describeInterval(menc::Interval interval);

class TLEWidget : public juce::Component,
                  public DocumentHandler,
                  public juce::TextEditor::Listener,
                  public juce::ComboBox::Listener,
                  public juce::Button::Listener
{
public:
  // The parse flags the Student toggle adds: bits 15 (ambiguous
  // inversions), 16 (incompatible intervals), 17 and 22.
  static constexpr int studentParseFlags = 0x438000;
  // The key-context item meaning no key.
  static constexpr int noKeyContext = 128;

  explicit TLEWidget(Document& document);
  ~TLEWidget() override;

  void paint(juce::Graphics& g) override;
  void resized() override;
  void comboBoxChanged(juce::ComboBox* box) override;
  void buttonClicked(juce::Button* button) override;
  void textEditorTextChanged(juce::TextEditor& editor) override;
  void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

  // The label's background for a result.
  static juce::Colour resultColour(bool ok);

  int getType() const { return type; }
  int getFlags() const { return flags; }

  menc::TheoryLineEntry entry;

private:
  void reset();
  void showResult(bool ok, const juce::String& text);
  // Parses the input; true when the parser accepted it.
  bool parse();
  bool parseRomanNumeral(const juce::String& text);
  bool parseChordSymbol(const juce::String& text, bool symbol);
  bool parseInterval(const juce::String& text);
  bool parseIntervalBetween(const juce::String& text);
  bool parseNote(const juce::String& text);
  bool parsePitch(const juce::String& text);
  bool parseScaleDegree(const juce::String& text);
  bool parseMode(const juce::String& text);
  bool parseKey(const juce::String& text);
  // The entry's text form on success, else the prefix and the message.
  bool showEntry(bool ok, const juce::String& prefix, const prim::String& message);

  int type = 1;
  int flags = 0;
  std::unique_ptr<juce::ComboBox> typeChooser;
  std::unique_ptr<juce::TextEditor> inputField;
  std::unique_ptr<juce::ToggleButton> interactiveToggle;
  std::unique_ptr<juce::ToggleButton> studentToggle;
  std::unique_ptr<juce::ComboBox> modeChooser;
  std::unique_ptr<juce::Label> outputLabel;
};
} // namespace devmenus
