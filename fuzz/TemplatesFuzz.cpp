// Template group files from outside: parsing and validating any bytes, and
// reading every entry of a group that passes, must neither crash nor grow
// without bound.
#include "generators/FourPartGen.h"
#include "generators/FourPartScore.h"
#include "generators/Templates.h"
#include "primitives/String.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > std::size_t(maxTemplateFileBytes))
    return 0;
  const juce::var group = parseGenGroupText(prim::TextFromUTF8(data, prim::count(size)));
  if (!isValidGenGroup(group))
    return 0;
  for (const juce::var& entry : *group["gens"].getArray())
  {
    FourPartGen model(entry);
    if (model.getTranspositionLimits({1, 5, 8, 11, 15}))
      generateScore(model, -1);
  }
  return 0;
}
