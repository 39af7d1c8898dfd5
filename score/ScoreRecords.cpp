/*
 * Turns tempo and barline records into one line of bracketed text that ends in part and staff; a
 * barline's kind goes through BarlineTypeToString rather than appearing as a number.
 */
#include "graph/ScoreNames.h"
#include "score/BarlineData.h"
#include "score/TempoData.h"

namespace menc
{
prim::String TempoData::toString() const
{
  prim::String text("<Tempo type: ");
  text << prim::NumberText(tempo, 1).c_str() << " marking: '" << marking << "' part: " << part
       << " staff: " << staff << ">";
  return text;
}

prim::String BarlineData::toString() const
{
  prim::String text("<Barline type: ");
  text << BarlineTypeToString(kind) << " part: " << part << " staff: " << staff << ">";
  return text;
}
} // namespace menc
