#pragma once

#include <juce_core/juce_core.h>

// A file of the support directory that exists but does not read is moved
// aside before a new one is written in its place, so what it held is not
// lost for good: to the first free name of "<name>.damaged",
// "<name>.damaged2", ... A warning names where it went, or says that it could
// not be moved. `what` names the file in the warning ("state file").
void moveDamagedFileAside(const juce::File& file, const char* what);
