/*
 * Turns a grid of toggled numerals into chord choices, and those into one-chord scores for the
 * document. A cell's index gives its row and column: the row picks a root and a chord kind from
 * tables that depend on mode and mixture, while the column decides between triad and seventh and
 * sets the inversion. Generating checks clefs, key signatures, modes and chords in that order, so
 * only the first one lacking is reported.
 */
#include "generatorpanels/RomanGeneratorEditor.h"

#include "generators/InsertScore.h"
#include "services/Globals.h"
#include "services/MessageBoxes.h"
#include "services/Translation.h"

namespace
{
// Per row: the root (degree in bits 4-7, alteration 1 lowered, 2 as in
// major, 3 raised) and the triad and seventh kinds; the zero kinds sit in
// cells that cannot be switched on.
const short majorRoots[RomanSelectionPanel::rows] = {0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x21, 0x43, 0x43, 0x22};
// Differs from majorRoots in degrees 3 and 6 alone, whose roots are lowered: 0x31 is degree 3 with
// alteration 1, against 0x32 in major.
const short minorRoots[RomanSelectionPanel::rows] = {0x12, 0x22, 0x31, 0x42, 0x52, 0x61, 0x72, 0x21, 0x43, 0x43, 0x22};
const int majorTriads[RomanSelectionPanel::rows] = {0x603, 0x602, 0x602, 0x603, 0x603, 0x602, 0x601, 0x603, 0x505, 0, 0};
const int minorTriads[RomanSelectionPanel::rows] = {0x602, 0x601, 0x603, 0x602, 0x603, 0x603, 0x601, 0x603, 0x505, 0, 0};
// For minor with mixture: degrees 1, 2 and 4 take the kinds of majorTriads, and the other rows
// stay as in minorTriads.
const int mixedMinorTriads[RomanSelectionPanel::rows] = {0x603, 0x602, 0x603, 0x603, 0x603, 0x603,
                                                         0x601, 0x603, 0x505, 0,     0};
const int majorSevenths[RomanSelectionPanel::rows] = {0xA33, 0xA22, 0xA22, 0xA33, 0xA23, 0xA22,
                                                      0xA21, 0,     0,     0x915, 0xB26};
const int minorSevenths[RomanSelectionPanel::rows] = {0xA22, 0xA21, 0xA33, 0xA22, 0xA23, 0xA33,
                                                      0xA11, 0,     0,     0x915, 0xB26};
// Here degrees 1, 2, 4 and 7 take the kinds of majorSevenths, and the other rows stay as in
// minorSevenths.
const int mixedMinorSevenths[RomanSelectionPanel::rows] = {0xA33, 0xA22, 0xA33, 0xA33, 0xA23, 0xA33,
                                                           0xA21, 0,     0,     0x915, 0xB26};
// Indexed by grid column like columnTexts. The count starts again at the fourth column, where the
// sevenths begin: 64 is position 3 of a triad, 7 is position 1 of a seventh.
const int inversions[RomanSelectionPanel::columns] = {1, 2, 3, 1, 2, 3, 4};
const char* const columnTexts[RomanSelectionPanel::columns] = {"53", "63", "64", "7", "65", "43", "42"};

std::unique_ptr<juce::Drawable> whiteText(const juce::String& text)
{
  auto drawable = std::make_unique<juce::DrawableText>();
  drawable->setText(text);
  drawable->setColour(juce::Colours::white);
  drawable->setFont(juce::Font(12.0f), true);
  drawable->setBoundingBox(juce::Parallelogram<float>(juce::Rectangle<float>(0.0f, 0.0f, 20.0f, 12.0f)));
  return drawable;
}

void addModeToggle(RomanSelectionPanel& panel, juce::ToggleButton& toggle, const char* textKey, const char* tipKey,
                   bool on)
{
  toggle.setButtonText(translateKey(textKey));
  panel.addAndMakeVisible(toggle);
  toggle.setTooltip(translateKey(tipKey));
  EditPanel::setRowComponentSize(toggle, 24);
  toggle.setWantsKeyboardFocus(false);
  toggle.setToggleState(on, juce::dontSendNotification);
  toggle.addListener(&panel);
}
} // namespace

