#pragma once
// The first page of the import panel: the loaded file, the header the user
// corrects before importing (title, composer, copyright, key among its
// relatives), the meter shown but never changed, the analysis type with its
// description, the beam style, and the choose and Import buttons. The panel
// listens to the two buttons; this page handles its analysis-type chooser.
#include "primitives/String.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ScoreInfoEditor : public juce::Component, public juce::ComboBox::Listener
{
public:
  ScoreInfoEditor();
  ~ScoreInfoEditor() override;

  // The file whose path the file label shows; no file when it is empty.
  juce::File getFile() const;
  void setFile(const juce::String& path);

  // The text fields, trimmed; setting sends no change message.
  prim::String getTitle() const;
  void setTitle(const prim::String& text);
  prim::String getComposer() const;
  void setComposer(const prim::String& text);
  prim::String getCopyright() const;
  void setCopyright(const prim::String& text);

  // The selected meter code, 0 when none. A code other than 0 adds its item
  // (the meter in words) and selects it; 0 removes every item.
  prim::int16 getMeter() const;
  void setMeter(prim::int16 code);

  // The selected key code, 0 when none. Adds the key (nothing for 0), for a
  // major or minor key its relative and for a major key the mixolydian and
  // dorian keys of its signature, and selects the key.
  prim::int16 getKey() const;
  void setKey(prim::int16 code);

  // The selected analysis type, 0 when none. Setting selects the type when
  // the chooser has it and tells the listeners later, so the description
  // follows.
  prim::int16 getAnalysisType() const;
  void setAnalysisType(prim::int16 code);

  // The selected beam style, 1 when none is.
  int getBeamStyle() const;
  // Appends the three beam styles and selects "MusicXML".
  void fillBeamStyles();

  // Empties the file label, title and composer and the meter, key and beam
  // choosers; the copyright and the analysis type stay.
  void clear();
  // The file label, title, composer, key, beam style and the Import button
  // follow the flag; the meter is always disabled, copyright and analysis
  // type never are.
  void enableControls(bool enabled);

  void comboBoxChanged(juce::ComboBox* chooser) override;
  void resized() override;

  static constexpr int titleLimit = 128, composerLimit = 68, copyrightLimit = 128;

  juce::TextButton chooseButton;
  juce::Label fileLabel;
  juce::Label titleLabel;
  juce::TextEditor titleField;
  juce::Label composerLabel;
  juce::TextEditor composerField;
  juce::Label copyrightLabel;
  juce::TextEditor copyrightField;
  juce::Label meterLabel;
  juce::ComboBox meterChooser;
  juce::Label keyLabel;
  juce::ComboBox keyChooser;
  juce::ComboBox analysisTypeChooser;
  juce::TextEditor descriptionField;
  juce::Label beamsLabel;
  juce::ComboBox beamStyleChooser;
  juce::TextButton importButton;
};
