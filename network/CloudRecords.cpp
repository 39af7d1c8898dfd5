#include "network/CloudRecords.h"

#include "network/ReplyJson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

FileDownloadInformation::FileDownloadInformation(int type, int failure)
{
  statusType = type;
  code = failure;
}

FileDownloadInformation::FileDownloadInformation(const juce::String& fileUuidText, const juce::String& name,
                                                 OriginalFileData* bytes, bool inserted)
    : fileUuid(cloudrecords::uuidOf(fileUuidText)), fileName(name), metadataInserted(inserted), data(bytes)
{
  statusType = requestSucceeded;
  code = 0;
}

juce::String cloudrecords::textOf(const juce::var& value)
{
  if (value.isString())
    return value.toString();
  if (value.isBool())
    return bool(value) ? "1" : "0";
  if (value.isInt() || value.isInt64())
    return juce::String(juce::int64(value));
  if (value.isDouble())
  {
    const double number = value;
    // Whole numbers read as integers ("30", not "30.0").
    if (number > -9.0e18 && number < 9.0e18 && number == double(juce::int64(number)))
      return juce::String(juce::int64(number));
    // The framework writes large and small numbers with an exponent
    // ("1.7000000005e9"), whose leading digits, which the readers of dates
    // and codes take, are not the number: those are written out in full,
    // to the fifteen digits the framework keeps.
    const double size = std::abs(number);
    if (std::isfinite(number) && (size >= 1.0e6 || size <= 1.0e-5))
    {
      const int decimals = std::clamp(14 - int(std::floor(std::log10(size))), 0, 340);
      char digits[400];
      std::snprintf(digits, sizeof digits, "%.*f", decimals, number);
      juce::String text(digits);
      if (text.containsChar('.'))
        text = text.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
      return text;
    }
    return value.toString();
  }
  return {};
}

juce::Uuid cloudrecords::uuidOf(const juce::String& text)
{
  // Only hexadecimal digits count (dashes, braces and other letters are
  // skipped); missing digits leave zero bytes.
  juce::uint8 bytes[16] = {};
  int digits = 0;
  for (auto p = text.getCharPointer(); !p.isEmpty() && digits < 32; ++p)
  {
    const int value = juce::CharacterFunctions::getHexDigitValue(*p);
    if (value < 0)
      continue;
    bytes[digits / 2] = juce::uint8(bytes[digits / 2] | (digits % 2 == 0 ? value << 4 : value));
    ++digits;
  }
  return juce::Uuid(bytes);
}

int cloudrecords::countAssignments(const juce::OwnedArray<CourseInformation>& courses)
{
  int total = 0;
  for (const CourseInformation* course : courses)
    total += course->assignments.size();
  return total;
}