RomanSelectionPanel::RomanSelectionPanel(lumo::Font& typefaces)
{
  group.setText(translateKey("LabelAllowableRomans"));
  modesLabel.setText(translateKey("LabelModes") + ":", juce::dontSendNotification);
  setVisible(true);
  addAndMakeVisible(group);
  addAndMakeVisible(modesLabel);
  EditPanel::sizeLabelToText(modesLabel, 24);
  addModeToggle(*this, major, "LabelMajor", "TipMajorMode", true);
  addModeToggle(*this, minor, "LabelMinor", "TipMinorMode", false);
  addModeToggle(*this, mixed, "LabelMixed", "TipMixedMode", false);
  for (const char* text : columnTexts)
  {
    auto* head = columnHeads.add(new juce::Label({}, text));
    addAndMakeVisible(head);
    head->setSize(24, 24);
  }
  for (int degree = 1; degree <= 7; ++degree)
  {
    prim::int64 index = -1;
    if (const lumo::Typeface::Glyph* glyph = typefaces.findGlyph(0xF800 + degree, 256, index))
    {
      auto drawable = std::make_unique<juce::DrawablePath>(makeGlyphDrawable(glyph, 12, 12));
      // Turns the glyph's black into the white that the text heads use.
      drawable->replaceColour(juce::Colours::black, juce::Colours::white);
      rowHeads.add(drawable.release());
    }
    else
    {
      // Without the typeface's numerals the digits stand in their place.
      degreeGlyphs = false;
      rowHeads.add(whiteText(juce::String(degree)).release());
    }
  }
  // These must follow the seven degrees in this order, because heads, cells and chord tables are
  // matched by row index alone: N6 is row 7 and Fr is row 10.
  for (const char* text : {"N6", "It", "Gr", "Fr"})
    rowHeads.add(whiteText(text).release());
  // Cells are added row by row, as cellRow(), cellColumn() and getCell() expect. Index 24 is row
  // 3, column 3, the root-position seventh on degree 4. The cells need no listener, since their
  // states are read when generating.
  for (int i = 0; i < rows * columns; ++i)
  {
    auto* cell = cells.add(new juce::ToggleButton);
    cell->setName("cell " + juce::String(cellRow(i)) + " " + juce::String(cellColumn(i)));
    cell->setTooltip(translateKey("TipAllowRoman"));
    addAndMakeVisible(cell);
    cell->setSize(24, 24);
    cell->setWantsKeyboardFocus(false);
  }
  // Has to come after the loop, as it reaches the cells through getCell().
  disableUnusedCells();
}

// Columns 0 to 2 are the triads and 3 to 6 the sevenths. The cells disabled here are the ones with
// a zero kind in the tables, so a click cannot bring such a kind into getRomanChoices().
void RomanSelectionPanel::disableUnusedCells()
{
  // N6 and It have no seventh; Gr and Fr no triad.
  for (int column = 3; column < columns; ++column)
  {
    getCell(7, column).setEnabled(false);
    getCell(8, column).setEnabled(false);
  }
  for (int column = 0; column < 3; ++column)
  {
    getCell(9, column).setEnabled(false);
    getCell(10, column).setEnabled(false);
  }
}

void RomanSelectionPanel::paint(juce::Graphics& g)
{
  // The 18-pixel pitch is that of the cells in resized(), and the two have to change together: the
  // head of row 0 is at 61 beside a cell at 56, that of row 7 at 183 beside a cell at 182.
  for (int i = 0; i < rowHeads.size(); ++i)
    rowHeads[i]->drawAt(g, i < 7 ? 8.0f : 10.0f, float(i < 7 ? 61 + 18 * i : 183 + 18 * (i - 7)), 1.0f);
}

void RomanSelectionPanel::resized()
{
  const int w = getWidth();
  group.setBounds(getLocalBounds());
  // The label and the three toggles are centred as one block: half of the width they leave over
  // becomes the left margin.
  int x = (w - modesLabel.getWidth() - major.getWidth() - minor.getWidth() - mixed.getWidth()) / 2;
  for (juce::Component* c : {static_cast<juce::Component*>(&modesLabel), static_cast<juce::Component*>(&major),
                             static_cast<juce::Component*>(&minor), static_cast<juce::Component*>(&mixed)})
  {
    c->setTopLeftPosition(x, 12);
    x += c->getWidth();
  }
  // The 28 pixels on the left are kept for the row heads. At a width of 240 the step is 212 / 7 =
  // 30, which leaves 6 pixels between the 24-pixel cells.
  const int step = (w - 28) / columns;
  for (int k = 0; k < columns; ++k)
    columnHeads[k]->setTopLeftPosition(28 + k * step, 36);
  for (int i = 0; i < cells.size(); ++i)
    cells[i]->setTopLeftPosition(28 + cellColumn(i) * step, 56 + 18 * cellRow(i));
}

void RomanSelectionPanel::buttonClicked(juce::Button* button)
{
  // Mixture needs no handling of its own, as its state is read when generating.
  if (button != &major && button != &minor)
    return;
  juce::Button& other = button == &major ? minor : major;
  if (!button->getToggleState())
  {
    // If the other mode was already on, this changes nothing; if not, it keeps the panel from
    // having no mode. Either way exactly one mode is now on, so mixture can be offered again.
    other.setToggleState(true, juce::dontSendNotification);
    mixed.setEnabled(true);
  }
  else if (other.getToggleState())
  {
    // Both modes are on now. Mixture is cleared as well as disabled, because getMixedAllowed()
    // looks only at the toggle's state and would still report true for a disabled toggle left on.
    mixed.setToggleState(false, juce::dontSendNotification);
    mixed.setEnabled(false);
  }
}

