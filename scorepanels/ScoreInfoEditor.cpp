/*
 * Builds a form of labels, text fields and choosers, and moves values between those widgets and
 * plain strings or 16-bit codes. The widgets themselves hold the state: the getters read it back
 * from them and the setters write into them. The meter and key choosers start empty and gain items
 * as codes are set; the analysis types are listed once in the constructor, and the beam styles
 * when fillBeamStyles is called. Because clear also empties the beam chooser, fillBeamStyles has
 * to run again before a style can be picked. Setting the analysis type notifies asynchronously,
 * and comboBoxChanged then refreshes the description.
 */
#include "scorepanels/ScoreInfoEditor.h"

#include "services/Translation.h"
#include "graph/ScoreNames.h"
#include "tonal/KeyCode.h"

namespace
{
struct AnalysisTypeItem
{
  // Doubles as the combo box item id and the value getAnalysisType returns, so it cannot be 0,
  // which JUCE reserves for no selection.
  int id;
  // Both texts are translation keys, passed through translateKey before they are shown.
  const char* label;
  const char* description;
};

// In the order the chooser lists them; the identifier is the analysis type.
const AnalysisTypeItem analysisTypeItems[] = {
    {1, "LabelHarmonicAnalysis", "InfoHarmonicAnalysis"},
    {2, "LabelChordalAnalysis", "InfoChordalAnalysis"},
    {3, "LabelIntervalAnalysis", "InfoIntervalAnalysis"},
    {5, "LabelNoteAnalysis", "InfoNoteAnalysis"},
    {6, "LabelScaleDegreeAnalysis", "InfoScaleDegreeAnalysis"},
    {4, "LabelBlankAnalysis", "InfoBlankAnalysis"}};

constexpr int rowHeight = 24, gap = 4, labelWidth = 60;

juce::String trimmed(const juce::String& text)
{
  return text.trim();
}

void setUpLabel(juce::Label& label, const char* key)
{
  label.setText(translateKey(key), juce::dontSendNotification);
}

// No list of allowed characters is given, so only the length is restricted.
void setUpField(juce::TextEditor& field, int limit, const char* tip)
{
  field.setInputRestrictions(limit);
  field.setTooltip(translateKey(tip));
}

// Skips code 0 and codes already listed, because JUCE needs item ids that are nonzero and unique.
// Callers can therefore offer the same key repeatedly.
void addKeyItem(juce::ComboBox& chooser, int code)
{
  if (code != 0 && chooser.indexOfItemId(code) < 0)
    chooser.addItem(menc::KeyCode::toString(code, 4).juceString(), code);
}
} // namespace

ScoreInfoEditor::ScoreInfoEditor()
{
  chooseButton.setButtonText(translateKey("LabelChoose") + "...");
  chooseButton.setTooltip(translateKey("TipChooseFileToImport"));
  fileLabel.setColour(juce::Label::textColourId, juce::Colours::white);
  setUpLabel(titleLabel, "LabelTitle");
  setUpField(titleField, titleLimit, "TipScoreTitle");
  setUpLabel(composerLabel, "LabelComposer");
  setUpField(composerField, composerLimit, "TipComposer");
  setUpLabel(copyrightLabel, "LabelCopyright");
  setUpField(copyrightField, copyrightLimit, "TipCopyright");
  setUpLabel(meterLabel, "LabelMeter");
  meterChooser.setTooltip(translateKey("TipMeter"));
  meterChooser.setEnabled(false);
  setUpLabel(keyLabel, "LabelKey");
  keyChooser.setTooltip(translateKey("TipHomeKeyType"));
  analysisTypeChooser.setTooltip(translateKey("TipAnalysisType"));
  analysisTypeChooser.setTextWhenNothingSelected(translateKey("LabelAnalysisType"));
  for (const AnalysisTypeItem& item : analysisTypeItems)
    analysisTypeChooser.addItem(translateKey(item.label), item.id);
  analysisTypeChooser.addListener(this);

  descriptionField.setMultiLine(true, true);
  descriptionField.setReadOnly(true);
  descriptionField.setCaretVisible(false);
  descriptionField.setFont(juce::Font().italicised());
  descriptionField.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xFF767676));
  descriptionField.setColour(juce::TextEditor::outlineColourId, juce::Colour(0xFFD3D3D3));
  descriptionField.setColour(juce::TextEditor::textColourId, juce::Colours::white);

  setUpLabel(beamsLabel, "LabelBeams");
  beamStyleChooser.setTooltip(translateKey("TipBeamStyle"));
  importButton.setButtonText(translateKey("LabelImport"));
  importButton.setTooltip(translateKey("TipImportScore"));

  for (juce::Component* child : std::initializer_list<juce::Component*>{
           &chooseButton, &fileLabel, &titleLabel, &titleField, &composerLabel, &composerField, &copyrightLabel,
           &copyrightField, &meterLabel, &meterChooser, &keyLabel, &keyChooser, &analysisTypeChooser,
           &descriptionField, &beamsLabel, &beamStyleChooser, &importButton})
    addAndMakeVisible(child);
  // Changing the size from zero triggers resized, which places the children; 192 is exactly the
  // bottom edge of the Import button there.
  setSize(600, 192);
}

