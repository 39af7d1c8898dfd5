#include "document/TextStyle.h"

#include "document/TextValueKey.h"
#include "engraving/House.h"
#include "graph/Archive.h"

#include <cmath>

namespace
{
// A number field whose value is kept only when finite: NaN or infinity from
// a file would otherwise reach every region size and painter.
void finiteField(Archive& archive, ArchiveKey key, double& value)
{
  double read = value;
  if (archive.Field(key, read) && archive.IsReading() && std::isfinite(read))
    value = read;
}
} // namespace

void TextStyle::serialize(Archive& archive)
{
  TextValueKey key{fontStyle};
  archive.Field("TextStyle", key);
  finiteField(archive, "TextSize", size);
  archive.Field("TextJustification", justification);
  finiteField(archive, "TextBoxWidth", width);
  finiteField(archive, "TextBoxBorder", border);
  finiteField(archive, "TextBoxMargin", margin);
  archive.Field("TextColor", textColor);
  archive.Field("BorderColor", borderColor);
  archive.Field("BackgroundColor", backgroundColor);
  archive.Field("BulletStyle", bulletStyle);
}

TextStyle makeDefaultTextStyle()
{
  TextStyle style;
  style.size = 12.0;
  style.fontStyle = 0;
  return style;
}

void TextValueKey::serialize(Archive& archive)
{
  archive.Field("", key);
}