juce::Array<short> RomanSelectionPanel::getModes() const
{
  juce::Array<short> modes;
  if (major.getToggleState())
    modes.add(1);
  if (minor.getToggleState())
    modes.add(6);
  return modes;
}

juce::Array<RomanChoice> RomanSelectionPanel::getRomanChoices(const juce::Array<short>& modes, bool mixedAllowed) const
{
  juce::Array<RomanChoice> choices;
  for (int i = 0; i < cells.size(); ++i)
  {
    if (!cells[i]->getToggleState())
      continue;
    const int row = cellRow(i), column = cellColumn(i);
    for (short mode : modes)
    {
      // Major with mixture borrows minor's chords; minor with mixture
      // borrows major's in the mixed tables.
      const bool plainMajor = mode == 1 && !mixedAllowed;
      // Only major without mixture reads the major tables. With mixture, the triad on degree 3 in
      // major becomes root 0x31 with kind 0x603 instead of 0x32 with 0x602. Minor uses minorRoots
      // in both cases, so mixture changes its chord kinds but not its roots.
      const short* roots = plainMajor ? majorRoots : minorRoots;
      const int* triads = plainMajor ? majorTriads : mode == 1 || !mixedAllowed ? minorTriads : mixedMinorTriads;
      const int* sevenths = plainMajor ? majorSevenths : mode == 1 || !mixedAllowed ? minorSevenths
                                                                                      : mixedMinorSevenths;
      RomanChoice choice;
      choice.mode = mode;
      choice.rootCode = roots[row];
      int kind = column < 3 ? triads[row] : sevenths[row];
      int inversion = inversions[column];
      // Replaces what the tables gave, with or without mixture. The row has only seventh columns,
      // so positions 1 to 4 occur: 65 goes from 2 to 3, and 42 from 4 to 4 % 4 + 1 = 1. In minor
      // the table's 0x43 and 0x915 stand.
      if (row == 9 && mode == 1)
      {
        // The German sixth of major is spelled as the Swiss form on the
        // raised second degree, its positions one on (5 wrapping to 1).
        choice.rootCode = 0x23;
        kind = 0xB17;
        inversion = inversion % 4 + 1;
      }
      choice.chordType = menc::ChordType(kind, inversion, 0);
      choices.add(choice);
    }
  }
  return choices;
}

RomanGeneratorEditor::RomanGeneratorEditor(Document& document, EditPanel::TabbedEditor& owner)
    : TabbedEditorPage(document, owner), keySigs(getGlobals().typefaces), selection(getGlobals().typefaces),
      buttons(this)
{
  setVisible(true);
  setName("Roman Generator");
  addAndMakeVisible(clefs);
  addAndMakeVisible(keySigs);
  addAndMakeVisible(selection);
  addAndMakeVisible(buttons);
}

void RomanGeneratorEditor::resized()
{
  // Each panel hangs from the bottom of the one above, so a change to one height moves everything
  // below it.
  clefs.setBounds(8, 32, 240, 72);
  keySigs.setBounds(8, clefs.getBottom() + 8, 240, 78);
  selection.setBounds(8, keySigs.getBottom() + 8, 240, 264);
  buttons.setBounds(8, selection.getBottom() + 8, 240, 24);
}

void RomanGeneratorEditor::buttonClicked(juce::Button* button)
{
  // Covers the whole of generate(), which takes no lock itself.
  const juce::ScopedLock hold(getGlobals().lock);
  if (button == &buttons.getGenerateButton())
    generate();
}

void RomanGeneratorEditor::generate()
{
  const auto warn = [](const char* text) { showWarningMessage("Content Generation", text, nullptr); };
  const int count = buttons.getNumItems();
  const juce::Array<short> clefCodes = clefs.getAllowedClefs();
  if (clefCodes.isEmpty())
    return warn("Select allowable clefs for generating scores.");
  const juce::Array<short> signatures = getAllowedKeySignatureIndexes(keySigs);
  if (signatures.isEmpty())
    return warn("Select allowable key signatures for generating scores.");
  const juce::Array<short> modes = selection.getModes();
  if (modes.isEmpty())
    return warn("Select allowable modes for generating scores.");
  // The modes are known not to be empty here, so an empty result means that no cell is on.
  const juce::Array<RomanChoice> choices = selection.getRomanChoices(modes, selection.getMixedAllowed());
  if (choices.isEmpty())
    return warn("Select roman chords for generating scores.");
  // Owns the generated scores and destroys them on return, once all have been inserted.
  juce::OwnedArray<menc::Score> scores;
  generateBlockRomanScores(scores, count, clefCodes, signatures, choices);
  for (const menc::Score* score : scores)
    insertGeneratedScore(getGlobals(), getDocument(), *score);
}
