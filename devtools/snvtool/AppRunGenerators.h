#pragma once
// snvtool app run --window: the score generators of the current window's
// edit panel, driven as a user does: gen-tab N, gen-page, gen-sigs CODES,
// gen-items N, gen-clefs CODES, gen-staves N, gen-toggle NAME on|off,
// gen-cell [perfect|imperfect] ROW COL on|off, gen-seed N, gen-values, gen-generate; on the SATB
// page gen-category N, gen-row N add|major|minor on|off and gen-show N;
// gen-flows lists the current document's text boxes and scores with keys;
// gen-wait-file PATH MS runs the window until the file exists, gen-wait-tab N
// MS until the panel shows the generators at tab N, gen-wait-scores N MS until the document holds N
// scores; gen-watch-modal prints every modal box or menu a real click opens
// (its buttons or items with their screen centres) and "modal none" when it
// closes.
#include <juce_core/juce_core.h>

class Globals;

namespace snvtool
{
// 0 not a generator command, 1 done, -1 refused (its error line printed).
int runGeneratorCommand(Globals& globals, const juce::StringArray& words);
} // namespace snvtool
