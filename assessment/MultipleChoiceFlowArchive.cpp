// The question's keys in a document file, read and written by one routine.
#include "assessment/MultipleChoiceFlow.h"
#include "services/TypefaceTable.h"
#include "graph/Archive.h"

#include <cmath>

namespace
{
// A number from a file that is no finite number reads as the fallback:
// "nan" or "inf" would otherwise reach every layout and the grade report.
void finiteField(Archive& archive, const char* key, double& member, double fallback)
{
  double value = member;
  if (archive.Field(key, value) && archive.IsReading())
    member = std::isfinite(value) ? value : fallback;
}
} // namespace

void MultipleChoiceFlow::Choice::serialize(Archive& archive)
{
  archive.Field("text", text);
  archive.Field("isCorrect", isCorrect);
  archive.Field("isSelected", isSelected);
  archive.Field("explanation", explanation);
  if (archive.IsReading())
    layout.typeset(text);
}

void MultipleChoiceFlow::serialize(Archive& archive)
{
  serializeAttachments(archive);
  archive.Field("styling", styling);
  if (archive.IsReading())
    questionLayout = TextLayout(typefaces, styling.fontStyle, styling.size, styling.width, styling.textColor,
                                styling.justification, tabStop);
  archive.Field("text", text);
  if (archive.IsReading())
    questionLayout.typeset(text);
  finiteField(archive, "itemIndent", itemIndent, itemIndent);
  finiteField(archive, "points", points, 0.0);
  finiteField(archive, "score", score, 0.0);
  archive.Field("isGraded", isGraded);
  // The choices read are made for this question: they take its style.
  if (archive.IsReading())
    archive.SetOwner(this);
  archive.Field("items", items);
  if (!archive.Field("multiSelection", multiSelection) && archive.IsReading() && !archive.HasFailed())
    multiSelection = countCorrectChoices() > 1;
  archive.Field("numColumns", numColumns);
  // The editor writes 1 to 8 columns; a file may hold anything, and the
  // layout divides by the count.
  if (archive.IsReading() && numColumns < 1)
    numColumns = 1;
}
