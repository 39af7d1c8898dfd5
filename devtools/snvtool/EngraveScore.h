#pragma once
// What the engraving commands of snvtool share: the score named on the
// command line (a score file, or an example of the built-in archive with its
// folder's beam style), beamed; the typefaces and shapes; a piece over them;
// numbers in their shortest text.
#include "services/TypefaceTable.h"
#include "devtools/snvtool/Command.h"
#include "engraving/Piece.h"
#include "score/Music.h"

#include <memory>
#include <string>

namespace snvtool
{
// Takes "FILE.mgf" or "--example NAME" (and "--beam-style N", which
// overrides the example folder's style) out of the arguments and loads the
// score, beamed with its graph's beam style; null after an error line.
std::unique_ptr<menc::Music> loadEngravingScore(Args& args);

// A piece of the score with the default house style, the typeface table and
// the shapes built from them.
struct EngravingSetup
{
  TypefaceTable typefaces;
  modern::NotationShapeTable shapes;
  std::unique_ptr<modern::Piece> piece;
};
// Takes "--resources DIR" out of the arguments and loads the typefaces;
// false for a bad option.
bool setUpEngraving(Args& args, std::unique_ptr<menc::Music> music, EngravingSetup& setup);

// The shortest text that reads back as exactly this double.
std::string shortestNumber(double value);
} // namespace snvtool