ScoreInfoEditor::~ScoreInfoEditor()
{
  analysisTypeChooser.removeListener(this);
}

juce::File ScoreInfoEditor::getFile() const
{
  // A leading space would make a full path fail the test below, so the text is trimmed first.
  const juce::String path = trimmed(fileLabel.getText());
  // Only a full path names a file; anything else in the label is no file.
  return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

void ScoreInfoEditor::setFile(const juce::String& path)
{
  fileLabel.setText(path, juce::dontSendNotification);
}

prim::String ScoreInfoEditor::getTitle() const
{
  return trimmed(titleField.getText());
}

void ScoreInfoEditor::setTitle(const prim::String& text)
{
  titleField.setText(text.juceString(), false);
}

prim::String ScoreInfoEditor::getComposer() const
{
  return trimmed(composerField.getText());
}

void ScoreInfoEditor::setComposer(const prim::String& text)
{
  composerField.setText(text.juceString(), false);
}

prim::String ScoreInfoEditor::getCopyright() const
{
  return trimmed(copyrightField.getText());
}

void ScoreInfoEditor::setCopyright(const prim::String& text)
{
  copyrightField.setText(text.juceString(), false);
}

prim::int16 ScoreInfoEditor::getMeter() const
{
  return prim::int16(meterChooser.getSelectedId());
}

void ScoreInfoEditor::setMeter(prim::int16 code)
{
  if (code == 0)
  {
    // Listeners hear of this removal later, whereas selecting a meter below is silent.
    meterChooser.clear(juce::sendNotificationAsync);
    return;
  }
  // Setting the same meter twice reuses its item. Earlier meters stay in the list until code 0 or
  // clear removes them.
  if (meterChooser.indexOfItemId(code) < 0)
    meterChooser.addItem(menc::MeterTypeToString(code, 4).juceString(), code);
  meterChooser.setSelectedId(code, juce::dontSendNotification);
}

prim::int16 ScoreInfoEditor::getKey() const
{
  return prim::int16(keyChooser.getSelectedId());
}

void ScoreInfoEditor::setKey(prim::int16 code)
{
  // Unlike setMeter, code 0 keeps the present items and selection.
  if (code == 0)
    return;
  addKeyItem(keyChooser, code);
  using menc::KeyCode;
  // Relatives are added only for major and minor keys; any other mode is listed alone.
  if (KeyCode::isMajorKey(code) || KeyCode::isMinorKey(code))
    addKeyItem(keyChooser, KeyCode::getRelativeKey(code));
  // The major key's own index is reused for both modes. One call with a major key thus adds at
  // most four items: the key, its relative and these two. Items from earlier calls remain.
  if (KeyCode::isMajorKey(code))
  {
    const int index = KeyCode::getIndex(code);
    addKeyItem(keyChooser, KeyCode::make(index, KeyCode::Mixolydian));
    addKeyItem(keyChooser, KeyCode::make(index, KeyCode::Dorian));
  }
  // Selection comes last because an id can be selected only once its item exists.
  keyChooser.setSelectedId(code, juce::dontSendNotification);
}

prim::int16 ScoreInfoEditor::getAnalysisType() const
{
  return prim::int16(juce::jmax(0, analysisTypeChooser.getSelectedId()));
}

// The notification is asynchronous, so the description still shows the old text when this returns.
// Code 0 matches no item and changes nothing.
void ScoreInfoEditor::setAnalysisType(prim::int16 code)
{
  // A type the chooser does not list (a damaged header) leaves it as it is.
  if (analysisTypeChooser.indexOfItemId(code) >= 0)
    analysisTypeChooser.setSelectedId(code, juce::sendNotificationAsync);
}

int ScoreInfoEditor::getBeamStyle() const
{
  const int id = beamStyleChooser.getSelectedId();
  // The fallback is the id of "MusicXML", so a chooser emptied by clear still reports a valid
  // style.
  return id > 0 ? id : 1;
}

// Appends without looking for existing ids, so the chooser must hold none of them, as after
// construction or clear. Ids do not follow the list order: the third entry, "Chorale", has id 2.
void ScoreInfoEditor::fillBeamStyles()
{
  beamStyleChooser.addItem("MusicXML", 1);
  beamStyleChooser.addItem("Default", 3);
  beamStyleChooser.addItem("Chorale", 2);
  beamStyleChooser.setSelectedId(1, juce::dontSendNotification);
}

void ScoreInfoEditor::clear()
{
  fileLabel.setText({}, juce::dontSendNotification);
  titleField.setText({}, false);
  composerField.setText({}, false);
  meterChooser.clear(juce::dontSendNotification);
  keyChooser.clear(juce::dontSendNotification);
  beamStyleChooser.clear(juce::dontSendNotification);
}

void ScoreInfoEditor::enableControls(bool enabled)
{
  for (juce::Component* control : std::initializer_list<juce::Component*>{
           &fileLabel, &titleField, &composerField, &keyChooser, &importButton, &beamStyleChooser})
    control->setEnabled(enabled);
  meterChooser.setEnabled(false);
}

void ScoreInfoEditor::comboBoxChanged(juce::ComboBox* chooser)
{
  if (chooser != &analysisTypeChooser)
    return;
  // Stays empty when nothing is selected, which blanks the description.
  juce::String text;
  for (const AnalysisTypeItem& item : analysisTypeItems)
    if (item.id == analysisTypeChooser.getSelectedId())
      text = translateKey(item.description);
  descriptionField.setText(text, true);
}

// Stacks the rows from the top with y as the running offset, each step being 28 pixels (24 for the
// row, 4 for the gap). The rows thus start at 0, 28, 56 and 84, and the description at 112.
void ScoreInfoEditor::resized()
{
  const int w = getWidth();
  const int fieldX = labelWidth + gap;
  chooseButton.setBounds(0, 0, labelWidth, rowHeight);
  fileLabel.setBounds(fieldX, 0, w - fieldX, rowHeight);

  int y = rowHeight + gap;
  titleLabel.setBounds(0, y, labelWidth, rowHeight);
  titleField.setBounds(fieldX, y, w - fieldX, rowHeight);

  y += rowHeight + gap;
  composerLabel.setBounds(0, y, labelWidth, rowHeight);
  composerField.setBounds(fieldX, y, titleField.getWidth() / 2 - 24, rowHeight);
  copyrightLabel.setBounds(composerField.getRight() + gap, y, labelWidth, rowHeight);
  copyrightField.setBounds(copyrightLabel.getRight() + gap, y, w - (copyrightLabel.getRight() + gap), rowHeight);

  y += rowHeight + gap;
  struct Slot
  {
    juce::Component* component;
    int width;
  };
  // These widths are fixed and do not follow the panel: 542 for the controls plus six gaps of 4
  // end the row at 566, inside the initial width of 600.
  int x = 0;
  for (const Slot& slot : {Slot{&analysisTypeChooser, 180}, Slot{&meterLabel, 40}, Slot{&meterChooser, 80},
                           Slot{&keyLabel, 30}, Slot{&keyChooser, 92}, Slot{&beamsLabel, 40},
                           Slot{&beamStyleChooser, 80}})
  {
    slot.component->setBounds(x, y, slot.width, rowHeight);
    x += slot.width + gap;
  }

  y += rowHeight + gap;
  descriptionField.setBounds(0, y, w - 2, 48);
  // The description ends at 112 + 48 = 160, so the button spans 168 to 192.
  importButton.setBounds((w - labelWidth) / 2, descriptionField.getBottom() + 8, labelWidth, rowHeight);
}
