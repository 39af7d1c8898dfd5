/*
 * Shows the twelve letter-grade limits of a document and writes back the ones a teacher moves. The
 * constructor fills three parallel lists of labels, sliders and distribution indexes, so a
 * position means the same letter in each. refresh() loads the sliders silently;
 * sliderValueChanged() holds a moved slider between its neighbours, then stores it through a copy
 * of the distribution under the global lock.
 */
#include "editors/GradingScale.h"

#include "document/Document.h"
#include "services/Globals.h"
#include "services/GradeDistribution.h"
#include "services/Translation.h"

#include <cmath>

namespace
{
// Highest grade first. The neighbour checks in sliderValueChanged() depend on this order.
const char* const letters[GradingScale::rowCount] = {"A+", "A", "A-", "B+", "B", "B-",
                                                     "C+", "C", "C-", "D+", "D", "D-"};
} // namespace

GradingScale::GradingScale(Document& document) : DocumentHandler(document, document.getGlobals())
{
  // Distribution indexes start at 1 while rows start at 0, so A+ is row 0 and index 1, and D- is
  // row 11 and index 12.
  for (int row = 0; row < rowCount; ++row)
    addRow(row + 1, labels[row], letters[row], juce::String("InfoGrade") + letters[row], sliders[row]);
  setSize(176, 140);
}

void GradingScale::addRow(int index, juce::Label& label, const juce::String& letter, const juce::String& tipKey,
                          juce::Slider& slider)
{
  const juce::String tip = translateKey(tipKey);
  label.setText(letter, juce::dontSendNotification);
  labelList.push_back(&label);
  label.setTooltip(tip);
  label.setJustificationType(juce::Justification::centredRight);
  addAndMakeVisible(label);

  sliderList.push_back(&slider);
  slider.setTooltip(tip);
  slider.setSliderStyle(juce::Slider::IncDecButtons);
  slider.setTextBoxStyle(juce::Slider::TextBoxAbove, false, 36, 16);
  slider.setRange(50, 100, 1);
  slider.addListener(this);
  addAndMakeVisible(slider);

  indices.push_back(index);
}

int GradingScale::getSliderPosition(const juce::Slider* slider) const
{
  for (size_t i = 0; i < sliderList.size(); ++i)
    if (sliderList[i] == slider)
      return int(i);
  // One past the last position stands for a slider that was not found; the callback tests for it.
  return int(sliderList.size());
}

void GradingScale::refresh()
{
  const Document& document = getDocument();
  setEnabled(document.isAssignment() && !document.isStudentRole());
  const GradeDistribution& distribution = document.getGradeDistribution();
  for (size_t i = 0; i < sliderList.size(); ++i)
  {
    // The boxes show what the grade report will use, as a 32-bit number; a
    // value that is no number at all shows as the lowest end.
    const float value = float(getGradeDistributionValue(distribution, indices[i]));
    sliderList[i]->setValue(std::isnan(value) ? sliderList[i]->getMinimum() : double(value),
                            juce::dontSendNotification);
  }
}

void GradingScale::resized()
{
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column)
    {
      // Position 5 is row 1, column 2, the letter B-. Each cell is 26 + 30 = 56 pixels wide, and
      // the last row ends at 3 * 36 + 32 = 140, the height set in the constructor.
      const int i = row * 3 + column;
      const int y = 36 * row;
      labelList[size_t(i)]->setBounds(56 * column, y, 26, 24);
      sliderList[size_t(i)]->setBounds(labelList[size_t(i)]->getRight(), y, 30, 32);
    }
}

void GradingScale::sliderValueChanged(juce::Slider* slider)
{
  const juce::ScopedLock hold(getGlobals().lock);
  const int p = getSliderPosition(slider);
  if (p >= int(sliderList.size()))
    return;
  // No letter asks for more than the letter above it or less than the one
  // below; equal values are allowed.
  if (p > 0 && slider->getValue() > sliderList[size_t(p - 1)]->getValue())
    slider->setValue(sliderList[size_t(p - 1)]->getValue(), juce::sendNotificationAsync);
  // If B is at 84 and B+ is pulled down to 80, B+ goes back to 84. setValue() changes the value at
  // once and only the message comes later, so the code below already reads 84.
  if (p + 1 < int(sliderList.size()) && slider->getValue() < sliderList[size_t(p + 1)]->getValue())
    slider->setValue(sliderList[size_t(p + 1)]->getValue(), juce::sendNotificationAsync);

  Document& document = getDocument();
  // A copy is edited, and the document gets it back only if the stored value really changed.
  GradeDistribution distribution = document.getGradeDistribution();
  // Read before the write for the comparison below. A NaN equals nothing, so replacing one counts
  // as a change.
  const double before = getGradeDistributionValue(distribution, indices[size_t(p)]);
  setGradeDistributionValue(distribution, indices[size_t(p)], slider->getValue());
  // The scale is saved with the document, so a new value asks to be saved.
  if (!(getGradeDistributionValue(distribution, indices[size_t(p)]) == before))
  {
    document.setGradeDistribution(distribution);
    document.setChanged();
  }
}
